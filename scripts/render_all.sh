#!/usr/bin/env bash
# Renders every example context in every design preset at the wide and the square screen size,
# headless, for looking the screens over. Builds nothing: run scripts/build.sh first.
#
#   scripts/render_all.sh [OUTPUT_DIR]    (default build/renders)
#
# Pictures are named <context>_<preset>_<WxH>.png. THEME=dark (or light) forces the colour theme;
# BUILD_DIR points at another build folder.
set -euo pipefail
# An output folder given on the command line is taken from where the script was called.
out_dir=""
if [ -n "${1:-}" ]; then
  mkdir -p "$1"
  out_dir="$(cd "$1" && pwd)"
fi
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
out_dir="${out_dir:-$build_dir/renders}"
preview="$build_dir/guest-screen-preview"
if [ ! -x "$preview" ]; then
  echo "No $preview: build first (scripts/build.sh)" >&2
  exit 1
fi
export QT_QPA_PLATFORM=offscreen
mkdir -p "$out_dir"

theme_args=()
if [ -n "${THEME:-}" ]; then
  theme_args=(--theme "$THEME")
fi

failed=0
count=0
for context in assets/contexts/*.json; do
  name="$(basename "$context" .json)"
  for preset in basic classic modern; do
    for size in 1920x1080 1080x1080; do
      png="$out_dir/${name}_${preset}_${size}.png"
      if "$preview" --context "$context" --preset "$preset" "${theme_args[@]}" --size "$size" \
        --screenshot "$png"; then
        count=$((count + 1))
      else
        echo "Failed: $context $preset $size" >&2
        failed=$((failed + 1))
      fi
    done
  done
done
echo "Rendered $count pictures into $out_dir"
if [ "$failed" -ne 0 ]; then
  echo "$failed renders failed" >&2
  exit 1
fi
