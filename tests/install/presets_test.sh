#!/usr/bin/env bash
# Every configure preset configures, each into a scratch folder, without
# CMake's warning that a variable it sets is not used. A preset whose
# compiler or toolchain this machine lacks (clang for fuzz, Emscripten for
# web) is passed over with a word.
# Usage: presets_test.sh SOURCE_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tickplan-presets.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

presets=$(cd "$src" && cmake --list-presets=configure | sed -n 's/^ *"\([^"]*\)".*/\1/p')
[ -n "$presets" ] || { echo "presets test: cmake lists no configure preset" >&2; exit 1; }
status=0
for preset in $presets; do
  case $preset in
    fuzz) [ -n "$(command -v clang++)" ] || { echo "$preset: no clang++, not configured"; continue; } ;;
    web) [ -f /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake ] ||
           { echo "$preset: no Emscripten, not configured"; continue; } ;;
  esac
  if ! (cd "$src" && NODE_PATH=/usr/share/nodejs cmake --preset "$preset" -B "$scratch/$preset") \
      >"$scratch/$preset.log" 2>&1; then
    cat "$scratch/$preset.log" >&2
    echo "presets test: cmake --preset $preset fails" >&2
    status=1
  elif grep -q "Manually-specified variables were not used" "$scratch/$preset.log"; then
    grep -A6 "Manually-specified variables were not used" "$scratch/$preset.log" >&2
    echo "presets test: cmake --preset $preset sets a variable that the tree does not use" >&2
    status=1
  else
    echo "$preset: configured"
  fi
  rm -rf "${scratch:?}/$preset"
done
exit $status
