#!/usr/bin/env bash
# A reader that closes the pipe early: tickplan ends by SIGPIPE, as other
# Unix tools do; with SIGPIPE ignored it reports the write error and exits
# with 255. The set prints far more than a pipe holds, so the program is
# still writing when the reader goes.
set -u
program=$1
set_file=$(dirname "$0")/big.tp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ok=1

# Runs the program into `head -c 100` with SIGPIPE set as asked ("default"
# or "ignore") and checks its status, its standard error and what the
# reader got.
check() {
  local disposition=$1 expected_status=$2 expected_err=$3
  env --"$disposition"-signal=PIPE "$program" -r "$set_file" 2> "$work/err" | head -c 100 > "$work/head"
  local status=${PIPESTATUS[0]}
  if [ "$status" != "$expected_status" ]; then
    echo "SIGPIPE $disposition: status $status, expected $expected_status"
    ok=0
  fi
  if ! cmp -s "$work/err" <(printf '%b' "$expected_err"); then
    echo "SIGPIPE $disposition: standard error differs:"
    cat "$work/err"
    ok=0
  fi
  if ! cmp -s "$work/head" <("$program" -r "$set_file" 2>"$work/reference.err" | head -c 100); then
    echo "SIGPIPE $disposition: the reader did not get the report's first 100 bytes"
    ok=0
  fi
}

check default $((128 + 13)) ""
check ignore 255 'Write error on standard output\n'
[ $ok = 1 ]
