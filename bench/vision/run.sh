#!/bin/sh
# Builds and runs the vision benchmarks with the OpenCV reference beside them. Not run by CI.
# Installs what it needs from Debian's packages (through sudo when not root): the project's own
# set-up with OpenCV's development files. Arguments go to both programs; a program none of whose
# benchmarks a --benchmark_filter matches is skipped. BENCH_CORE names the core (default 0).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-vision-bench}
core=${BENCH_CORE:-0}
sh "$root/scripts/setup-debian.sh" libopencv-dev
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRL_COMPONENTS="support;vision" -DDRL_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target vision_bench vision_opencv_bench
filter=""
for a in "$@"; do
  case "$a" in --benchmark_filter=*) filter=$a ;; esac
done
# Each program on the one core (the frame budget is stated for one core), unless the filter
# matches none of its benchmarks.
for program in vision_bench vision_opencv_bench; do
  path="$build/bench/vision/$program"
  if [ -n "$filter" ] && ! "$path" --benchmark_list_tests "$filter" 2>/dev/null | grep -q .; then
    echo "$program: none of its benchmarks matches ${filter#--benchmark_filter=}; not run"
    continue
  fi
  taskset -c "$core" "$path" "$@"
done
