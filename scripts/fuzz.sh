#!/usr/bin/env bash
# Builds the fuzz preset (clang 14, libFuzzer, ASan and UBSan) and fuzzes each
# target for SECONDS (default 60), all targets at once, at most one per core.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Targets: story save config preferences template animator richtext format
# placeholders audio audioclip (all by default). Each target's corpus grows in build/fuzz-corpus/TARGET,
# started from the bundled data, fuzz/seeds/TARGET and fuzz/regressions/TARGET;
# mutations also insert the tokens its reader knows (fuzz/dicts). What a target
# finds (crash-*, timeout-*, oom-*, leak-*) is written to build/fuzz-findings/TARGET.
# Copy a finding into fuzz/regressions/TARGET once it is mended, so that CTest
# replays it in every build. Prints each target's seconds, executions and
# findings; exits 1 when anything was found.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=60
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
all=(story save config preferences template animator richtext format placeholders audio audioclip)
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=("${all[@]}")
fi
for t in "${targets[@]}"; do
  if [[ ! " ${all[*]} " =~ " $t " ]]; then
    echo "fuzz.sh: unknown target '$t' (known: ${all[*]})" >&2
    exit 2
  fi
done
if ((${#targets[@]} > $(nproc))); then
  echo "fuzz.sh: at most $(nproc) targets at a time (one per core)" >&2
  exit 2
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# The bundled files each target starts from, besides its own seeds.
data_seeds() {
  case $1 in
    story) echo data/Stories/stories.json ;;
    config) echo data/Config/config.json ;;
    template) echo data/UI/Gallery.json ;;
    audio) echo data/Audio/manifest.json ;;
    locale) echo data/Locales/En.json data/Locales/Ru.json ;;
    languages) echo data/Locales/languages.json ;;
  esac
}

# The tokens each target's reader knows (fuzz/dicts), which mutations then insert.
dictionary() {
  case $1 in
    story | save | config | preferences | template | animator | audio | locale | languages \
      | remoteconfig)
        echo fuzz/dicts/json.dict ;;
    richtext) echo fuzz/dicts/richtext.dict ;;
    format | placeholders) echo fuzz/dicts/format.dict ;;
    audioclip) echo fuzz/dicts/audioclip.dict ;;
  esac
}

# Texts may be long enough to show time or memory growing faster than the input.
max_len=65536

pids=()
for t in "${targets[@]}"; do
  corpus=build/fuzz-corpus/$t
  findings=build/fuzz-findings/$t
  mkdir -p "$corpus" "$findings"
  # Inputs longer than max_len would be cut; CTest replays those whole anyway.
  for f in $(data_seeds "$t") fuzz/seeds/"$t"/* fuzz/regressions/"$t"/*; do
    if [[ -f $f && $(stat -c %s "$f") -le $max_len ]]; then
      cp -n "$f" "$corpus/"
    fi
  done
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build/fuzz/fuzz/fuzz_"$t" "$corpus" \
      -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
      -dict="$(dictionary "$t")" -print_final_stats=1 -artifact_prefix="$findings/" \
      >"build/fuzz-findings/$t.log" 2>&1 &
  pids+=($!)
done

status=0
printf '%-13s %8s %12s %9s\n' target seconds executions findings
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  wait "${pids[$i]}" || true
  log=build/fuzz-findings/$t.log
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  took=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' || true)
  if [[ -z $took ]]; then
    # Stopped by a finding: the time from its executions and their rate.
    rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    if [[ -n $runs && -n $rate && $rate -gt 0 ]]; then
      took=$((runs / rate))
    fi
  fi
  found=$(find build/fuzz-findings/"$t" -type f | wc -l)
  printf '%-13s %8s %12s %9s\n' "$t" "${took:-?}" "${runs:-?}" "$found"
  if ((found > 0)); then
    status=1
    find build/fuzz-findings/"$t" -type f | sed 's/^/  /'
    grep -m1 -E 'ERROR|runtime error|fuzz:|terminate' "$log" | sed 's/^/  /' || true
  fi
done
exit $status
