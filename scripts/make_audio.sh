#!/usr/bin/env bash
# Regenerates the bundled clips of data/Audio: the music of each scene and the
# sounds with sox, the voice lines of every phrase, question and narration with espeak-ng (English and
# Russian, one voice per character). The clips are committed, so the game plays
# without these tools; run this only to change them.
#
#   scripts/make_audio.sh            # every clip
#   scripts/make_audio.sh music      # or: sounds, voices, guitar
#
# Needs sox with Ogg Vorbis (Debian: sox libsox-fmt-all) and espeak-ng, and
# python3 to read the story document and the locale files (data/Locales).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

parts=("$@")
if ((${#parts[@]} == 0)); then
  parts=(music sounds voices guitar)
fi

for tool in sox python3; do
  command -v "$tool" >/dev/null || { echo "make_audio.sh: $tool is missing" >&2; exit 1; }
done
if [[ " ${parts[*]} " =~ " voices " ]] && ! command -v espeak-ng >/dev/null; then
  echo "make_audio.sh: espeak-ng is missing (apt-get install espeak-ng)" >&2
  exit 1
fi

rate=22050
# The guitar minigame's clips (guitar) are made from its data file, so that the
# guitar plays a note at each of its time points.
# Noise and dither repeat from run to run, so unchanged clips stay unchanged.
export SOX_OPTS=-R
out=data/Audio
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Small mono Ogg Vorbis at a low quality: music and voices stay a few tens of
# kilobytes each.
encode() {  # in.wav out.ogg
  mkdir -p "$(dirname "$2")"
  sox "$1" -r "$rate" -c 1 -C 0 "$2"
}

silence() {  # seconds out.wav
  sox -n -r "$rate" -c 1 "$2" trim 0 "$1"
}

# A chord held for DUR seconds: soft plucked strings and a quiet sine pad.
chord() {  # dur out.wav note...
  local dur=$1 file=$2
  shift 2
  local pluck=() pad=()
  for n in "$@"; do
    pluck+=(pluck "$n")
    pad+=(sine "$n")
  done
  sox -n -r "$rate" "$work/p.wav" synth "$dur" "${pluck[@]}" remix - gain -n -6
  sox -n -r "$rate" "$work/s.wav" synth "$dur" "${pad[@]}" remix - \
    fade q 0.4 "$dur" 0.6 tremolo 5 20 gain -n -14
  sox -m "$work/p.wav" "$work/s.wav" "$file"
}

# A line of notes "E5:0.5 R:0.25 ...", R a rest; timbre pluck or sine (a bell).
line() {  # timbre out.wav note:dur...
  local timbre=$1 file=$2
  shift 2
  local pieces=() i=0
  for spec in "$@"; do
    local note=${spec%%:*} dur=${spec##*:} piece="$work/n$i.wav"
    if [[ $note == R ]]; then
      silence "$dur" "$piece"
    elif [[ $timbre == bell ]]; then
      sox -n -r "$rate" -c 1 "$piece" synth "$dur" sine "$note" sine "$note" remix - \
        fade l 0.01 "$dur" "$dur" gain -n -3
    else
      sox -n -r "$rate" -c 1 "$piece" synth "$dur" pluck "$note" gain -n -3
    fi
    pieces+=("$piece")
    i=$((i + 1))
  done
  sox "${pieces[@]}" "$file"
}

# A track: chords (one per bar of BAR seconds), a melody and a bass line, mixed
# with some room, faded in and out, normalised to a peak of -9 dB: music is the
# bed under the voices, which peak at -3 dB, so a line is heard over it.
track() {  # name bar "chord;chord;..." "melody" "bass"
  local name=$1 bar=$2 chords=$3 melody=$4 bass=$5
  local bars=() i=0
  IFS=';' read -ra list <<<"$chords"
  for c in "${list[@]}"; do
    # shellcheck disable=SC2086
    chord "$bar" "$work/c$i.wav" $c
    bars+=("$work/c$i.wav")
    i=$((i + 1))
  done
  sox "${bars[@]}" "$work/chords.wav"
  # shellcheck disable=SC2086
  line pluck "$work/melody.wav" $melody
  # shellcheck disable=SC2086
  line bell "$work/bass.wav" $bass
  local length
  length=$(soxi -D "$work/chords.wav")
  sox -m -v 0.8 "$work/chords.wav" -v 0.7 "$work/melody.wav" -v 0.5 "$work/bass.wav" \
    "$work/mix.wav" trim 0 "$length" reverb 40 50 60 fade t 0.5 "$length" 1.5 norm -9
  encode "$work/mix.wav" "$out/Music/$name.ogg"
  echo "  $out/Music/$name.ogg $(soxi -d "$out/Music/$name.ogg")"
}

make_music() {
  echo "music"
  # The station in the rain, two tracks played in turn: A minor, slow.
  track music_rain_1 2 "A3 C4 E4;F3 A3 C4;C3 E3 G3 C4;G3 B3 D4;A3 C4 E4;F3 A3 C4;D3 F3 A3;E3 G#3 B3" \
    "E5:1 D5:0.5 C5:0.5 A4:2 C5:1 B4:0.5 A4:0.5 G4:2 E5:1 D5:0.5 C5:0.5 A4:1 C5:1 D5:1 B4:1 E5:2" \
    "A2:2 F2:2 C2:2 G2:2 A2:2 F2:2 D2:2 E2:2"
  track music_rain_2 2 "D3 F3 A3;A3 C4 E4;B2 D3 F3 A3;E3 G#3 B3;D3 F3 A3;A3 C4 E4;F3 A3 C4;E3 G#3 B3" \
    "A4:0.5 D5:0.5 F5:1 E5:1 C5:1 D5:1.5 R:0.5 B4:1 G#4:1 A4:0.5 D5:0.5 F5:1 A5:1 G5:1 F5:1 E5:1 D5:1 E5:1" \
    "D2:2 A2:2 B1:2 E2:2 D2:2 A2:2 F2:2 E2:2"
  # The night train: D major, a steady rocking bass.
  track music_night_ride 1.5 "D3 F#3 A3;B2 D3 F#3;G3 B3 D4;A3 C#4 E4;D3 F#3 A3;B2 D3 F#3;G3 B3 D4;A3 C#4 E4" \
    "F#5:0.75 E5:0.75 D5:0.75 A4:0.75 B4:0.75 D5:0.75 E5:1.5 F#5:0.75 A5:0.75 G5:0.75 F#5:0.75 E5:0.75 D5:0.75 E5:1.5" \
    "D2:0.75 A2:0.75 B1:0.75 F#2:0.75 G2:0.75 D3:0.75 A2:0.75 E2:0.75 D2:0.75 A2:0.75 B1:0.75 F#2:0.75 G2:0.75 D3:0.75 A2:0.75 E2:0.75"
  # The same night, later: B minor, the rocking bass slower, the melody lower.
  track music_night_ride_2 1.5 "B2 D3 F#3;G2 B2 D3;D3 F#3 A3;A2 C#3 E3;B2 D3 F#3;G2 B2 D3;E3 G3 B3;F#3 A#3 C#4" \
    "D5:0.75 C#5:0.75 B4:1.5 F#4:0.75 A4:0.75 B4:1.5 D5:0.75 E5:0.75 F#5:1.5 E5:0.75 D5:0.75 C#5:1.5" \
    "B1:1.5 G1:1.5 D2:1.5 A1:1.5 B1:1.5 G1:1.5 E2:1.5 F#2:1.5"
  # Dawn over the city: C major, bright.
  track music_city_dawn 2 "C4 E4 G4;G3 B3 D4;A3 C4 E4;F3 A3 C4;C4 E4 G4;G3 B3 D4;F3 A3 C4;G3 B3 D4 F4" \
    "G5:1 E5:1 D5:1 B4:1 C5:1 E5:1 A5:2 G5:1 E5:1 D5:1 G5:1 F5:1 E5:1 D5:2" \
    "C3:2 G2:2 A2:2 F2:2 C3:2 G2:2 F2:2 G2:2"
  # The city waking up: F major, the same light step a fourth higher.
  track music_city_dawn_2 2 "F3 A3 C4;C4 E4 G4;D4 F4 A4;A#3 D4 F4;F3 A3 C4;C4 E4 G4;A#3 D4 F4;C4 E4 G4 A#4" \
    "C6:1 A5:1 G5:1 E5:1 F5:1 A5:1 D6:2 C6:1 A5:1 G5:1 C6:1 A#5:1 A5:1 G5:2" \
    "F2:2 C3:2 D3:2 A#2:2 F2:2 C3:2 A#2:2 C3:2"
  # The square in the morning, a busker's two tunes played in turn: G major,
  # a quick pluck over open chords; E minor, a slower one.
  track music_square_1 1 "G3 B3 D4;D3 F#3 A3;E3 G3 B3;C3 E3 G3;G3 B3 D4;D3 F#3 A3;C3 E3 G3;D3 F#3 A3 C4" \
    "B4:0.5 D5:0.5 G5:0.5 F#5:0.5 E5:0.5 D5:0.5 B4:1 C5:0.5 E5:0.5 D5:0.5 B4:0.5 A4:1 G4:1" \
    "G2:1 D2:1 E2:1 C2:1 G2:1 D2:1 C2:1 D2:1"
  track music_square_2 1.5 "E3 G3 B3;C3 E3 G3;G3 B3 D4;D3 F#3 A3;E3 G3 B3;A2 C3 E3;B2 D#3 F#3;E3 G3 B3" \
    "G4:0.75 B4:0.75 E5:1.5 D5:0.75 C5:0.75 B4:1.5 A4:0.75 B4:0.75 G4:0.75 F#4:0.75 E4:3" \
    "E2:1.5 C2:1.5 G2:1.5 D2:1.5 E2:1.5 A1:1.5 B1:1.5 E2:1.5"
}

make_sounds() {
  echo "sounds"
  # A train horn: two reed tones a minor third apart, swelling and dying away.
  sox -n -r "$rate" "$work/horn.wav" synth 1.6 sawtooth 311 sawtooth 370 sawtooth 466 remix - \
    lowpass 1800 fade q 0.08 1.6 0.5 tremolo 6 8 reverb 50 norm -3
  encode "$work/horn.wav" "$out/Sounds/sfx_train_horn.ogg"
  # A click: a short, damped knock.
  sox -n -r "$rate" "$work/click.wav" synth 0.06 pluck 1800 fade l 0 0.06 0.05 \
    highpass 600 norm -6
  encode "$work/click.wav" "$out/Sounds/sfx_click.ogg"
  # A page turn: a swish of filtered noise.
  sox -n -r "$rate" "$work/page.wav" synth 0.45 pinknoise fade q 0.12 0.45 0.3 \
    bandpass 3000 1.5q tremolo 14 40 norm -8
  encode "$work/page.wav" "$out/Sounds/sfx_page_turn.ogg"
  for f in sfx_train_horn sfx_click sfx_page_turn; do
    echo "  $out/Sounds/$f.ogg $(soxi -d "$out/Sounds/$f.ogg")"
  done
}

# Every line the story speaks: who says it and the key. The key is the clip's
# name (a phrase's voice clip has the phrase's key as its id): the phrases of the
# dialogs, the question of each question node and every narration text, of
# every story and scene in document order. Answers are read, not spoken.
story_lines() {
  python3 - <<'PY'
import json
doc = json.load(open("data/Stories/stories.json", encoding="utf-8"))
seen = set()
for story in doc["stories"].values():
    for scene in story["story"]["story"]["scenes"].values():
        for node in scene["nodes"]:
            action = node.get("action") or {}
            kind, lines = action.get("type"), []
            if kind == "Dialog":
                lines = [(action["dialog"]["character"], k) for k in action["dialog"]["phrase"]]
            elif kind == "Choices":
                lines = [(action["choices"]["character"], k) for k in action["choices"]["phrase"]][:1]
            elif kind == "Narration":
                lines = [("narrator", k) for k in action["narration"]["text"]]
            for who, key in lines:
                if key not in seen:
                    seen.add(key)
                    print(who + "\t" + key)
PY
}

# The text a language speaks for a key: the locale file's translation when it
# has one, else the key; the markup (<i> of a thought) and the player's name
# are left out, since the name is not known here.
spoken() {  # language key
  LANGUAGE_NAME=$1 KEY=$2 python3 - <<'PY'
import json, os, re
lang, key = os.environ["LANGUAGE_NAME"], os.environ["KEY"]
text = key
path = "data/Locales/%s.json" % lang
if os.path.exists(path):
    text = json.load(open(path, encoding="utf-8-sig")).get(key, key)
text = re.sub(r"<[^>]*>", "", text)
text = re.sub(r"\{name\}[!?,.]?\s*", "", text).strip()
print(text)
PY
}

# One espeak-ng voice per character and language, and its speed in words per
# minute: the narrator a little slower than the people on the stage.
voice_of() {  # language character
  local base=en
  [[ $1 == Ru ]] && base=ru
  case $2 in
    mia) echo "$base+f4 165" ;;
    heroine) echo "$base+f2 150" ;;
    conductor) echo "$base+m3 135" ;;
    busker) echo "$base+m7 160" ;;
    *) echo "$base+f5 140" ;;
  esac
}

make_voices() {
  echo "voices"
  local keep="$work/keep"
  : >"$keep"
  while IFS=$'\t' read -r character key; do
    echo "$key.ogg" >>"$keep"
    local text voice speed
    for lang in En Ru; do
      text=$(spoken "$lang" "$key")
      read -r voice speed < <(voice_of "$lang" "$character")
      espeak-ng -v "$voice" -s "$speed" -w "$work/voice.wav" "$text"
      # a voice needs no more than telephone bandwidth: 16 kHz keeps the clips small
      sox "$work/voice.wav" -r 16000 "$work/voice2.wav" highpass 80 norm -3
      mkdir -p "$out/Voices/$lang"
      sox "$work/voice2.wav" -c 1 -C -1 "$out/Voices/$lang/$key.ogg"
      echo "  $out/Voices/$lang/$key.ogg ($voice) $(soxi -d "$out/Voices/$lang/$key.ogg")"
    done
  done < <(story_lines)
  # the clips of lines the story no longer has go
  for lang in En Ru; do
    for clip in "$out/Voices/$lang"/*.ogg; do
      [[ -e $clip ]] || continue
      grep -qxF "$(basename "$clip")" "$keep" || { rm "$clip"; echo "  removed $clip"; }
    done
  done
}

# The guitar minigame at the station (data/Minigames/GuitarStation.json): a
# backing track of four bars in A minor played twice (2.4 s a bar, 100 beats a
# minute), and a guitar track that plucks one note at each time point of the
# data file, so the player's notes are the guitar's. Then two applause clips: a
# few claps for a normal result, a hall cheering for a good one.
guitar_points() {
  python3 - <<'PY'
import json
data = json.load(open("data/Minigames/GuitarStation.json", encoding="utf-8"))
print(" ".join(str(t) for t in data["NoteSpawnerData"]["TimePoints"]))
PY
}

make_guitar() {
  echo "guitar"
  local bar=2.4 bars=8 length
  length=$(python3 -c "print($bar * $bars)")
  local chords=("A2 E3 A3 C4" "F2 C3 F3 A3" "C3 G3 C4 E4" "G2 D3 G3 B3")
  local pieces=() i
  for ((i = 0; i < bars; i++)); do
    # shellcheck disable=SC2086
    chord "$bar" "$work/gc$i.wav" ${chords[$((i % 4))]}
    pieces+=("$work/gc$i.wav")
  done
  sox "${pieces[@]}" "$work/gchords.wav"
  # A soft kick on every beat and a shaker between, for the player's count.
  sox -n -r "$rate" -c 1 "$work/kick.wav" synth 0.12 sine 90:40 fade l 0 0.12 0.1 gain -n -4
  sox -n -r "$rate" -c 1 "$work/shake.wav" synth 0.05 whitenoise gain -6 highpass 4000 fade l 0 0.05 0.04 gain -n -18
  sox "$work/kick.wav" "$work/kickbeat.wav" pad 0 0.18
  sox "$work/kickbeat.wav" "$work/shake.wav" "$work/beat.wav" pad 0 0.25
  local beats=()
  for ((i = 0; i < bars * 4; i++)); do beats+=("$work/beat.wav"); done
  sox "${beats[@]}" "$work/beats.wav" trim 0 "$length"
  sox -m -v 0.9 "$work/gchords.wav" -v 0.6 "$work/beats.wav" "$work/gmusic.wav" \
    trim 0 "$length" reverb 30 50 50 fade t 0.2 "$length" 1.2 norm -4
  encode "$work/gmusic.wav" "$out/Minigames/guitar_station_music.ogg"
  # The guitar: the notes of each bar's chord, one plucked at each time point.
  local melody=("A4 C5 E5 A4" "F4 A4 C5 A4" "E4 G4 C5 E5" "D4 G4 B4 D5")
  sox -n -r "$rate" -c 1 "$work/gtrack.wav" trim 0 "$length"
  local n=0 mix=("$work/gtrack.wav")
  for t in $(guitar_points); do
    local b note
    b=$(python3 -c "print(int($t / $bar) % 4)")
    read -ra notes <<<"${melody[$b]}"
    note=${notes[$((n % 4))]}
    sox -n -r "$rate" -c 1 "$work/gn$n.wav" synth 0.9 pluck "$note" fade l 0 0.9 0.6 gain -n -2 pad "$t" 0
    mix+=(-v 1 "$work/gn$n.wav")
    n=$((n + 1))
  done
  sox -m "${mix[@]}" "$work/gguitar.wav" trim 0 "$length" reverb 20 norm -3
  encode "$work/gguitar.wav" "$out/Minigames/guitar_station_guitar.ogg"
  # Applause: bursts of filtered noise, a few for a normal result, many for a good one.
  clap() {  # out.wav
    sox -n -r "$rate" -c 1 "$1" synth 0.04 pinknoise bandpass 1500 0.8q fade l 0 0.04 0.035 gain -n -6
  }
  applause() {  # claps seconds out.ogg
    local count=$1 seconds=$2 file=$3 k clips=("-n")
    clap "$work/clap.wav"
    sox -n -r "$rate" -c 1 "$work/room.wav" trim 0 "$seconds"
    clips=("$work/room.wav")
    for ((k = 0; k < count; k++)); do
      local at
      at=$(python3 -c "import random; r = random.Random($k * 7 + $count); print(round(r.uniform(0, $seconds - 0.3), 3))")
      sox "$work/clap.wav" "$work/clap$k.wav" pad "$at" 0 gain "$(python3 -c "import random; print(round(random.Random($k).uniform(-9, 0), 1))")"
      clips+=("$work/clap$k.wav")
    done
    sox -m "${clips[@]}" "$work/applause.wav" trim 0 "$seconds" reverb 60 50 80 fade t 0.05 "$seconds" 0.8 norm -4
    encode "$work/applause.wav" "$file"
  }
  applause 24 2.5 "$out/Minigames/applause_low.ogg"
  applause 140 3.5 "$out/Minigames/applause_high.ogg"
  for f in guitar_station_music guitar_station_guitar applause_low applause_high; do
    echo "  $out/Minigames/$f.ogg $(soxi -d "$out/Minigames/$f.ogg")"
  done
}

# The manifest lists every clip there is: music at Normal priority, the sounds
# (clicks and page turns Low, so that they never take a channel from a horn or a
# voice), and the voice lines at High, by their language folder.
make_manifest() {
  python3 - <<'PY'
import json, os
root = "data/Audio"
def names(folder):
    path = os.path.join(root, folder)
    return sorted(f[:-4] for f in os.listdir(path) if f.endswith(".ogg")) if os.path.isdir(path) else []
low = {"sfx_click", "sfx_page_turn"}
manifest = {
    "Music": [{"path": "Audio/Music/" + n, "priority": "Normal"} for n in names("Music")],
    "Sound": [{"path": "Audio/Sounds/" + n, "priority": "Low" if n in low else "Normal"}
              for n in names("Sounds")]
             + [{"path": "Audio/Voices/{language}/" + n, "priority": "High"}
                for n in names("Voices/En")],
}
# The guitar minigame: its music silences the scene's while it plays (High), its
# guitar track is never taken by another sound (High), the applause is a sound.
guitar = names("Minigames")
manifest["Music"] += [{"path": "Audio/Minigames/" + n, "priority": "High"}
                      for n in guitar if n.endswith("_music")]
manifest["Sound"] += [{"path": "Audio/Minigames/" + n,
                       "priority": "High" if n.endswith("_guitar") else "Normal"}
                      for n in guitar if not n.endswith("_music")]
with open(os.path.join(root, "manifest.json"), "w", encoding="utf-8") as out:
    json.dump(manifest, out, ensure_ascii=False, indent=2)
    out.write("\n")
PY
  echo "manifest: $out/manifest.json"
}

for part in "${parts[@]}"; do
  case $part in
    music) make_music ;;
    sounds) make_sounds ;;
    voices) make_voices ;;
    guitar) make_guitar ;;
    *) echo "make_audio.sh: unknown part '$part' (music, sounds, voices, guitar)" >&2; exit 2 ;;
  esac
done
make_manifest
