#!/bin/sh
# demo/lumora/run.sh BUILD_DIR: the C demo of drlLumoraLib against the demo's test hub, through the
# library built in BUILD_DIR and the OpenJDK 17 of the build.
set -eu
build=$1
jdk=$(sed -n 's/^DRL_JDK_HOME:PATH=//p' "$build/CMakeCache.txt")
if [ ! -x "$build/demo/lumora_demo" ] || [ ! -d "$build/demo/lumora_demo_java.classes" ]; then
  echo "demo: build lumora_demo and lumora_demo_java in $build first" >&2
  exit 1
fi
"$build/demo/lumora_demo" "$build/demo/lumora_demo_java.classes" "$jdk/lib/server/libjvm.so"
