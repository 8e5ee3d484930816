#!/bin/sh
# Runs a libFuzzer target for ctest.
#   run_fuzzer.sh replay <fuzzer> <dir>                  each file of dir once (kept crash inputs)
#   run_fuzzer.sh fuzz <fuzzer> <min_edges> <args...>    fuzz; report the coverage, fail below the floor
set -u
mode=$1
fuzzer=$2
if [ "$mode" = replay ]; then
  dir=$3
  n=0
  for f in "$dir"/*; do
    [ -f "$f" ] || continue
    case "$f" in *.md) continue ;; esac
    "$fuzzer" "$f" || { echo "regression input fails: $f"; exit 1; }
    n=$((n + 1))
  done
  echo "replayed $n regression inputs of $(basename "$fuzzer")"
  exit 0
fi
floor=$3
shift 3
log=$(mktemp)
"$fuzzer" "$@" >"$log" 2>&1
rc=$?
cat "$log"
edges=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | sed 's/cov: //')
features=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | sed 's/ft: //')
rm -f "$log"
[ $rc -eq 0 ] || exit $rc
echo "coverage of $(basename "$fuzzer"): ${edges:-0} edges, ${features:-0} features (floor ${floor} edges)"
[ "${edges:-0}" -ge "$floor" ] || { echo "coverage below the floor: is the code under test instrumented?"; exit 1; }
