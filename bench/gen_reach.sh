#!/usr/bin/env bash
# Redraws that tickplan-gen needs at each point of the default sweep, for a
# few period ranges: one line per (periods, n) with the redraws per set at
# every point, "refused" where the point is out of reach, and the greatest
# distance of a set's exact utilisation from its point.
#   bench/gen_reach.sh build/dev/tickplan-gen [SETS] [PERIODS...]
set -euo pipefail
gen=$(realpath "$1")
sets=${2:-1000}
shift $(($# >= 2 ? 2 : 1))
ranges=("$@")
[ ${#ranges[@]} -gt 0 ] || ranges=(10:1000 100:10000 200:20000 300:30000 1000:10000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
points=$(seq 0.05 0.05 1.2)
for periods in "${ranges[@]}"; do
  for n in 8 24; do
    line="periods $periods n $n:"
    worst=0
    for u in $points; do
      if "$gen" -n "$n" -u "$u" --periods "$periods" --count "$sets" --out "$work/sets" --verbose 2>"$work/err"; then
        redrawn=$(awk '/ sets, / { print $4 }' "$work/err")
        worst=$(awk -v u="$u" -v w="$worst" '/: set / { d = $5 - u; if (d < 0) d = -d; if (d > w) w = d } END { print w }' FS='[ ,]+' "$work/err")
        line+=" $(awk -v r="$redrawn" -v s="$sets" 'BEGIN { printf "%.2f", r / s }')"
      else
        line+=" refused"
      fi
    done
    echo "$line (max distance $worst)"
  done
done
