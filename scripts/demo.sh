#!/bin/sh
# Builds the libraries and runs the demo: a Java VM loads drlBolviJni and shows what it offers.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target drlBolviJni drlLumoraLib demo_java
sh demo/run.sh build
