#!/bin/sh
# elf_exports.sh LIBRARY VERSION_NODE
# Prints the names of the dynamic symbols the ELF library defines (global or weak), sorted, one a
# line; on standard error, those that are not under the version node.
set -eu
export LC_ALL=C
lib=$1 node=$2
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
  }' | sort -u
