#!/usr/bin/env bash
# Builds and runs the Bayer conversion benchmark with OpenCV and libv4lconvert beside it.
# Not run by CI. Needs root for apt-get (or libopencv-dev and libv4l-dev already installed).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-camera-bench}"
missing=""
for p in libopencv-dev libv4l-dev pkg-config; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRL_COMPONENTS="support;camera" -DDRL_TESTS=OFF
ninja -C "$build" -j6 camera_bayer_bench
# One core: a frame is converted on the calling Java thread.
taskset -c 0 "$build/bench/camera/camera_bayer_bench" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true "$@"
