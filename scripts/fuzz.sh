#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for SECONDS (default 60) on
# a copy of its seed corpus. New inputs go to build-fuzz/corpus/<target>/, crashes, hangs and
# sanitizer reports to build-fuzz/findings/<target>/. Exits non-zero when anything was found.
#   FUZZ_TARGETS="rabbit_message app_context" scripts/fuzz.sh 120   runs only those targets.
set -uo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
lock=/tmp/guest-screen-build.lock
all_targets=(rabbit_message app_context backend_answers build_config translations config_file
  stored_values rich_text barcode)
read -r -a targets <<< "${FUZZ_TARGETS:-${all_targets[*]}}"

# clang 14 lacks __builtin_source_location, which std::source_location (the logger) needs: 16 it is.
clang_version=16
bash "$root/scripts/setup.sh" "clang-$clang_version" "libclang-rt-$clang_version-dev" >/dev/null || exit 2

# One build at a time on this machine: the normal build in build/ takes the same lock.
flock "$lock" nice -n 10 cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER="clang-$clang_version" -DCMAKE_CXX_COMPILER="clang++-$clang_version" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DGUEST_SCREEN_FUZZ=ON -DGUEST_SCREEN_TESTS=OFF >/dev/null || exit 2
flock "$lock" nice -n 10 cmake --build "$build" --target "${targets[@]/#/fuzz_}" || exit 2

max_len() {
  case "$1" in
    rabbit_message | app_context | backend_answers) echo 1048576 ;;
    build_config | translations | stored_values) echo 262144 ;;
    *) echo 8192 ;;
  esac
}

export QT_QPA_PLATFORM=offscreen
# UndefinedBehaviorSanitizer stops at the first report with a stack, so it counts as a finding.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt keeps lazily made caches (fonts, codecs) to the end: leak reports would be noise.
export ASAN_OPTIONS=detect_leaks=0
found=0
printf '\n%-16s %10s %8s %8s  %s\n' target runs cov ft result
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  cp -n "$root/tests/fuzz/corpus/$target"/* "$corpus"/ 2>/dev/null
  log="$build/findings/$target.log"
  ( cd "$findings" && nice -n 10 "$build/tests/fuzz/fuzz_$target" "$corpus" \
      -max_total_time="$seconds" -max_len="$(max_len "$target")" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1 )
  status=$?
  runs=$(grep -oP 'stat::number_of_executed_units:\s*\K\d+' "$log" | tail -1)
  cov=$(grep -oP 'cov: \K\d+' "$log" | tail -1)
  ft=$(grep -oP 'ft: \K\d+' "$log" | tail -1)
  artifacts=$(find "$findings" -maxdepth 1 -type f | wc -l)
  if [ "$status" -ne 0 ] || [ "$artifacts" -gt 0 ]; then
    found=1
    result="FOUND (exit $status): $(find "$findings" -maxdepth 1 -type f | head -3 | tr '\n' ' ') see $log"
  else
    result="nothing found"
  fi
  printf '%-16s %10s %8s %8s  %s\n' "$target" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
exit "$found"
