#pragma once

// The guitar minigame's data file: its tracks, its timing, the thresholds of its
// results and the time points of its notes. One JSON object whose keys are the
// members' names:
//
//   {"Id": "station", "MusicTrack": "Audio/Minigames/guitar_station_music", ...,
//    "StartDelay": 1.5, "EndDelay": 1.0,
//    "MinigameRezultData": {"GoodPercent": 80, "NormalPercent": 50},
//    "NoteSpawnerData": {"NoteFallingTime": 1.6, "TimePoints": [2.0, 3.5, ...]}}

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Stories::Minigames::Guitar {

struct MinigameRezultData {
    std::int32_t GoodPercent = 0;
    std::int32_t NormalPercent = 0;
};

struct NoteSpawnerData {
    float NoteFallingTime = 0;
    // For each note in order, the seconds after the music starts at which it
    // reaches the click area's centre.
    std::vector<float> TimePoints;
};

struct GuitarMinigameData {
    std::string Id;
    std::string MusicTrack;
    std::string SoundTrack;
    std::string ApplauseHeightTrack;
    std::string ApplauseLowTrack;
    float StartDelay = 0;
    float EndDelay = 0;
    Guitar::MinigameRezultData MinigameRezultData;
    Guitar::NoteSpawnerData NoteSpawnerData;
};

// Limits no honest data file reaches: a song of an hour has a few thousand notes,
// and no pause or fall lasts ten minutes.
inline constexpr std::size_t kMaxGuitarDataBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxGuitarDataDepth = 16;
inline constexpr std::size_t kMaxTimePoints = 100'000;
inline constexpr double kMaxSeconds = 600;
inline constexpr std::size_t kMaxTrackPathLength = 1024;

// What a reader asks of the file beyond its form.
struct GuitarDataRules {
    // "NoteSpawnerData" with at least one time point: an author's check, since a
    // song without notes cannot be played.
    bool requireNotes = false;
};

// Reads the file's text. A text that is not such an object, a key of the wrong
// kind, a time or percentage out of range, or a text past the limits throws
// Engine::JsonError "source:line:col: reason (at /pointer)". Unknown keys are
// skipped; absent ones keep their defaults (without `requireNotes` a file without
// time points reads, and the caller decides what a minigame without notes gives).
GuitarMinigameData ReadGuitarMinigameData(std::string_view text, std::string_view source,
                                          GuitarDataRules rules = {});

// The audio id of a track's resource path: the part after its last "/".
std::string TrackAudioId(std::string_view resourcePath);

}  // namespace Stories::Minigames::Guitar
