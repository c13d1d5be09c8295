# shellcheck shell=bash
# Sourced by the scripts that start the simulator with a display beside it (run.sh,
# test_package_deb.sh): what they share for watching and ending that pair. The caller keeps the
# process ids it started in the array `pids`, in start order, and lets the simulator write into
# "$work/simulator".

# Ends what the caller started, the last first (the display would only retry against a vanished
# backend), then deletes the queues the simulator made for the display.
# shellcheck disable=SC2154  # pids and work belong to the caller
stop_simulator_session() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  if [ -f "$work/simulator/queues.txt" ]; then
    while read -r queue; do
      amqp-delete-queue -u amqp://guest:guest@127.0.0.1:5672/%2f -q "$queue" >/dev/null 2>&1 || true
    done <"$work/simulator/queues.txt"
  fi
}

# Waits (bounded, in seconds) until the file holds the text at least COUNT times; fails at once when
# the process the file comes from has ended.
#   wait_for_lines FILE TEXT COUNT PID SECONDS
wait_for_lines() {
  local file=$1 text=$2 count=$3 pid=$4 bound=$5 found
  for ((i = 0; i < bound * 10; i++)); do
    found=$(grep -cF -- "$text" "$file" 2>/dev/null) || true
    if [ "${found:-0}" -ge "$count" ]; then
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      return 1
    fi
    sleep 0.1
  done
  return 1
}
