#!/bin/sh
# Builds and runs the vision benchmarks with the OpenCV reference beside them. Not run by CI.
# Installs what it needs from Debian's packages (through sudo when not root): the project's own
# set-up, then OpenCV's development files without its recommended extras.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-vision-bench}
sh "$root/scripts/setup-debian.sh"
if ! dpkg-query -W -f='${Status}' libopencv-dev 2>/dev/null | grep -q "install ok installed"; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends libopencv-dev
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRL_COMPONENTS="support;vision" -DDRL_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target vision_bench vision_opencv_bench
# One core, as the frame budget is stated for one core.
taskset -c 0 "$build/bench/vision/vision_bench" "$@"
taskset -c 0 "$build/bench/vision/vision_opencv_bench" "$@"
