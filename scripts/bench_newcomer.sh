#!/usr/bin/env bash
# A newcomer's first minutes, measured: a fresh clone in a temporary folder with a fresh build folder
# and no compiler cache (packages as they are on this machine). Times `bash scripts/run.sh` to the
# first live frame (headless, under its own Xvfb) and then `bash scripts/test.sh` to its end, and
# prints the figures; then how long a one-file change to a view takes to rebuild and relink the display.
#   bash scripts/bench_newcomer.sh [REVISION]   (default: HEAD of this checkout)
#   KEEP=1 keeps the temporary clone; CCACHE=1 lets a compiler cache serve the builds.
set -euo pipefail
cd "$(dirname "$0")/.."
revision="${1:-HEAD}"
repo="$(pwd)"
commit="$(git rev-parse --short "$revision")"
tmp="$(mktemp -d /tmp/guest-screen-newcomer.XXXXXX)"
cleanup() {
  if [ -z "${KEEP:-}" ]; then
    rm -rf "$tmp"
  else
    echo "Kept the clone in $tmp"
  fi
}
trap cleanup EXIT

git clone --quiet --no-hardlinks "$repo" "$tmp/guest-screen"
git -C "$tmp/guest-screen" checkout --quiet "$commit"
cd "$tmp/guest-screen"
# A newcomer has no compiler cache and no graphical display; the runs start from an empty build folder.
if [ -z "${CCACHE:-}" ]; then
  export CCACHE_DISABLE=1
fi
unset DISPLAY WAYLAND_DISPLAY BUILD_DIR BUILD_TYPE BUILD_TARGETS
now() { date +%s.%N; }
elapsed() { echo "$(now) $1" | awk '{ printf "%.1f", $1 - $2 }'; }
as_minutes() { awk -v s="$1" 'BEGIN { printf "%d min %04.1f s", s / 60, s - 60 * int(s / 60) }'; }

echo "Newcomer bench: revision $commit, $(nproc) cores, clone in $tmp/guest-screen"
run_log="$tmp/run.log"
run_started=$(now)
status=0
# The short scenario: the run ends after one round of it.
bash scripts/run.sh short >"$run_log" 2>&1 || status=$?
run_seconds=$(elapsed "$run_started")
if [ "$status" -ne 0 ]; then
  tail -n 30 "$run_log" >&2
  echo "run.sh failed (status $status)" >&2
  exit 1
fi
first_frame=$(sed -nE 's/^The display is paired and shows the scenario: ([0-9.]+) s after.*$/\1/p' "$run_log" | tail -n1)

test_log="$tmp/test.log"
test_started=$(now)
status=0
bash scripts/test.sh >"$test_log" 2>&1 || status=$?
test_seconds=$(elapsed "$test_started")

# A developer's loop: one view file changed, the display rebuilt and relinked.
view=src/views/order/widget_order_item.cpp
touch "$view"
relink_started=$(now)
cmake --build build --target guest-screen >/dev/null
relink_seconds=$(elapsed "$relink_started")

echo
echo "run.sh stages:"
grep -E '^\[run\.sh ' "$run_log" | sed 's/^/  /' || echo "  (this revision prints no stage lines)"
echo "test.sh:"
tail -n 13 "$test_log" | sed 's/^/  /'
echo
printf 'First live frame:        %6.1f s  (%s)\n' "${first_frame:-0}" "$(as_minutes "${first_frame:-0}")"
printf 'run.sh to its end:       %6.1f s  (%s)\n' "$run_seconds" "$(as_minutes "$run_seconds")"
printf 'test.sh right after it:  %6.1f s  (%s), status %d\n' "$test_seconds" "$(as_minutes "$test_seconds")" "$status"
printf 'One view file changed:   %6.1f s  to rebuild and relink guest-screen (%s)\n' "$relink_seconds" "$view"
exit "$status"
