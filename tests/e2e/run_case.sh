#!/usr/bin/env bash
# Runs the program once for a case folder and compares what it writes with
# the folder's expected files, byte for byte. A difference shows first as
# `diff -u`, then byte by byte.
#
# With UPDATE=1 in the environment it rewrites the case's expected files
# from the program instead, for review (git diff) before commit.
#
# A case folder holds:
#   args             the arguments, one per line (paths relative to the folder)
#   stdin            optional: what standard input gives
#   expected.out     standard output
#   stdout_device    optional: a device that takes standard output instead
#                    (such as /dev/full); expected.out is then not compared
#   expected.err     standard error
#   expected.status  the exit status as a shell sees it
set -u
program=$(realpath "$1")
case_dir=$2
cd "$case_dir" || exit 2

args=()
if [ -s args ]; then mapfile -t args < args; fi
input=/dev/null
[ -f stdin ] && input=stdin

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
parts=(out err status)
output=$work/out
if [ -f stdout_device ]; then
  output=$(cat stdout_device)
  parts=(err status)
fi
"$program" "${args[@]}" < "$input" > "$output" 2> "$work/err"
echo $? > "$work/status"

if [ "${UPDATE:-}" = 1 ]; then
  for part in "${parts[@]}"; do cp "$work/$part" "expected.$part"; done
  echo "rewrote the expected files of $(basename "$case_dir")"
  exit 0
fi

ok=1
for part in "${parts[@]}"; do
  if ! cmp -s "expected.$part" "$work/$part"; then
    ok=0
    echo "--- $part differs:"
    diff -u --label "expected.$part" --label "actual.$part" "expected.$part" "$work/$part" | head -60
    echo "--- byte by byte (expected, then actual):"
    diff <(od -c "expected.$part") <(od -c "$work/$part") | head -40
  fi
done
[ $ok = 1 ]
