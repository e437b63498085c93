#!/usr/bin/env bash
# The format that tickplan-convert writes under -o: the file's ending
# chooses it unless --to says it, and a --to that the ending contradicts is
# refused with no file written; every file written is read back.
set -u
convert=$1 examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
cp "$examples/example.tp" set.tp
failures=0

# options | output file | status | first byte of the file written
cases=(
  "|m.json|0|{"
  "|m.toml|0|n"
  "|m.txt|0|n"
  "--to json|m.json|0|{"
  "--to json|m.txt|0|{"
  "--to toml|m.toml|0|n"
  "--to toml|m.json|1|"
  "--to json|m.toml|1|"
)
for row in "${cases[@]}"; do
  IFS='|' read -r options file status first <<< "$row"
  rm -f "$file"
  # shellcheck disable=SC2086
  "$convert" set.tp $options -o "$file" > out.txt 2> err.txt
  got=$?
  what="tickplan-convert set.tp $options -o $file"
  if [ "$got" != "$status" ]; then
    echo "FAIL: $what: status $got, not $status: $(cat err.txt)"; failures=$((failures + 1)); continue
  fi
  if [ "$status" != 0 ]; then
    [ ! -e "$file" ] || { echo "FAIL: $what: refused, yet wrote $file"; failures=$((failures + 1)); }
    grep -q "^tickplan-convert: --to .*ends in" err.txt || { echo "FAIL: $what: said $(cat err.txt)"; failures=$((failures + 1)); }
    continue
  fi
  [ "$(head -c 1 "$file")" = "$first" ] || { echo "FAIL: $what: begins $(head -c 20 "$file")"; failures=$((failures + 1)); }
  case $file in
    *.json|*.toml)
      "$convert" "$file" > back.txt 2> err.txt || { echo "FAIL: $what: its file is refused: $(cat err.txt)"; failures=$((failures + 1)); } ;;
  esac
done
[ "$failures" -eq 0 ] && echo "all ${#cases[@]} cases pass"
exit $((failures > 0))
