#!/bin/sh
# Builds and runs the Bayer conversion benchmark with OpenCV and libv4lconvert beside it. Not run
# by CI. Installs what it needs from Debian's packages (through sudo when not root): the project's
# own set-up with OpenCV's and libv4l's development files. Arguments go to the program, which is
# skipped when a --benchmark_filter matches none of its benchmarks; BENCH_CORE names the core it
# runs on (default 0).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-camera-bench}
core=${BENCH_CORE:-0}
sh "$root/scripts/setup-debian.sh" libopencv-dev libv4l-dev
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRL_COMPONENTS="support;jni;camera" -DDRL_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target camera_bayer_bench
. "$root/bench/run_pinned.sh"
# One core: a frame is converted on the calling Java thread.
run_pinned "$core" "$build/bench/camera/camera_bayer_bench" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true "$@"
