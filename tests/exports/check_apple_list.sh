#!/bin/sh
# check_apple_list.sh ELF_LIBRARY VERSION_NODE APPLE_EXPORTS_FILE
# Fails unless the list for Apple's linker names exactly the dynamic symbols that the ELF build
# of the library exports, each with the leading underscore of Mach-O's C names, one a line.
set -eu
export LC_ALL=C
lib=$1 node=$2 apple_list=$3
here=$(dirname "$0")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

sh "$here/elf_exports.sh" "$lib" "$node" 2> /dev/null | sed 's/^/_/' | sort > "$tmp/want"
status=0
if grep -nvE '^_[A-Za-z_][A-Za-z0-9_]*$' "$apple_list" > "$tmp/bad"; then
  echo "$apple_list has lines that are not one symbol each:"; sed 's/^/  /' "$tmp/bad"; status=1
fi
sort "$apple_list" > "$tmp/have"
if [ "$(sort -u "$apple_list" | wc -l)" -ne "$(wc -l < "$apple_list")" ]; then
  echo "$apple_list names a symbol twice"; status=1
fi
sh "$here/compare_names.sh" "$tmp/want" "$tmp/have" "$apple_list names symbols that $lib does not export:" \
  "$apple_list lacks exports of $lib:" || status=1
[ $status -eq 0 ] && echo "$apple_list: the $(wc -l < "$tmp/want") exports of $lib"
exit $status
