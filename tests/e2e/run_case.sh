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
#                    (such as /dev/full); expected.out is then not compared.
#                    The runner writes to a node of the same kind that it
#                    makes inside its temporary directory, never to the
#                    system's device; where mknod is refused (not root) the
#                    case is skipped (exit 77), unless TICKPLAN_REQUIRE_DEVICES=1
#                    (as .ci/run sets) makes that a failure.
#   expected.err     standard error
#   expected.status  the exit status as a shell sees it
set -u
program=$(realpath "$1")
case_dir=$2
cd "$case_dir" || exit 2

args=()
if [ -s args ]; then mapfile -t args < args; fi
# An empty stdin is read from an empty file of the work directory.
input=
[ -f stdin ] && input=stdin

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "$input" ] || { input=$work/empty-stdin; : > "$input"; }

# Makes $work/device a character or block node with the major and minor
# numbers of the device named in $1; returns non-zero (with a message) where
# the device is unknown or mknod is refused.
make_device_like() {
  local kind hex_major hex_minor
  case $(stat -L -c '%F' "$1" 2>&1) in
    'character special file') kind=c ;;
    'block special file') kind=b ;;
    *) echo "stdout_device names $1, which is no device here"; return 1 ;;
  esac
  read -r hex_major hex_minor < <(stat -L -c '%t %T' "$1")
  mknod "$work/device" "$kind" $((16#$hex_major)) $((16#$hex_minor)) 2> "$work/mknod.err" || {
    echo "cannot make a node like $1 in the work directory: $(cat "$work/mknod.err")"
    return 1
  }
}

parts=(out err status)
output=$work/out
if [ -f stdout_device ]; then
  if ! make_device_like "$(cat stdout_device)"; then
    [ "${TICKPLAN_REQUIRE_DEVICES:-0}" = 1 ] && { echo "and TICKPLAN_REQUIRE_DEVICES=1 requires it"; exit 1; }
    echo "skipped: the case needs a device node"
    exit 77
  fi
  output=$work/device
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
