#!/usr/bin/env bash
# Reads a ctest log and prints the slowest ten tests and one closing line:
# "Tests: N passed, N failed, N skipped" (after "Time: S s" when the log gives the total time).
#   scripts/test_summary.sh CTEST.LOG
set -euo pipefail
log="$1"
# ctest's result lines: "  12/613 Test  #12: Suite.Name .......   Passed    0.04 sec"
results="$(grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$log" || true)"
echo "Slowest tests:"
echo "$results" | sed -nE 's/^.*Test +#[0-9]+: ([^ ]+) .* ([0-9]+\.[0-9]+) sec$/\2 \1/p' | sort -rn |
  awk 'NR <= 10 { printf "  %8.2f s  %s\n", $1, $2 }'
passed=$(echo "$results" | grep -cE ' Passed +[0-9.]+ sec$' || true)
skipped=$(echo "$results" | grep -cE 'Skipped +[0-9.]+ sec$|Not Run' || true)
total=$(echo "$results" | grep -c . || true)
failed=$((total - passed - skipped))
time=$(sed -nE 's/^Total Test time \(real\) = +([0-9.]+) sec$/\1/p' "$log" | tail -n1)
if [ -n "$time" ]; then
  echo "Time: $time s"
fi
echo "Tests: $passed passed, $failed failed, $skipped skipped"
