#!/usr/bin/env bash
# Configures and builds everything into build/ (or $BUILD_DIR).
#   BUILD_TARGETS="a b"  builds only those targets (and what they need)
#   BUILD_LOCK=FILE      waits for that lock file and builds at low priority (a shared machine)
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
"${lock[@]}" cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
"${lock[@]}" cmake --build "$build_dir" -j"$(nproc)" "${targets[@]}"
