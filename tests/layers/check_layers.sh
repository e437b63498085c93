#!/usr/bin/env bash
# Fails when a module under src/ includes a module at its own level or above
# it: each module knows only those below it.
set -u
shopt -s nullglob
src=$1
declare -A level=(
  [numtext]=0 [taskset]=0 [skiplist]=1 [report]=1 [model]=1 [policies]=2 [engine]=2 [driver]=3 [cli]=4
  [analysis]=5 [gen]=5 [trace]=5 [convert]=5 [modelanalysis]=6 [analyze]=7 [sweep]=6
)
bad=0
for dir in "$src"/*/; do
  module=$(basename "$dir")
  if [ -z "${level[$module]:-}" ]; then
    echo "src/$module has no level in tests/layers/check_layers.sh"
    bad=1
    continue
  fi
  sources=("$dir"*.h "$dir"*.cc)
  [ ${#sources[@]} -gt 0 ] || continue
  while IFS=: read -r file included; do
    target=${included%%/*}
    [ "$target" = "$module" ] && continue
    if [ -z "${level[$target]:-}" ] || [ "${level[$target]}" -ge "${level[$module]}" ]; then
      echo "${file#"$src"/} includes $included: $target is not below $module"
      bad=1
    fi
  done < <(grep -o -H -E '^#include "[a-z_]+/[^"]+"' "${sources[@]}" | sed -E 's/#include "([^"]+)"/\1/')
done
[ $bad = 0 ] && echo "every include points below its module"
exit $bad
