#!/usr/bin/env bash
# Memory benchmark of the real display: started paired with the fake backend on the local
# RabbitMQ (under its own Xvfb, as the end-to-end suite runs it), it shows each example context in
# turn; the resident memory (VmRSS) after each has been on screen for 3 s is printed. Target: under
# 80 MB with an order on screen. Starts the broker when none answers; builds nothing (build first
# with scripts/build.sh).
#   scripts/bench_memory.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
tests="$build_dir/tests/e2e/guest_screen_e2e_tests"
for program in "$build_dir/guest-screen" "$build_dir/guest-screen-fake-backend" "$tests"; do
  if [ ! -x "$program" ]; then
    echo "No $program: build first (scripts/build.sh)" >&2
    exit 1
  fi
done
if ! (exec 3<>/dev/tcp/127.0.0.1/5672) 2>/dev/null; then
  bash scripts/rabbitmq.sh start
fi
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
status=0
"$tests" --gtest_also_run_disabled_tests --gtest_filter='SoakE2E.DISABLED_MemoryWithEachExampleOnScreen' \
  >"$out" 2>&1 || status=$?
echo "Resident memory of guest-screen, 1920x1080, each context 3 s on screen:"
grep '^\[memory\]' "$out" | sed 's/^\[memory\] /  /' || { cat "$out"; }
exit "$status"
