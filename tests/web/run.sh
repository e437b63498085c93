#!/usr/bin/env bash
# Builds the browser page with Emscripten in a tree of its own and runs its
# tests in headless Chromium. Skipped (status 77) when a tool is missing,
# unless TICKPLAN_REQUIRE_BROWSER is set (as .ci/run does).
# Usage: run.sh SOURCE_DIR PROGRAM_DIR WORK_DIR [--update-docs]
set -u
src=$1 programs=$2 work=$3
shift 3

missing=""
for tool in "${TICKPLAN_CHROMIUM:-chromium}" em++ node npm; do
  [ -n "$(command -v "$tool")" ] || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  if [ -n "${TICKPLAN_REQUIRE_BROWSER:-}" ]; then
    echo "missing:$missing, and TICKPLAN_REQUIRE_BROWSER is set"
    exit 1
  fi
  echo "skipped: missing$missing"
  exit 77
fi

# Debian's emscripten finds its optimiser's modules there when node is not
# Debian's own.
export NODE_PATH=/usr/share/nodejs
mkdir -p "$work"
if [ ! -f "$work/page/build.ninja" ]; then
  cmake -S "$src" -B "$work/page" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 1; }
fi
cmake --build "$work/page" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

# The test's own packages, installed again only when the lock file changes.
modules="$work/modules"
if ! cmp -s "$src/tests/web/package-lock.json" "$modules/package-lock.json"; then
  rm -rf "$modules"
  mkdir -p "$modules"
  cp "$src/tests/web/package.json" "$src/tests/web/package-lock.json" "$modules/"
  (cd "$modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error) || exit 1
fi
NODE_PATH="$modules/node_modules" exec node "$src/tests/web/page_test.js" "$work/page/index.html" "$programs" "$src" "$@"
