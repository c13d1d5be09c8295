#!/usr/bin/env bash
# Soak run of the real display for MINUTES (default 30): paired with the fake backend on the local
# RabbitMQ, it gets a context every 200 ms while the broker drops its connection every 2 minutes.
# Every 30 s its resident memory, open descriptors, threads and the contexts published and applied
# are printed; the run fails when the display stopped, missed the last context or grew after the
# 2-minute warm-up. The display's whole log goes to
# build/e2e-screenshots/SoakE2E.*/guest-screen-full.log. Starts the broker when none answers (as
# root: rabbitmqctl needs its cookie); builds nothing (build first with scripts/build.sh).
#   scripts/soak.sh [MINUTES]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
minutes="${1:-${SOAK_MINUTES:-30}}"
source scripts/e2e_ready.sh

out="$(mktemp)"
trap 'rm -f "$out"' EXIT
status=0
SOAK_MINUTES="$minutes" "$tests" --gtest_also_run_disabled_tests \
  --gtest_filter='SoakE2E.DISABLED_DisplayStaysSteady*' 2>&1 | tee "$out" || status=$?
echo
echo "Soak figures ($minutes min):"
grep '^\[soak\]' "$out" || echo "(none: the run ended before its first figures)"
exit "$status"
