#!/usr/bin/env bash
# Rest benchmark: the CPU the display uses while nothing on it changes. For every example context
# and every design preset it starts the preview in window mode (offscreen, 1920x1080), lets it
# settle, then reads the process's CPU time (the scheduler's count per thread) over a window and
# prints it as a percentage of one core, and the worst of all (target <= 1 %). The idle slides
# and the promotion bar turn every 6 s: that motion is counted too, and so is the payment card's
# running progress indicator.
# Settled means past the first round of the promotion bar and the idle show (a turn every 6 s):
# the first showing of each page pays once for scaling its pictures and shaping its texts.
# Every picture address of the examples is moved to a local picture server, so no traffic leaves
# 127.0.0.1. Builds nothing (build first with scripts/build.sh); Linux only (/proc).
#   SETTLE_S=20 MEASURE_S=30 scripts/bench_rest_cpu.sh [CONTEXT.json...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
settle="${SETTLE_S:-20}"
window="${MEASURE_S:-30}"
target="${TARGET_PERCENT:-1}"
presets=(basic classic modern)
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

if [ "$#" -gt 0 ]; then
  contexts=("$@")
else
  contexts=(assets/contexts/*.json)
fi

work="$(mktemp -d)"
server=""
preview=""
cleanup() {
  [ -n "$preview" ] && kill "$preview" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The picture server: one small PNG for every path.
"$build_dir/guest-screen-fake-backend" --port 0 >"$work/server.out" 2>/dev/null &
server=$!
origin=""
for _ in $(seq 100); do
  origin=$(awk '/listening on/ {print $3}' "$work/server.out")
  [ -n "$origin" ] && break
  sleep 0.05
done
[ -n "$origin" ] || { echo "the picture server did not start" >&2; exit 1; }
picture='iVBORw0KGgoAAAANSUhEUgAAAEAAAAAkCAIAAAC2bqvFAAAAOklEQVR42u3PQQkAAAgEsOtjNjsbxQw+hcEKLNP1WgQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEbhbr0jjEKm6X4wAAAABJRU5ErkJggg=='
rule="{\"path\": \"^/\", \"body_base64\": \"$picture\", \"content_type\": \"image/png\", \"times\": -1}"
# Programmed with bash's own TCP redirection: no HTTP client needed.
exec 3<>"/dev/tcp/127.0.0.1/${origin##*:}"
printf 'POST /_fake/rules HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' \
  "${#rule}" "$rule" >&3
read -r answer <&3 || true
exec 3<&-
case "$answer" in
  *" 200"*) ;;
  *) echo "the picture server refused its rule: $answer" >&2; exit 1 ;;
esac

# Time on the CPU of all the process's threads, in nanoseconds, as the scheduler counts it
# (/proc/PID/task/*/schedstat). utime and stime in /proc/PID/stat are sampled at the clock tick and
# misjudge a process that wakes for a fraction of a millisecond 25 times a second, as the payment
# card's indicator does, by half a percent either way.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{sum += $1} END {printf "%d", sum}'; }
now_ns() { date +%s%N; }

declare -A results
worst="0.00"
worst_at="-"
for context in "${contexts[@]}"; do
  name=$(basename "$context" .json)
  # Every http(s) address of the copy points at the picture server, keeping its path.
  sed -E "s#https?://[^/\"]+#${origin}#g" "$context" >"$work/$name.json"
  for preset in "${presets[@]}"; do
    "$build_dir/guest-screen-preview" --context "$work/$name.json" --preset "$preset" --size 1920x1080 \
      >/dev/null 2>&1 &
    preview=$!
    sleep "$settle"
    if ! kill -0 "$preview" 2>/dev/null; then
      echo "the preview ended early for $name ($preset)" >&2
      exit 1
    fi
    start_cpu=$(cpu_ns "$preview")
    start_ns=$(now_ns)
    sleep "$window"
    end_cpu=$(cpu_ns "$preview")
    end_ns=$(now_ns)
    kill "$preview" 2>/dev/null || true
    wait "$preview" 2>/dev/null || true
    preview=""
    percent=$(awk -v cpu=$((end_cpu - start_cpu)) -v ns=$((end_ns - start_ns)) \
      'BEGIN {printf "%.2f", 100 * cpu / ns}')
    results["$name,$preset"]=$percent
    if awk -v a="$percent" -v b="$worst" 'BEGIN {exit !(a > b)}'; then
      worst=$percent
      worst_at="$name, $preset"
    fi
  done
done

echo "CPU at rest, % of one core over ${window} s after ${settle} s (platform $QT_QPA_PLATFORM, 1920x1080)"
printf '%-16s' "context"
printf '%9s' "${presets[@]}"
echo
for context in "${contexts[@]}"; do
  name=$(basename "$context" .json)
  printf '%-16s' "$name"
  for preset in "${presets[@]}"; do
    printf '%9s' "${results["$name,$preset"]}"
  done
  echo
done
echo "worst: $worst % ($worst_at), target <= $target %"
awk -v a="$worst" -v b="$target" 'BEGIN {exit !(a <= b)}' || { echo "over target" >&2; exit 1; }
