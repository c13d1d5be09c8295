#!/usr/bin/env bash
# Installs, builds and shows the guest display with an example order (the preview of the home
# screen). With no display attached it renders the screen headless to guest-screen.png instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build_dir="${BUILD_DIR:-build}"
context="${1:-assets/contexts/open_order.json}"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build_dir/guest-screen-preview" --context "$context"
fi
QT_QPA_PLATFORM=offscreen "$build_dir/guest-screen-preview" --context "$context" --size 1920x1080 \
  --screenshot guest-screen.png
echo "No display attached: rendered the guest display to $(pwd)/guest-screen.png"
