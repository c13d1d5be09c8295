#!/usr/bin/env bash
# Frame benchmark of the home screen, headless: time from applying a new order context to the
# window's next painted frame (p50/p99/max/mean, target p99 under 8 ms) and the peak memory. Runs
# the three design presets one after another unless --preset is given; other options pass through
# (--updates N, --positions N, --size WxH, --warmup N, --gap-ms N). Builds nothing (build first
# with scripts/build.sh).
#   scripts/bench_frame.sh --updates 500 --positions 40
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
program="$build_dir/guest-screen-bench-frame"
for argument in "$@"; do
  case "$argument" in
    --preset | --preset=*) exec "$program" "$@" ;;
  esac
done
for preset in basic classic modern; do
  "$program" --preset "$preset" "$@"
done
