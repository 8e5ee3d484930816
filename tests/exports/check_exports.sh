#!/bin/sh
# check_exports.sh LIBRARY EXPORTS_FILE VERSION_NODE [APPLE_EXPORTS_FILE]
# Fails when the library defines a dynamic symbol that the list does not name, when a listed
# symbol is missing, or when an export is not under the version node. On a Mac, where Mach-O has
# no symbol versions, the library is held to the list Apple's linker got (names with their
# leading underscore).
set -eu
export LC_ALL=C
lib=$1 list=$2 node=$3 apple_list=${4:-}
here=$(dirname "$0")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ "$(uname -s)" = Darwin ]; then
  grep -E '^_[A-Za-z_][A-Za-z0-9_]*$' "$apple_list" | sort -u > "$tmp/want" || true
  nm -gU "$lib" | awk 'NF >= 3 { print $NF }' | sort -u > "$tmp/have"
  : > "$tmp/badver"
else
  grep -E '^[A-Za-z_][A-Za-z0-9_]*$' "$list" | sort -u > "$tmp/want" || true
  sh "$here/elf_exports.sh" "$lib" "$node" > "$tmp/have" 2> "$tmp/badver"
fi

status=0
sh "$here/compare_names.sh" "$tmp/want" "$tmp/have" "$lib exports symbols that are not on its list:" \
  "$lib lacks listed exports:" || status=1
if [ -s "$tmp/badver" ]; then
  echo "$lib exports symbols outside node $node:"; sed 's/^/  /' "$tmp/badver"; status=1
fi
[ $status -eq 0 ] && echo "$lib: $(wc -l < "$tmp/have") exports, all listed, node $node"
exit $status
