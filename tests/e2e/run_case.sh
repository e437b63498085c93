#!/usr/bin/env bash
# Runs the program once for a case folder and compares what it writes with
# the folder's expected files, byte for byte.
#
# A case folder holds:
#   args             the arguments, one per line (paths relative to the folder)
#   stdin            optional: what standard input gives
#   expected.out     standard output
#   expected.err     standard error
#   expected.status  the exit status as a shell sees it
set -u
program=$1
case_dir=$2
cd "$case_dir" || exit 2

args=()
if [ -s args ]; then mapfile -t args < args; fi
input=/dev/null
[ -f stdin ] && input=stdin

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" "${args[@]}" < "$input" > "$work/out" 2> "$work/err"
echo $? > "$work/status"

ok=1
for part in out err status; do
  if ! cmp -s "expected.$part" "$work/$part"; then
    ok=0
    echo "--- $part differs (expected, then actual):"
    diff <(od -c "expected.$part") <(od -c "$work/$part") | head -40
  fi
done
[ $ok = 1 ]
