#!/usr/bin/env bash
# Installs the display's Debian package on this machine and runs the installed pair: the installed
# guest-screen-simulator plays the short scenario to the installed guest-screen under Xvfb with the
# local RabbitMQ; every context it published must be applied by the display, in order. Then removes
# the package and checks that its programs are gone. Everything it started or installed is undone on
# failure too. Takes about half a minute after the build.
#   bash scripts/test_package_deb.sh                   builds the package first (scripts/package_deb.sh)
#   BUILD_LOCK=FILE bash scripts/test_package_deb.sh   builds under that lock (a shared machine)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/simulator_session.sh
source scripts/simulator_session.sh
export DEBIAN_FRONTEND=noninteractive

package="$(bash scripts/package_deb.sh | tail -n1)"
started_at=$(date +%s.%N)
seconds_since_start() {
  echo "$(date +%s.%N) $started_at" | awk '{ printf "%.1f", $1 - $2 }'
}
stage() {
  echo "[test_package_deb.sh $(seconds_since_start) s] $*"
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

work="$(mktemp -d /tmp/guest-screen-deb.XXXXXX)"
pids=()
installed=""
started_broker=""

# shellcheck disable=SC2317  # run by the traps below
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  stop_simulator_session
  if [ -n "$started_broker" ]; then
    bash scripts/rabbitmq.sh stop >/dev/null 2>&1 || true
  fi
  if [ -n "$installed" ]; then
    apt-get remove -y -q guest-screen >/dev/null 2>&1 || true
  fi
  if [ "$status" -ne 0 ]; then
    for log in "$work"/*.log; do
      [ -f "$log" ] || continue
      echo "--- last lines of $(basename "$log")" >&2
      tail -n 25 "$log" >&2
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM


stage "Installing $package"
if dpkg-query -W -f='${Status}' guest-screen 2>/dev/null | grep -q "install ok installed"; then
  echo "guest-screen was already installed: it is replaced now and removed at the end"
fi
installed=yes
apt-get install -y -q --no-install-recommends "$(realpath "$package")" >"$work/apt-install.log" 2>&1 ||
  fail "apt-get install (see above)"
for file in /usr/bin/guest-screen /usr/bin/guest-screen-simulator \
  /usr/share/guest-screen/assets/FontManifest.json /usr/share/guest-screen/assets/fonts/PTSans-Regular.ttf \
  /usr/share/guest-screen/assets/scenarios/short.json /usr/share/applications/guest-screen.desktop \
  /usr/share/doc/guest-screen/examples/guest-screen-autostart.desktop; do
  [ -f "$file" ] || fail "the package did not install $file"
done

if ! (exec 3<>/dev/tcp/127.0.0.1/5672) 2>/dev/null; then
  stage "Starting RabbitMQ"
  bash scripts/rabbitmq.sh start >/dev/null
  started_broker=yes
fi

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/xvfb-display" \
  >"$work/xvfb.log" 2>&1 &
pids+=($!)
for ((i = 0; i < 100; i++)); do
  [ -s "$work/xvfb-display" ] && break
  sleep 0.1
done
[ -s "$work/xvfb-display" ] || fail "Xvfb did not start"
display=":$(head -n1 "$work/xvfb-display")"

# Both programs run from an empty folder with a home of their own: nothing may come from this
# source tree or from root's settings.
mkdir -p "$work/cwd" "$work/home" "$work/config/guest-screen" "$work/data"
# Run in the background only (…&): the program replaces the background subshell, so that the pid
# taken with $! is the program's own.
in_clean_session() {
  cd "$work/cwd"
  exec env -u http_proxy -u https_proxy -u all_proxy -u HTTP_PROXY -u HTTPS_PROXY -u ALL_PROXY \
    -u GUEST_SCREEN_CONFIG -u GUEST_SCREEN_BROKER_USER -u GUEST_SCREEN_BROKER_PASSWORD \
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@"
}

stage "Starting the installed simulator (scenario short)"
in_clean_session /usr/bin/guest-screen-simulator --out "$work/simulator" --scenario short --loops 1 \
  >"$work/simulator.log" 2>&1 &
simulator_pid=$!
pids+=("$simulator_pid")
wait_for_lines "$work/simulator.log" "waiting for a display" 1 "$simulator_pid" 60 ||
  fail "the installed simulator did not start"

# The settings file goes where an installed display looks for it: the per-user config folder.
cp "$work/simulator/guest_screen_config.json" "$work/config/guest-screen/"
stage "Starting the installed display"
in_clean_session GUEST_SCREEN_DATA_DIR="$work/data" GUEST_SCREEN_LOG_STDERR=1 \
  /usr/bin/guest-screen "$(cat "$work/simulator/pairing_payload.json")" >"$work/guest-screen.log" 2>&1 &
display_pid=$!
pids+=("$display_pid")

steps=$(grep -c '"label"' /usr/share/guest-screen/assets/scenarios/short.json)
applied="Применяем app context createdAt["
wait_for_lines "$work/guest-screen.log" "$applied" "$steps" "$display_pid" 90 ||
  fail "the display applied $(grep -cF "$applied" "$work/guest-screen.log" || true) of $steps contexts"
for ((i = 0; i < 300; i++)); do
  kill -0 "$simulator_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$simulator_pid" 2>/dev/null && fail "the simulator did not end after its one loop"
wait "$simulator_pid" || fail "the simulator ended with an error"

published="$(sed -n 's/^step [0-9]*\/[0-9]*: .*  created_at\[\([^]]*\)\]$/\1/p' "$work/simulator.log")"
taken="$(sed -n 's/.*Применяем app context createdAt\[\([^]]*\)\].*/\1/p' "$work/guest-screen.log")"
[ "$(echo "$published" | wc -l)" -eq "$steps" ] || fail "the simulator published $(echo "$published" | wc -l) of $steps steps"
[ "$published" = "$taken" ] || fail "applied contexts differ from the published ones:
published:
$published
applied:
$taken"
# The installed display found its settings and its bundled assets.
for problem in "Config: settings file" "translation table not found" "No font manifest" "Bundled font "; do
  if grep -qF -- "$problem" "$work/guest-screen.log"; then
    fail "the display logged: $(grep -F -- "$problem" "$work/guest-screen.log" | head -n1)"
  fi
done
kill -0 "$display_pid" 2>/dev/null || fail "the display ended during the scenario"
stage "The installed display applied all $steps contexts of the installed simulator, in order"

kill "$display_pid" 2>/dev/null || true
stage "Removing the package"
apt-get remove -y -q guest-screen >"$work/apt-remove.log" 2>&1 || fail "apt-get remove"
installed=""
for file in /usr/bin/guest-screen /usr/bin/guest-screen-simulator /usr/share/guest-screen/assets \
  /usr/share/applications/guest-screen.desktop; do
  [ ! -e "$file" ] || fail "$file is still there after apt-get remove"
done
stage "Package installed, run and removed: passed"
