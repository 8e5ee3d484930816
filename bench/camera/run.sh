#!/bin/sh
# Builds and runs the Bayer conversion benchmark with OpenCV and libv4lconvert beside it. Not run
# by CI. Installs what it needs from Debian's packages (through sudo when not root): the project's
# own set-up, then OpenCV's and libv4l's development files without their recommended extras.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-camera-bench}
sh "$root/scripts/setup-debian.sh"
missing=""
for p in libopencv-dev libv4l-dev pkg-config; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRL_COMPONENTS="support;jni;camera" -DDRL_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target camera_bayer_bench
# One core: a frame is converted on the calling Java thread.
taskset -c 0 "$build/bench/camera/camera_bayer_bench" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true "$@"
