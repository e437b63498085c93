#!/usr/bin/env bash
# Measures tickplan-sweep: sets per second per core at n = 8 and n = 24,
# the speed-up from one thread to every core on the same sweep, and the
# 20-point, 1,000-set sweep at n = 8 with all eight tests.
#
#   bench/sweep_speed.sh [SETS_PER_POINT]     (default 100; 20 points each)
#
# Builds the release preset first. Figures are only worth recording on an
# otherwise idle machine.
set -euo pipefail
cd "$(dirname "$0")/.."
sets=${1:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --preset release >>"$work/log"
cmake --build --preset release --target tickplan-sweep >>"$work/log"
sweep=build/release/tickplan-sweep
cores=$(nproc)

# Seconds that one run of the sweep takes.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$sweep" "$@" --out "$work/out" >>"$work/log"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

points=20
total=$((points * sets))
echo "$cores cores; $points points x $sets sets = $total sets per run"
printf '%-4s %8s %12s %12s %16s %9s\n' n threads seconds sets/s "sets/s per core" speed-up
for n in 8 24; do
  options=(-n "$n" --from 0.05 --to 1.0 --step 0.05 --sets "$sets" --seed 1)
  one=$(seconds "${options[@]}" --threads 1)
  all=$(seconds "${options[@]}" --threads "$cores")
  awk -v n="$n" -v c="$cores" -v t="$total" -v one="$one" -v all="$all" 'BEGIN {
    printf "%-4s %8d %12.2f %12.1f %16.1f %9.2f\n", n, 1, one, t / one, t / one, 1
    printf "%-4s %8d %12.2f %12.1f %16.1f %9.2f\n", n, c, all, t / all, t / all / c, one / all
  }'
done
full=$(seconds -n 8 --from 0.05 --to 1.0 --step 0.05 --sets 1000 --seed 1)
printf 'the 20-point, 1,000-set sweep at n = 8 on every core: %.1f s\n' "$full"
