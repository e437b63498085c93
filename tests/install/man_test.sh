#!/usr/bin/env bash
# Formats each manual page given with groff and man and fails on any
# warning; checks that the page is titled after its file and has the
# sections a reader looks for, in the usual order.
# Usage: man_test.sh PAGE...
set -u
if [ -z "$(command -v groff)" ]; then
  echo "groff not found: the manual pages are not checked (apt-get install groff)"
  exit 77
fi

# The formatted pages land here: only the warnings are looked at.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tickplan-man.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
complain() { printf '%s: %s\n' "$name" "$1"; status=1; }

for page in "$@"; do
  name=$(basename "$page")
  if [ ! -f "$page" ]; then
    complain "missing"
    continue
  fi

  warnings=$(groff -man -Tutf8 -ww "$page" 2>&1 >"$scratch/groff.out")
  [ -z "$warnings" ] || complain "groff warns:"$'\n'"$warnings"
  if [ -n "$(command -v man)" ]; then
    warnings=$(MANWIDTH=80 man -l "$page" 2>&1 >"$scratch/man.out")
    [ -z "$warnings" ] || complain "man -l warns:"$'\n'"$warnings"
  fi

  # .TH TICKPLAN\-TRACE 1 ... for tickplan-trace.1
  section=${name##*.}
  title=$(tr '[:lower:]' '[:upper:]' <<<"${name%.*}" | sed 's/-/\\-/g')
  read -r th th_title th_section _ < <(grep -m1 '^\.TH' "$page")
  [ "$th_title $th_section" = "$title $section" ] ||
    complain "titled '$th_title $th_section', expected '$title $section'"

  if [ "$section" = 1 ]; then
    required=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO")
  else
    required=(NAME SYNOPSIS DESCRIPTION FILES EXAMPLES "SEE ALSO")
  fi
  present=()
  while IFS= read -r heading; do
    for want in "${required[@]}"; do
      [ "$heading" = "$want" ] && present+=("$heading")
    done
  done < <(sed -n 's/^\.SH  *"\{0,1\}\([^"]*\)"\{0,1\} *$/\1/p' "$page")
  [ "${present[*]}" = "${required[*]}" ] ||
    complain "sections '${present[*]}', expected '${required[*]}'"
done
exit $status
