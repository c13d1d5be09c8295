#!/usr/bin/env bash
# Memory benchmark of the real display: started paired with the fake backend on the local
# RabbitMQ (under its own Xvfb, as the end-to-end suite runs it), it shows each example context in
# turn; the resident memory (VmRSS) after each has been on screen for 3 s is printed. Target: under
# 80 MB with an order on screen. Then, on a fresh display, three bursts of large messages that fail
# to decode (about a megabyte each, one over the 4 MB limit): the resting size after each burst and
# once an order is shown again. Target: back within 10 MB of the size before the bursts. Starts
# the broker when none answers; builds nothing (build first with scripts/build.sh).
#   scripts/bench_memory.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
source scripts/e2e_ready.sh
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
status=0
"$tests" --gtest_also_run_disabled_tests --gtest_filter='SoakE2E.DISABLED_MemoryWithEachExampleOnScreen' \
  >"$out" 2>&1 || status=$?
echo "Resident memory of guest-screen, 1920x1080, each context 3 s on screen:"
grep '^\[memory\]' "$out" | sed 's/^\[memory\] /  /' || { cat "$out"; }
"$tests" --gtest_also_run_disabled_tests \
  --gtest_filter='GuestScreenE2E.DISABLED_MemoryComesBackAfterLargeBrokenMessages' >"$out" 2>&1 || status=$?
echo "Resident memory around bursts of large messages that fail to decode:"
grep '^\[memory\]' "$out" | sed 's/^\[memory\] /  /' || { cat "$out"; }
exit "$status"
