#!/usr/bin/env bash
# Loads every bash completion and completes typed command lines in a folder
# of known files, comparing the offered words with the expected ones.
# Usage: completion_test.sh COMPLETIONS_DIR
set -u
export LC_ALL=C
dir=$(cd "$1" && pwd)
for file in "$dir"/*; do
  # shellcheck source=/dev/null
  source "$file" || { echo "cannot load $file"; exit 1; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tickplan-completion.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch a.tp 'b c.tp' notes.txt
mkdir sets

status=0
# Completes LINE as typed (a trailing blank starts a new, empty word; bash
# splits "--out=x" at the = the same way as "--out = x") and compares the
# sorted offers, joined by |, with WANT.
check() {
  local line=$1 want=$2 func got
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line COMP_POINT=${#line}
  func=$(complete -p "${COMP_WORDS[0]}" 2>"$scratch/complete.err" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  if [ -z "$func" ]; then
    echo "no completion for ${COMP_WORDS[0]}"
    status=1
    return
  fi
  COMPREPLY=()
  "$func" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
  got=$( ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort -u | paste -sd '|')
  if [ "$got" != "$want" ]; then
    printf '[%s]: offered "%s", expected "%s"\n' "$line" "$got" "$want"
    status=1
  fi
}

check 'tickplan -' '-e|-l|-m|-r'
check 'tickplan -e ' 'a.tp|b c.tp|sets'
check 'tickplan -e n' 'notes.txt'
check 'tickplan -e a.tp ' ''

check 'tickplan-trace ' '--help|--version|-e|-l|-m|-r'
check 'tickplan-trace -m s' 'sets'
check 'tickplan-trace -m a.tp --f' '--format|--from'
check 'tickplan-trace -m a.tp --format ' 'csv|json|svg|text'
check 'tickplan-trace -m a.tp --format = j' 'json'
check 'tickplan-trace -m a.tp --width ' ''
check 'tickplan-trace -m a.tp -o n' 'notes.txt'
check 'tickplan-trace -m a.tp --to 9 -' '--format|--from|--help|--non-preemptive|--output|--policy|--to|--version|--width|-o'
check 'tickplan-trace m.toml --policy ' 'dm|edf|fp|llf|muf|rm'

check 'tickplan-analyze ' 'a.tp|b c.tp|sets'
check 'tickplan-analyze a.tp --' '--format|--help|--json|--non-preemptive|--output|--version'
check 'tickplan-analyze a.tp --format ' 'json|text'

check 'tickplan-gen --u' '--uniform'
check 'tickplan-gen --i' '--index'
check 'tickplan-gen -n 8 --l' '--log-uniform'
check 'tickplan-gen -n ' ''
check 'tickplan-gen -n 8 -u 0.5 --out ' 'sets'
check 'tickplan-gen --out = s' 'sets'

check 'tickplan-sweep m' 'merge'
check 'tickplan-sweep merge ' 'sets'
check 'tickplan-sweep merge sets ' 'sets'
check 'tickplan-sweep merge --o' '--out'
check 'tickplan-sweep merge --out ' 'sets'
check 'tickplan-sweep -n 8 m' ''
check 'tickplan-sweep -n 8 --s' '--seed|--sets|--shard|--step'
check 'tickplan-sweep -n 8 --h' '--help|--high|--hyperperiod'
check 'tickplan-sweep --threads ' ''
check 'tickplan-sweep -n 8 --out ' 'sets'

exit $status
