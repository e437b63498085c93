#!/usr/bin/env bash
# A companion's manual page and bash completion offer exactly the long
# options that the program's --help lists: every option of the help is on
# the page and in the completion, and the completion offers no other.
# Usage: options_test.sh PROGRAM PAGE COMPLETION
set -u
program=$1 page=$2 completion=$3
name=$(basename "$program")
status=0
for file in "$page" "$completion"; do
  [ -f "$file" ] || { echo "$name has no $(basename "$(dirname "$file")") file $file"; status=1; }
done
[ $status = 0 ] || exit 1

long_options() { grep -oE -- '--[a-z][a-z0-9-]*' | sort -u; }
help=$("$program" --help 2>&1) || { echo "$name --help failed:"; echo "$help"; exit 1; }
help_options=$(long_options <<<"$help")
page_options=$(sed 's/\\-/-/g' "$page" | long_options)
completion_options=$(grep -v '^ *#' "$completion" | long_options)

for option in $help_options; do
  grep -qx -- "$option" <<<"$page_options" || { echo "$name: $option is not on the manual page"; status=1; }
  grep -qx -- "$option" <<<"$completion_options" || { echo "$name: $option is not in the completion"; status=1; }
done
for option in $completion_options; do
  grep -qx -- "$option" <<<"$help_options" || { echo "$name: the completion offers $option, which --help does not list"; status=1; }
done
exit $status
