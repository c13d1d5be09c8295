#!/usr/bin/env bash
# The whole loop on this machine: installs what is missing, builds the display and the simulator,
# starts RabbitMQ, the terminal side (guest-screen-simulator: identity, terminals and payloads
# services, the display's queue, a cashier's scenario) and the real guest-screen paired with it.
#   bash scripts/run.sh [SCENARIO]          a scenario file or a bundled name (default: cafe_lunch;
#                                           also long_order, anonymous_qr, stress, short)
#   bash scripts/run.sh --preview [CONTEXT] the home screen for one context file, as before
# With a display attached ($DISPLAY or $WAYLAND_DISPLAY) the window shows the scenario live, round
# and round, until interrupted (Ctrl+C). Without one the display runs under Xvfb for one loop of the
# scenario; each state's screenshot and a contact sheet of them all go into a folder printed at the
# end. Everything started here is stopped when the run ends or is interrupted.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/simulator_session.sh
source scripts/simulator_session.sh
build_dir="${BUILD_DIR:-build}"
started_at=$(date +%s.%N)
seconds_since_start() {
  echo "$(date +%s.%N) $started_at" | awk '{ printf "%.1f", $1 - $2 }'
}
# One line per stage, with the time since the start, so that a long first run shows where it is.
stage() {
  echo "[run.sh $(seconds_since_start) s] $*"
}
attached=""
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  attached=yes
fi

if [ "${1:-}" = "--preview" ]; then
  bash scripts/setup.sh
  BUILD_TARGETS="guest-screen-preview copy_assets" bash scripts/build.sh
  context="${2:-assets/contexts/open_order.json}"
  if [ -n "$attached" ]; then
    exec "$build_dir/guest-screen-preview" --context "$context"
  fi
  QT_QPA_PLATFORM=offscreen "$build_dir/guest-screen-preview" --context "$context" --size 1920x1080 \
    --screenshot guest-screen.png
  echo "No display attached: rendered the guest display to $(pwd)/guest-screen.png"
  exit 0
fi
scenario="${1:-cafe_lunch}"

stage "Packages: installing what is missing"
bash scripts/setup.sh
stage "Building guest-screen and guest-screen-simulator"
BUILD_TARGETS="guest-screen guest-screen-simulator" bash scripts/build.sh
started_broker=""
if ! (exec 3<>/dev/tcp/127.0.0.1/5672) 2>/dev/null; then
  stage "Starting RabbitMQ"
  bash scripts/rabbitmq.sh start
  started_broker=yes
fi

work="$(mktemp -d /tmp/guest-screen-run.XXXXXX)"
out="$(pwd)/$build_dir/run/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$out"
pids=()

# shellcheck disable=SC2317  # run by the traps below
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  stop_simulator_session
  rm -rf "$work"
  if [ -n "$started_broker" ]; then
    bash scripts/rabbitmq.sh stop >/dev/null 2>&1 || true
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM


screen_env=()
simulator_args=(--out "$work/simulator" --scenario "$scenario")
if [ -z "$attached" ]; then
  # Our own X server: -displayfd writes the display number once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/xvfb-display" \
    >"$out/xvfb.log" 2>&1 &
  pids+=($!)
  for ((i = 0; i < 100; i++)); do
    [ -s "$work/xvfb-display" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/xvfb-display" ]; then
    echo "Xvfb did not start (see $out/xvfb.log)" >&2
    exit 1
  fi
  display=":$(head -n1 "$work/xvfb-display")"
  screen_env=(DISPLAY="$display" QT_QPA_PLATFORM=xcb)
  simulator_args+=(--loops 1 --screenshots "$out")
else
  simulator_args+=(--loops 0)
fi

stage "Starting the simulated terminal side (scenario $scenario)"
env "${screen_env[@]}" "$build_dir/guest-screen-simulator" "${simulator_args[@]}" >"$out/simulator.log" 2>&1 &
simulator_pid=$!
pids+=("$simulator_pid")
# The simulator's lines on the console as they come.
tail -n +1 -f "$out/simulator.log" --pid "$simulator_pid" 2>/dev/null | sed -u 's/^/[simulator] /' &
pids+=($!)
if ! wait_for_lines "$out/simulator.log" "waiting for a display" 1 "$simulator_pid" 60; then
  echo "The simulator did not start (see $out/simulator.log)" >&2
  exit 1
fi

# The real display, paired with the simulator: its settings file, the pairing payload as its
# arguments (as the terminal's plug-in starts it), a data folder of its own, loopback only.
mkdir -p "$work/data"
stage "Starting the display, paired with the simulator"
env -u http_proxy -u https_proxy -u all_proxy -u HTTP_PROXY -u HTTPS_PROXY -u ALL_PROXY "${screen_env[@]}" \
  GUEST_SCREEN_CONFIG="$work/simulator/guest_screen_config.json" GUEST_SCREEN_DATA_DIR="$work/data" \
  GUEST_SCREEN_LOG_STDERR=1 \
  "$build_dir/guest-screen" "$(cat "$work/simulator/pairing_payload.json")" >"$out/guest-screen.log" 2>&1 &
display_pid=$!
pids+=("$display_pid")

if wait_for_lines "$out/guest-screen.log" "контекст применен" 1 "$display_pid" 120; then
  echo "The display is paired and shows the scenario: $(seconds_since_start) s after the start of run.sh"
else
  echo "The display did not take its first context (its log: $out/guest-screen.log)" >&2
  exit 1
fi

if [ -n "$attached" ]; then
  echo "Live: the display follows the cashier's scenario round and round. Ctrl+C stops everything."
  wait "$simulator_pid"
  exit 0
fi

status=0
wait "$simulator_pid" || status=$?
if ! kill -0 "$display_pid" 2>/dev/null; then
  echo "The display ended during the run (its log: $out/guest-screen.log)" >&2
  status=1
fi
first=$(find "$out" -maxdepth 1 -name '01-*.png' -printf '%T@\n' | head -n1)
if [ -n "$first" ]; then
  echo "First state on screen (screenshot 01) $(echo "$first $started_at" | awk '{ printf "%.1f", $1 - $2 }') s after the start"
fi
echo "No display attached: each state's screenshot and contact_sheet.png are in $out"
exit "$status"
