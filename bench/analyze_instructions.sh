#!/usr/bin/env bash
# Instructions of one tickplan-analyze run (callgrind, Release build) on the
# two 24-task sets and on 24 tasks with co-prime periods near 32767, text
# and JSON, margins and both laxity verdicts included; then the wall time
# and peak memory of the text run.
#
#   bench/analyze_instructions.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target tickplan-analyze >/dev/null
program=build/release/tickplan-analyze

# Instructions of one callgrind run of the program with these arguments.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

printf '%-24s %14s %14s %10s %10s\n' set "instr (text)" "instr (json)" seconds "peak KB"
for set in bench/no-miss-24.tp bench/overloaded-24.tp bench/coprime-24.tp; do
  text=$(instructions "$set")
  json=$(instructions --json "$set")
  usage=$( { /usr/bin/time -f '%e %M' "$program" "$set" >/dev/null; } 2>&1)
  printf '%-24s %14s %14s %10s %10s\n' "$(basename "$set")" "$text" "$json" $usage
done
