#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $BUILD_DIR) and runs it; any report fails the test that caused it. Needs what scripts/test.sh
# needs (run scripts/setup.sh first on a fresh machine).
#   scripts/test_sanitized.sh [CTEST ARGUMENTS...]     e.g. -LE e2e
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build-asan}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
bash scripts/rabbitmq.sh start || echo "RabbitMQ did not start: broker tests will be skipped"
export QT_QPA_PLATFORM=offscreen
# Leaks are not counted: Qt and the font libraries keep caches for the life of the process.
# verify_asan_link_order=0: one end-to-end case starts the display with libfaketime preloaded,
# which then comes before the sanitizer runtime in the library list.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:verify_asan_link_order=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" --timeout 600 "$@"
