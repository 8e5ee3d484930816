#!/bin/sh
# Runs a program that must print one specific -Xcheck:jni warning and still end normally:
#   expect_jni_warning.sh <warning text> <program> [args...]
# A crash, an abort or a missing warning fails the check.
set -u
expected=$1
shift
log=$(mktemp)
"$@" >"$log" 2>&1
rc=$?
cat "$log"
found=0
grep -F -q -- "$expected" "$log" && found=1
rm -f "$log"
if [ $rc -ne 0 ]; then
  echo "expected a normal end, got exit status $rc"
  exit 1
fi
if [ $found -ne 1 ]; then
  echo "expected the VM to print: $expected"
  exit 1
fi
echo "the VM printed the expected warning"
