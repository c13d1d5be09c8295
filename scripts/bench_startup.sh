#!/usr/bin/env bash
# Start-up benchmark: for the preview at 1920x1080 with the open-order example, the time from
# process start to the first painted frame and the peak resident memory. Prints the median and
# the worst of several runs. Build first (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
runs="${RUNS:-9}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

times=()
memory=()
for i in $(seq "$runs"); do
  start=$(date +%s%3N)
  result=$("$build_dir/guest-screen-preview" --context assets/contexts/open_order.json --size 1920x1080 \
    --screenshot "$out/frame.png" --measure 2>/dev/null)
  frame=$(echo "$result" | awk '/first-frame-epoch-ms/ {print $2}')
  times+=($((frame - start)))
  memory+=($(echo "$result" | awk '/peak-rss-kb/ {print $2}'))
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
worst() { printf '%s\n' "$@" | sort -n | tail -n 1; }
echo "runs: $runs (platform $QT_QPA_PLATFORM)"
echo "start to first frame: median $(median "${times[@]}") ms, worst $(worst "${times[@]}") ms (goal < 300 ms)"
echo "peak resident memory: median $(( $(median "${memory[@]}") / 1024 )) MB, worst $(( $(worst "${memory[@]}") / 1024 )) MB (goal < 80 MB)"
