#!/usr/bin/env bash
# Fails unless every golden picture under the folder is well-formed XML.
set -u
if [ -z "$(command -v xmllint)" ]; then
  echo "xmllint is missing (Debian: libxml2-utils)"
  exit 1
fi
count=0
bad=0
for file in "$1"/*/expected.out; do
  head -c 5 "$file" | grep -q '^<?xml' || continue
  count=$((count + 1))
  xmllint --noout "$file" || bad=1
done
echo "$count pictures checked"
[ $count -gt 0 ] && [ $bad = 0 ]
