#!/bin/sh
# demo/run.sh BUILD_DIR: runs the demo against the libraries built in BUILD_DIR.
set -eu
build=$1
jdk=$(sed -n 's/^DRL_JDK_HOME:PATH=//p' "$build/CMakeCache.txt")
lib="$build/libs/libdrlBolviJni.so"
"$jdk/bin/java" -Xcheck:jni -cp "$build/demo/demo_java.classes" drl.demo.Demo "$lib"
for l in libdrlBolviJni.so libdrlLumoraLib.so; do
  echo "$l exports:"
  readelf --dyn-syms -W "$build/libs/$l" | awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $5 != "LOCAL" && NF >= 8 {print "  " $8}'
done
