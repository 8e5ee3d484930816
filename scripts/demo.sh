#!/bin/sh
# Builds the libraries and runs the demo: a Java VM loads the shipped drlBolviJni and holds a
# session with a simulated Bolvi controller (the tests' usbfs simulation, preloaded into the VM).
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRL_TESTS=ON >/dev/null
echo "Building (log in build/demo-build.log) ..."
if ! cmake --build build -j "$(nproc)" --target drlBolviJni drlLumoraLib demo_java bolvi_linux_interposer \
     camera_linux_interposer lumora_demo lumora_demo_java \
     > build/demo-build.log 2>&1; then
  tail -40 build/demo-build.log
  exit 1
fi
sh demo/run.sh build
echo
echo "The C API: a C program starts a VM in its own process and drives the robot API (demo test hub):"
sh demo/lumora/run.sh build
