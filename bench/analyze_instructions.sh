#!/usr/bin/env bash
# Instructions of one tickplan-analyze run (callgrind, Release build) on the
# two 24-task sets and on 24 tasks with co-prime periods near 32767, text
# and JSON, margins and both laxity verdicts included; then the wall time
# and peak memory of the text run.
#
#   bench/analyze_instructions.sh
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --preset release >"$work/build.log"
cmake --build --preset release --target tickplan-analyze >>"$work/build.log"
program=build/release/tickplan-analyze

# Instructions of one callgrind run of the program with these arguments;
# its profile and its output go into the temporary folder.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$program" "$@" 2>&1 >"$work/out" |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

printf '%-24s %14s %14s %10s %10s\n' set "instr (text)" "instr (json)" seconds "peak KB"
for set in bench/no-miss-24.tp bench/overloaded-24.tp bench/coprime-24.tp; do
  text=$(instructions "$set")
  json=$(instructions --json "$set")
  usage=$( { /usr/bin/time -f '%e %M' "$program" "$set" >"$work/out"; } 2>&1)
  printf '%-24s %14s %14s %10s %10s\n' "$(basename "$set")" "$text" "$json" $usage
done
