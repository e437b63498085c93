#!/usr/bin/env bash
# Runs the program once for a case folder and compares what it writes with
# the folder's expected files, byte for byte.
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

ok=1
for part in "${parts[@]}"; do
  if ! cmp -s "expected.$part" "$work/$part"; then
    ok=0
    echo "--- $part differs (expected, then actual):"
    diff <(od -c "expected.$part") <(od -c "$work/$part") | head -40
  fi
done
[ $ok = 1 ]
