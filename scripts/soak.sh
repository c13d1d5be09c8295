#!/usr/bin/env bash
# Soak runs of the real display for MINUTES (default 30), paired with the fake backend on the local
# RabbitMQ.
#
# Steady (the default): it gets a context every 200 ms while the broker drops its connection every 2
# minutes. Every 30 s its resident memory, open descriptors, threads and the contexts published and
# applied are printed; the run fails when the display stopped, missed the last context or grew after
# the 2-minute warm-up.
#
# Faults (--faults): its broker link runs through a loopback proxy; it gets a context every second
# while, every 20 to 60 s, a fault drawn at random hits it (the broker drops the connection, goes
# silent, deletes the queue; connect hangs or answers 500; the token is refused with 401; the staff
# unpair it and pair it again by code). After each fault the display must converge (the newest
# context applied, one consumer, one connection) within the back-off it announced plus 5 s. Printed:
# the seed, each fault with its recovery time and the display's memory, descriptors and threads, then
# per fault kind the count and the worst recovery. SOAK_SEED=N plays a run's faults again;
# SOAK_FAULTS=drop,unpair-repair draws only from the kinds named.
#
# The display's whole log goes to build/e2e-screenshots/<suite>.*/guest-screen-full.log. Starts the
# broker when none answers (as root: rabbitmqctl needs its cookie); builds nothing (build first with
# scripts/build.sh).
#   scripts/soak.sh [MINUTES]
#   scripts/soak.sh --faults [MINUTES]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
filter='SoakE2E.DISABLED_DisplayStaysSteady*'
kind="Soak"
if [ "${1:-}" = "--faults" ]; then
  filter='FaultSoakE2E.DISABLED_DisplayConvergesAfterEveryFault*'
  kind="Fault soak"
  shift
fi
minutes="${1:-${SOAK_MINUTES:-30}}"
source scripts/e2e_ready.sh

out="$(mktemp)"
trap 'rm -f "$out"' EXIT
status=0
SOAK_MINUTES="$minutes" "$tests" --gtest_also_run_disabled_tests \
  --gtest_filter="$filter" 2>&1 | tee "$out" || status=$?
echo
echo "$kind figures ($minutes min):"
grep '^\[soak\]' "$out" || echo "(none: the run ended before its first figures)"
exit "$status"
