#!/usr/bin/env bash
# Spreads a small sweep over four shards with GNU parallel, merges them and
# compares the result with the same sweep run whole, byte for byte.
# Exits 77 (skipped) when GNU parallel is not installed.
set -euo pipefail
sweep=$(realpath "$1")
if [ -z "$(command -v parallel)" ]; then
  echo "GNU parallel not found (Debian package parallel): skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
options=(-n 4 --from 0.4 --to 1.2 --step 0.2 --sets 30 --seed 11)

"$sweep" "${options[@]}" --threads 3 --out whole
parallel --will-cite --halt now,fail=1 -j 4 \
  "$sweep" "${options[@]}" --threads 2 --shard {}/4 --out shard-{} ::: 0 1 2 3
"$sweep" merge --out merged shard-*

for name in per-set.csv acceptance.csv acceptance.svg; do
  cmp "whole/$name" "merged/$name"
done
echo "four shards through GNU parallel merge to the whole sweep"
