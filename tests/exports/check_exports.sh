#!/bin/sh
# check_exports.sh LIBRARY EXPORTS_FILE VERSION_NODE
# Fails when the library defines a dynamic symbol that the list does not name, when a listed
# symbol is missing, or when an export is not under the version node.
set -eu
lib=$1 list=$2 node=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

grep -E '^[A-Za-z_][A-Za-z0-9_]*$' "$list" | sort -u > "$tmp/want" || true

# readelf columns: Num Value Size Type Bind Vis Ndx Name
readelf --dyn-syms -W "$lib" | awk -v node="$node" '
  $1 ~ /^[0-9]+:$/ && $7 != "UND" && ($5 == "GLOBAL" || $5 == "WEAK") && NF >= 8 {
    name = $8
    if (name == node) next                      # the version node itself
    split(name, parts, "@")
    sym = parts[1]
    ver = (index(name, "@@") ? substr(name, index(name, "@@") + 2) : "")
    print sym > "/dev/stdout"
    if (ver != node) print sym " (version \"" ver "\")" > "/dev/stderr"
  }' 2> "$tmp/badver" | sort -u > "$tmp/have"

status=0
extra=$(comm -13 "$tmp/want" "$tmp/have")
missing=$(comm -23 "$tmp/want" "$tmp/have")
if [ -n "$extra" ]; then
  echo "$lib exports symbols that are not on its list:"; echo "$extra" | sed 's/^/  /'; status=1
fi
if [ -n "$missing" ]; then
  echo "$lib lacks listed exports:"; echo "$missing" | sed 's/^/  /'; status=1
fi
if [ -s "$tmp/badver" ]; then
  echo "$lib exports symbols outside node $node:"; sed 's/^/  /' "$tmp/badver"; status=1
fi
[ $status -eq 0 ] && echo "$lib: $(wc -l < "$tmp/have") exports, all listed, node $node"
exit $status
