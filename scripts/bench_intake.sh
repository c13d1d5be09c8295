#!/usr/bin/env bash
# Context intake benchmark against the local RabbitMQ broker: latency from the AMQP worker's
# receipt of a context message to EventAppContextChanged on the UI thread (paced and in a burst),
# throughput and the UI thread's lag after a burst. Starts the broker when none answers; builds
# nothing (build first with scripts/build.sh).
#   MESSAGES=200 BURST=1000 scripts/bench_intake.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
if ! (exec 3<>/dev/tcp/127.0.0.1/5672) 2>/dev/null; then
  scripts/rabbitmq.sh start
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
"$build_dir/guest-screen-bench-intake" --messages "${MESSAGES:-200}" --burst "${BURST:-1000}" 2>/dev/null
