#!/usr/bin/env bash
# Checks that every source under src/ includes only its own layer and the layers below it:
#   support < configs < app < ui < views < startup
# Prints each include that reaches up, and fails if there is any.
set -euo pipefail
cd "$(dirname "$0")/../src"
layers=(support configs app ui views startup)
status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  layer=${layers[$i]}
  [ -d "$layer" ] || continue
  above=("${layers[@]:$((i + 1))}")
  [ ${#above[@]} -gt 0 ] || continue
  pattern="#include +\"($(IFS='|'; echo "${above[*]}"))/"
  if grep -rnE "$pattern" "$layer"; then
    status=1
  fi
done
if [ "$status" -ne 0 ]; then
  echo "the includes above reach a higher layer" >&2
else
  echo "every layer includes only itself and the layers below it"
fi
exit "$status"
