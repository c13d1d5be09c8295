#!/usr/bin/env bash
# Starts or stops a local RabbitMQ broker for the tests (as root, without systemd).
#   scripts/rabbitmq.sh start   starts the broker and waits until it answers; nothing when it runs
#   scripts/rabbitmq.sh stop    shuts the broker down, then its port mapper (epmd)
set -euo pipefail

pid_file="/var/lib/rabbitmq/mnesia/rabbit@$(hostname -s).pid"

running() {
  rabbitmq-diagnostics -q ping >/dev/null 2>&1
}

case "${1:-}" in
  start)
    if running; then
      echo "RabbitMQ is already running"
      exit 0
    fi
    rabbitmq-server -detached
    # await_startup fails right after -detached; waiting on the pid file does not.
    rabbitmqctl wait "$pid_file" --timeout 120
    echo "RabbitMQ is running"
    ;;
  stop)
    if running; then
      rabbitmqctl shutdown
    fi
    # The broker leaves its port mapper behind.
    epmd_pid="$(pgrep -x epmd || true)"
    if [ -n "$epmd_pid" ]; then
      kill "$epmd_pid"
    fi
    echo "RabbitMQ is stopped"
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
