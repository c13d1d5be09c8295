#!/usr/bin/env bash
# Installs, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build_dir="${BUILD_DIR:-build}"
# Tests of the broker link talk to a real RabbitMQ on 127.0.0.1; without one they are skipped.
bash scripts/rabbitmq.sh start || echo "RabbitMQ did not start: broker tests will be skipped"
export QT_QPA_PLATFORM=offscreen
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" 2>&1 | tee "$log" || status=$?
# The slowest ten and one closing line: passed, failed, skipped, time.
bash scripts/test_summary.sh "$log"
exit "$status"
