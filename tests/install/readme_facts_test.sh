#!/usr/bin/env bash
# The manual page of tickplan tells the same facts as the README: every
# message of the README's error section, every option of its command-line
# table, every exit status of its exit-status table and every example of
# its table of examples is on the page.
# Usage: readme_facts_test.sh README PAGE
set -u
readme=$1 page=$2
if [ -z "$(command -v groff)" ]; then
  echo "groff not found: the manual page is not checked (apt-get install groff)"
  exit 77
fi

# The page as plain text, with lines long enough that no message breaks.
# groff's warnings are man_test.sh's business: here they go to a scratch file.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tickplan-readme-facts.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
text=$(groff -man -Tascii -rLL=250n -rHY=0 -P-cbu "$page" 2>"$scratch/groff.err" | tr -s ' ')
# A README section: its heading, at any level, down to the next heading of
# the same or a higher level (its subsections belong to it).
readme_section() {
  awk -v h="$1" '/^#+ /{ level = index($0, " ") - 1
                         if (on && level <= on) on = 0
                         if (substr($0, level + 2) == h) on = level }
                 on' "$readme"
}
page_section() { awk -v h="$1" '/^[A-Z][A-Z ]*$/{on=($0==h)} on' <<<"$text"; }

status=0
missing() { printf 'not on the page (%s): %s\n' "$1" "$2"; status=1; }

# Messages: the first cell of each table row, or the start of each list
# item. Placeholders (F, N, x, KEYWORD, "name") match any text.
messages=$(readme_section "Error messages" | grep -E '^(\| |- )`' | cut -d'|' -f2 |
           grep -o '`[^`]*`' | tr -d '`')
[ -n "$messages" ] || { echo "no messages found in the README"; exit 1; }
while IFS= read -r message; do
  pattern=$(sed -E -e 's/[][\.*^$()+?{}|]/\\&/g' \
                   -e 's/"name"/".+"/g' -e 's/\b([A-Z]|x|KEYWORD)\b/.+/g' <<<"$message")
  grep -qE -- "$pattern" <<<"$text" || missing "message" "$message"
done <<<"$messages"

options=$(readme_section "Command line" | grep -o '^| `-[a-z]`' | tr -d '|` ')
[ -n "$options" ] || { echo "no options found in the README"; exit 1; }
for option in $options; do
  page_section OPTIONS | grep -qE -- "^ *$option( |$)" || missing "option" "$option"
done

statuses=$(readme_section "Exit status" | grep -oE '^\| [0-9]+' | tr -d '| ')
[ -n "$statuses" ] || { echo "no exit statuses found in the README"; exit 1; }
for code in $statuses; do
  page_section "EXIT STATUS" | grep -qE "^ *$code( |$)" || missing "exit status" "$code"
done
examples=$(readme_section "The task-set file" | grep -oE '^\| `[^`]+\.tp`' | tr -d '|` ')
[ -n "$examples" ] || { echo "no examples found in the README"; exit 1; }
for example in $examples; do
  page_section FILES | grep -qF -- "$example" || missing "example" "$example"
done
exit $status
