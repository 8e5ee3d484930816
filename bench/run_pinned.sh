# Sourced by the run.sh scripts beside it.
#
# run_pinned CORE PROGRAM [ARGUMENT...]: runs PROGRAM on CORE with the arguments, unless a
# --benchmark_filter among them matches none of its benchmarks, where the library would print
# "Failed to match any benchmarks" and run nothing: such a program is named and skipped. The
# program's list of benchmarks is read from the lines that begin with BM_, as every benchmark here
# is named, since a program may print notes of its own before it.
# Its variables are prefixed, as sh has no local ones.
run_pinned() {
  rp_core=$1
  rp_program=$2
  shift 2
  rp_filter=""
  for rp_a in "$@"; do
    case "$rp_a" in --benchmark_filter=*) rp_filter=$rp_a ;; esac
  done
  if [ -n "$rp_filter" ] && ! "$rp_program" --benchmark_list_tests=true "$rp_filter" 2>/dev/null | grep -q '^BM_'; then
    echo "$(basename "$rp_program"): none of its benchmarks matches ${rp_filter#--benchmark_filter=}; not run"
    return 0
  fi
  taskset -c "$rp_core" "$rp_program" "$@"
}
