#!/usr/bin/env bash
# Builds and runs the vision benchmarks with the OpenCV reference beside them.
# Not run by CI. Needs root for apt-get (or libopencv-dev already installed).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-vision-bench}"
if ! dpkg -s libopencv-dev >/dev/null 2>&1; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y libopencv-dev
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRL_COMPONENTS="support;vision" -DDRL_TESTS=OFF
ninja -C "$build" -j6 vision_bench vision_opencv_bench
# One core, as the frame budget is stated for one core.
taskset -c 0 "$build/bench/vision/vision_bench" "$@"
taskset -c 0 "$build/bench/vision/vision_opencv_bench" "$@"
