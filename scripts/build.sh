#!/usr/bin/env bash
# Configures and builds everything into build/ (or $BUILD_DIR).
#   BUILD_TARGETS="a b"  builds only those targets (and what they need)
#   BUILD_LOCK=FILE      waits for that lock file and builds at low priority (a shared machine)
#   BUILD_DEBUG_INFO=1   debug information in the display's own code too (the tests always have it)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
lock=()
if [ -n "${BUILD_LOCK:-}" ]; then
  lock=(flock "$BUILD_LOCK" nice)
fi
targets=()
if [ -n "${BUILD_TARGETS:-}" ]; then
  read -r -a names <<<"$BUILD_TARGETS"
  targets=(--target "${names[@]}")
fi
debug_info=OFF
if [ -n "${BUILD_DEBUG_INFO:-}" ]; then
  debug_info=ON
fi
"${lock[@]}" cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DGUEST_SCREEN_PRODUCT_DEBUG_INFO="$debug_info" >/dev/null
"${lock[@]}" cmake --build "$build_dir" -j"$(nproc)" "${targets[@]}"
