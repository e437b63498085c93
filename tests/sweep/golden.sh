#!/usr/bin/env bash
# Runs one small sweep and compares its three files with the golden ones,
# byte for byte: the seeds, the verdicts and the picture stay as they were,
# so results written before can still be remade set by set.
# With UPDATE=1 it rewrites the golden files instead, for review.
set -euo pipefail
sweep=$(realpath "$1")
golden=$(dirname "$(realpath "$0")")/golden
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$sweep" -n 4 --from 0.6 --to 1.2 --step 0.3 --sets 4 --seed 2024 --periods 5:60 --threads 2 --out "$work"
status=0
for name in per-set.csv acceptance.csv weighted.csv acceptance.svg; do
  if [ "${UPDATE:-}" = 1 ]; then
    mkdir -p "$golden"
    cp "$work/$name" "$golden/$name"
  elif ! diff -u "$golden/$name" "$work/$name"; then
    status=1
  fi
done
exit $status
