#!/usr/bin/env bash
# Rebuilds the seed corpora of the fuzz targets from the example sets and
# the test fixtures: each file as it is for the reader; for tickplan-analyze
# each file behind an option byte for the text and for --json; for
# tickplan-trace each file as SVG, the examples in every format; for whole runs
# each file under every policy behind its option byte (see fuzz_input.h),
# the MUF sets with answers, and a few runs whose output fails part way or
# whose command line is faulty. Files are named by their SHA-1, as
# libFuzzer names them, so copies fall together.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=$root/tests/fuzz/corpus
cd "$root"

rm -rf "$corpus/reader" "$corpus/run" "$corpus/analyze" "$corpus/trace"
mkdir -p "$corpus/reader" "$corpus/run" "$corpus/analyze" "$corpus/trace"

# Stores standard input in the directory under its SHA-1.
put() {
  local tmp name
  tmp=$(mktemp)
  cat > "$tmp"
  name=$(sha1sum < "$tmp" | cut -d" " -f1)
  mv "$tmp" "$1/$name"
  chmod 644 "$1/$name"
}

# Writes one byte given as a number.
byte() { printf "\\$(printf %03o "$1")"; }

# A run input: option byte, the file, then the trailing bytes given.
run_input() {
  local options=$1 file=$2
  shift 2
  { byte "$options"; cat "$file"; for b in "$@"; do byte "$b"; done; } | put "$corpus/run"
}

mapfile -t sources < <(ls examples/*.tp tests/e2e/cases/*/*.tp tests/unit/fixtures/reader/*.tp)
for file in "${sources[@]}"; do
  put "$corpus/reader" < "$file"
  for options in 0 1; do { byte $options; cat "$file"; } | put "$corpus/analyze"; done
  for policy in 0 1 2 3; do run_input "$policy" "$file"; done
done

ANSWERS=0x20 LIMIT=0x40 SCALE=0x80 MUF=3 MALFORMED=0x18
# MUF questions: y, an empty line, then y and n (the count is in bits 6-7).
for file in examples/muf_question.tp tests/e2e/cases/muf_*/*.tp; do
  run_input $((MUF | ANSWERS)) "$file" 0x40
  run_input $((MUF | ANSWERS)) "$file" 0x41
  run_input $((MUF | ANSWERS)) "$file" $((0x80 | 0x08))
done
# Standard output that fails after 100 bytes, 512 bytes and 1024 bytes.
for file in examples/*.tp; do
  run_input $((LIMIT | 0)) "$file" 25
  run_input $((LIMIT | SCALE | 1)) "$file" 2
  run_input $((LIMIT | MUF | ANSWERS)) "$file" 0 0x41
  run_input $((LIMIT | SCALE | 2)) "$file" 4
done
# Every faulty command line, and the long option with extra words.
for which in 0 1 2 3 4 5 6 7; do
  run_input $((MALFORMED | (which & 3) | (which & 4))) examples/example.tp
done
run_input 0x10 examples/example.tp

# tickplan-trace: every policy and output for the examples, a window, and
# an output that fails after 1024 bytes; SVG under one policy for the rest.
for file in examples/*.tp; do
  for options in 0 1 2 3 4 5 6 7 8 9 10 11; do { byte $options; cat "$file"; } | put "$corpus/trace"; done
  { byte 12; cat "$file"; byte 3; byte 0; } | put "$corpus/trace"
  { byte $((0x40 | 4)); cat "$file"; byte 16; } | put "$corpus/trace"
done
for file in "${sources[@]}"; do { byte 1; cat "$file"; } | put "$corpus/trace"; done

# tickplan-analyze with an output that fails after 256 bytes.
for file in examples/*.tp; do { byte 0x41; cat "$file"; byte 16; } | put "$corpus/analyze"; done

for target in reader run analyze trace; do echo "$target: $(ls "$corpus/$target" | wc -l) inputs"; done
