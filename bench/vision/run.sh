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
. "$root/bench/run_pinned.sh"
# Each program on the one core (the frame budget is stated for one core).
for program in vision_bench vision_opencv_bench; do
  run_pinned "$core" "$build/bench/vision/$program" "$@"
done
