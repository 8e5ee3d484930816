#!/bin/sh
# compare_names.sh WANT HAVE EXTRA_TITLE MISSING_TITLE
# Compares two sorted lists of names: prints the names only HAVE holds under EXTRA_TITLE and those
# only WANT holds under MISSING_TITLE; fails when there is either.
set -eu
export LC_ALL=C
want=$1 have=$2 extra_title=$3 missing_title=$4
status=0
extra=$(comm -13 "$want" "$have")
missing=$(comm -23 "$want" "$have")
if [ -n "$extra" ]; then
  echo "$extra_title"; echo "$extra" | sed 's/^/  /'; status=1
fi
if [ -n "$missing" ]; then
  echo "$missing_title"; echo "$missing" | sed 's/^/  /'; status=1
fi
exit $status
