#!/usr/bin/env bash
# The README's first command on a machine without GoogleTest or Google
# Benchmark: in a copy of the source tree, it builds the programs with the
# preset it names (the programs alone: no Python module, no benchmark) and
# runs the example, which must print what the given build's tickplan
# prints. The command is read from the README itself; its leading
# scripts/deps is left out (it would install packages) and only checked to
# be there.
# Usage: readme_command_test.sh SOURCE_DIR REFERENCE_TICKPLAN
set -euo pipefail
src=$(cd "$1" && pwd)
reference=$2

fail() {
  echo "README command test: $*" >&2
  exit 1
}

command=$(awk '/^```sh$/{block++; next} /^```/{next} block == 1 {print; exit}' "$src/README.md")
[ -n "$command" ] || fail "no first command in the README"
case $command in
  "scripts/deps && "*) command=${command#scripts/deps && } ;;
  *) fail "the README's first command does not start with scripts/deps: $command" ;;
esac
case $command in
  "cmake --workflow --preset programs && build/programs/tickplan "*) ;;
  *) fail "the README's first command is not the programs preset then its tickplan: $command" ;;
esac

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tickplan-readme.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/src"
tar -C "$src" --exclude=./build --exclude=./.git --exclude=node_modules -cf - . |
  tar -C "$scratch/src" -xf -

# This machine without the test libraries: CMake takes the toolchain file
# from the environment at the first configure, and it makes GoogleTest and
# Google Benchmark unfindable, as on a machine that lacks them.
cat >"$scratch/no-test-libraries.cmake" <<'CMAKE'
set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON CACHE BOOL "")
set(CMAKE_DISABLE_FIND_PACKAGE_GMock ON CACHE BOOL "")
set(CMAKE_DISABLE_FIND_PACKAGE_benchmark ON CACHE BOOL "")
CMAKE
code=0
(cd "$scratch/src" && CMAKE_TOOLCHAIN_FILE="$scratch/no-test-libraries.cmake" \
  timeout 1200 bash -c "$command") >"$scratch/out" 2>"$scratch/err" || code=$?
if [ $code != 0 ]; then
  tail -n 40 "$scratch/err" >&2
  fail "the README's first command exits with $code"
fi
grep -q "CMAKE_DISABLE_FIND_PACKAGE_GTest:BOOL=ON" "$scratch/src/build/programs/CMakeCache.txt" ||
  fail "the build did not take the toolchain file that hides GoogleTest"
if grep -qE '^(GTest_DIR|benchmark_DIR):PATH=/' "$scratch/src/build/programs/CMakeCache.txt"; then
  fail "the build found a test library after all"
fi
# The programs alone: no Python module, no benchmark.
others=$(find "$scratch/src/build/programs" -type f \( -name '_core*.so' -o -name core_benchmark -o -name sweep_decide \) -printf '%P ')
[ -z "$others" ] || fail "the programs preset built more than the programs: $others"

# The example's report ends the output, after the build's own lines.
example=${command##* }
(cd "$scratch/src" && "$reference" -r "$example") >"$scratch/reference.out" ||
  fail "the reference tickplan fails on $example"
lines=$(wc -l <"$scratch/reference.out")
tail -n "$lines" "$scratch/out" | cmp -s - "$scratch/reference.out" ||
  { tail -n "$lines" "$scratch/out" | diff -u "$scratch/reference.out" - >&2
    fail "the example prints otherwise than the reference tickplan"; }
echo "README command test: the programs preset built without test libraries and ran $example"
