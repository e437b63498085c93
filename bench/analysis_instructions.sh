#!/usr/bin/env bash
# Instructions per set of the sweep's analysis tests, in-process
# (`analyze(set, analysis_depth::tests)`, the sweep's own call), on a fixed
# batch: 100 sets at n = 8 and 100 at n = 24, five at each utilisation from
# 0.05 to 1.00, made by tickplan-gen from fixed seeds. Callgrind counts only
# inside the calls (--toggle-collect), so the reading and the printing are
# left out; the answers of every set are printed into a file, so that two
# builds can be compared (`cmp`).
#
#   bench/analysis_instructions.sh [BUILD_DIR] [ANSWERS_FILE]
#
# BUILD_DIR defaults to build/release (built first with the release preset).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -z $build ]]; then
  cmake --preset release >"$work/build.log"
  cmake --build --preset release --target analysis_calls tickplan-gen >>"$work/build.log"
  build=build/release
fi

for n in 8 24; do
  for p in $(seq 1 20); do
    u=$(awk -v p="$p" 'BEGIN { printf "%.2f", p * 0.05 }')
    "$build/tickplan-gen" -n "$n" -u "$u" --count 5 --seed $((n * 1000 + p)) \
      --out "$work/n$n/u$u" >"$work/gen.log"
  done
  ls -d "$work/n$n"/*/*.tp >"$work/list$n"
  count=$(wc -l <"$work/list$n")
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    '--toggle-collect=*analyze_each*' "$build/bench/analysis_calls" \
    $(cat "$work/list$n") >"$work/answers$n" 2>"$work/callgrind.log"
  total=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind.log")
  start=$(date +%s.%N)
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    "$build/bench/analysis_calls" $(cat "$work/list$n") >"$work/timed$n"
  done
  end=$(date +%s.%N)
  awk -v n="$n" -v t="$total" -v k="$count" -v a="$start" -v b="$end" \
    'BEGIN { printf "n = %-3s %4d sets: %10.0f instructions a set inside analyze (whole program, 10 runs: %.1f ms each)\n", n, k, t / k, (b - a) * 100 }'
done
if [[ -n ${2:-} ]]; then
  sed "s|$work/||" "$work/answers8" "$work/answers24" >"$2"
fi
