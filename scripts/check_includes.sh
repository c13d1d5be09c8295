#!/usr/bin/env bash
# Holds every source file of src/, tools/ and tests/ to the includes it makes itself, which the normal
# build's unity batches and precompiled headers would not:
#   - each file compiles on its own, outside any batch (syntax and semantics only, no code; with the
#     precompiled library headers);
#   - each file that names what a precompiled library header declares (QTimer, nlohmann::,
#     QCoro::Task, TEST_F...) reaches that header through its own includes, as the preprocessor sees
#     them without the precompiled headers.
#   bash scripts/check_includes.sh           both, in build-includes/ (or $BUILD_DIR)
#   bash scripts/check_includes.sh --exact   compiles each file with neither batches nor precompiled
#                                            headers instead: the plain truth, about five times longer
#   bash scripts/check_includes.sh --reuse DIR   the same, with the precompiled headers and moc
#                                            output of the build in DIR (CI, after the tests): no
#                                            second configuration or build
# Lists the files that fail; exits non-zero when any does.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
exact=""
reuse=""
case "${1:-}" in
  --exact) exact=yes ;;
  --reuse) reuse="${2:?--reuse needs the build folder}" ;;
esac
build_dir="${reuse:-${BUILD_DIR:-build-includes${exact:+-exact}}}"
started=$(date +%s)
if [ -z "$reuse" ]; then
  options=(-DCMAKE_UNITY_BUILD=OFF -DGUEST_SCREEN_COMPILER_CACHE=OFF -DGUEST_SCREEN_PRODUCT_DEBUG_INFO=OFF)
  if [ -n "$exact" ]; then
    options+=(-DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON)
  fi
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
  # What the sources need before they compile: moc's output and, unless exact, the precompiled headers.
  mapfile -t needed < <(ninja -C "$build_dir" -t targets all |
    sed -nE 's/^([^:]+_autogen(\/timestamp)?|[^:]+\.gch): .*$/\1/p' | sort -u)
  ninja -C "$build_dir" "${needed[@]}" >/dev/null
fi
commands="$build_dir/compile_each_file.txt"
cmake -DCOMPILE_COMMANDS="$build_dir/compile_commands.json" -DSOURCE_DIR="$root" -DOUTPUT="$commands" \
  -P cmake/compile_each_file.cmake
work="$(cd "$build_dir" && pwd)/compile_each_file"
rm -rf "$work"
mkdir -p "$work"

# The library headers the build precompiles, each with what naming it looks like in a source and the
# file of the header that declares it ("marker"), found by preprocessing an include of it alone.
markers="$work/markers.txt"
if [ -z "$exact" ]; then
  sample=$(grep -m1 'guest_screen_tests.dir' "$commands")
  mapfile -t headers < <(grep -hoE '<(Q[A-Za-z]+|nlohmann/json\.hpp|gtest/gtest\.h)>' \
    cmake/build_speed.cmake CMakeLists.txt tests/CMakeLists.txt tests/e2e/CMakeLists.txt | sort -u)
  for header in "${headers[@]}"; do
    name=${header#<}
    name=${name%>}
    case "$name" in
      QCoroTask) pattern='QCoro::Task\b' ;;
      QTest) pattern='\bQTest::' ;;
      nlohmann/json.hpp) pattern='\bnlohmann::' ;;
      gtest/gtest.h) pattern='\b(TEST|TEST_F|TEST_P|EXPECT_[A-Z_]+|ASSERT_[A-Z_]+)\(' ;;
      *) pattern="\\b$name\\b" ;;
    esac
    echo "#include $header" >"$work/probe.cpp"
    probe=$(echo "$sample" | sed -E "s# -include [^ ]*cmake_pch\.hxx##; s# -fsyntax-only# -E -M -MF $work/probe.d -o /dev/null#; s# -c [^ ]+\$# -c $work/probe.cpp#")
    bash -c "$probe"
    deps=$(sed 's/\\$//' "$work/probe.d" | tr ' ' '\n' | grep -v '^$')
    # Qt's class-named headers forward to the header that declares the class: that one counts.
    # No early-ending reader on a pipe: the writer would die of SIGPIPE, and pipefail with it.
    marker=$(grep -m1 -E "/${name}\$" <<<"$deps")
    inner=$(sed -nE '/^#include "([^"/]+)"$/{s//\1/p;q}' "$marker")
    if [ -n "$inner" ]; then
      marker=$(grep -m1 -E "/${inner}\$" <<<"$deps")
    fi
    printf '%s\t%s\t%s\n' "$name" "$pattern" "$marker" >>"$markers"
  done
fi

count=$(wc -l <"$commands")
echo "Checking $count files each on its own ($(nproc) at a time)"
export work markers exact
# One shell per file: its compile, then (unless exact) its uses of precompiled headers against what
# it includes. A failing file leaves its messages in a log named after it.
tr '\n' '\0' <"$commands" | xargs -0 -P"$(nproc)" -n 1 bash -c '
  line="$1"
  source=$(echo "$line" | sed -nE "s/.* -c ([^ ]+)$/\1/p")
  log="$work/$(echo "$source" | tr "/" "_").log"
  if ! bash -c "$line" >"$log" 2>&1; then
    echo "$source" >>"$work/failed.txt"
    exit 0
  fi
  if [ -z "$exact" ]; then
    depfile="$log.d"
    deps=$(echo "$line" | sed -E "s# -include [^ ]*cmake_pch\.hxx##; s# -fsyntax-only# -E -M -MF $depfile -o /dev/null#")
    bash -c "$deps" >>"$log" 2>&1
    own="${source%.cpp}.h"
    text=$(cat "$source" $( [ -f "$own" ] && echo "$own") | sed "s://.*$::")
    while IFS=$(printf "\t") read -r name pattern marker; do
      # A class declared ahead ("class QWidget;") is used by pointer only: no include needed.
      if echo "$text" | grep -qE "$pattern" && ! echo "$text" | grep -qE "^class $name;" &&
        ! grep -qF "$marker" "$depfile"; then
        echo "uses what <$name> declares but does not include it" >>"$log"
        echo "$source" >>"$work/failed.txt"
      fi
    done <"$markers"
    rm -f "$depfile"
  fi
  [ -s "$log" ] || rm -f "$log"' _
if [ -s "$work/failed.txt" ]; then
  echo "These files do not compile on their own or lean on an include they do not make:"
  sort -u "$work/failed.txt" | while read -r source; do
    echo "  $source"
    grep -m 5 -E 'error|does not include' "$work/$(echo "$source" | tr "/" "_").log" | sed 's/^/      /' || true
  done
  exit 1
fi
echo "All $count files compile on their own and include what they use ($(($(date +%s) - started)) s)"
