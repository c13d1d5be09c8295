#!/usr/bin/env bash
# Renders what the guest sees, headless, for looking the screens over, and lays each screen size
# out on one contact sheet. Builds nothing: run scripts/build.sh first.
#
#   scripts/render_all.sh [OUTPUT_DIR]    (default build/renders)
#
# Every example context in every design preset and colour theme at the wide and the square screen
# size (<context>_<preset>_<theme>_<WxH>.png, by the preview). When the test program is built, the
# hostile contexts of the render checks too (order names of thousands of letters, 500 positions,
# huge and negative amounts...), with each page of the promotion bar, under all/. Then
# contact_sheet_<WxH>.png for each size. THEME=dark (or light) renders one theme only; BUILD_DIR
# points at another build folder.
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
sheet="$build_dir/guest-screen-contact-sheet"
tests="$build_dir/tests/guest_screen_tests"
for program in "$preview" "$sheet"; do
  if [ ! -x "$program" ]; then
    echo "No $program: build first (scripts/build.sh)" >&2
    exit 1
  fi
done
export QT_QPA_PLATFORM=offscreen
mkdir -p "$out_dir"

themes=(light dark)
if [ -n "${THEME:-}" ]; then
  themes=("$THEME")
fi

failed=0
count=0
for context in assets/contexts/*.json; do
  name="$(basename "$context" .json)"
  for preset in basic classic modern; do
    for theme in "${themes[@]}"; do
      for size in 1920x1080 1080x1080; do
        png="$out_dir/${name}_${preset}_${theme}_${size}.png"
        if "$preview" --context "$context" --preset "$preset" --theme "$theme" --size "$size" \
          --screenshot "$png"; then
          count=$((count + 1))
        else
          echo "Failed: $context $preset $theme $size" >&2
          failed=$((failed + 1))
        fi
      done
    done
  done
done
echo "Rendered $count pictures into $out_dir"

# The render checks draw the examples and the hostile contexts with pictures served from this
# machine, and keep what they drew.
if [ -x "$tests" ]; then
  mkdir -p "$out_dir/all"
  if GUEST_SCREEN_RENDER_DIR="$out_dir/all" "$tests" --gtest_filter='Looks/TextLegibilityTest.*' \
    >"$out_dir/all/legibility.log" 2>&1; then
    echo "Rendered every context with its promotion pages into $out_dir/all"
  else
    echo "The legibility check failed (its pictures are kept): $out_dir/all/legibility.log" >&2
  fi
fi

for size in 1920x1080 1080x1080; do
  mapfile -t pictures < <(find "$out_dir" -name "*_${size}*.png" ! -name 'contact_sheet_*' | sort)
  if [ "${#pictures[@]}" -gt 0 ]; then
    "$sheet" "$out_dir/contact_sheet_${size}.png" --columns 12 --width 320 \
      --title "Guest screen at $size: ${#pictures[@]} screens" "${pictures[@]}"
    echo "Contact sheet: $out_dir/contact_sheet_${size}.png"
  fi
done

if [ "$failed" -ne 0 ]; then
  echo "$failed renders failed" >&2
  exit 1
fi
