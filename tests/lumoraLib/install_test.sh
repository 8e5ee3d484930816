#!/bin/sh
# install_test.sh BUILD_DIR SOURCE_DIR [yes|no]: the README's road from cmake --install to running
# programs; the third argument says whether the build has drlBolviJni (default yes).
#  - drlLumoraLib, stripped, into a temporary prefix; the worked example hello_lumora built through
#    find_package and through pkg-config (with the run path), each started with Debian's JAVA_HOME
#    and the demo's stand-in of the robot API as the class path, without LD_LIBRARY_PATH;
#  - drlBolviJni as an install component of its own, loaded by a Java program through
#    java.library.path;
#  - last, the calls that need no VM, through both roads (the test's pass lines).
set -eu
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd)
consumer="$src/tests/lumoraLib/install_consumer"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
jdk=$(sed -n 's/^DRL_JDK_HOME:PATH=//p' "$build/CMakeCache.txt")
classes="$build/demo/lumora_demo_java.classes"
[ -d "$classes" ] || { echo "missing $classes: build lumora_demo_java first"; exit 1; }

prefix="$tmp/prefix"
cmake --install "$build" --component drlLumoraLib --prefix "$prefix" --strip >/dev/null
lib=$(find "$prefix" -name libdrlLumoraLib.so)
if readelf -S -W "$lib" | grep -q '\.debug_info'; then
  echo "the --strip install kept the debug sections of $lib"; exit 1
fi

# CMake: find_package; CMake puts the library's folder into the run path of the program it builds.
cmake -S "$consumer" -B "$tmp/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$tmp/consumer" >/dev/null
env -u LD_LIBRARY_PATH JAVA_HOME="$jdk" "$tmp/consumer/hello_lumora" "$classes"

# pkg-config: the run path comes from the .pc file's libdir.
PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name drlLumoraLib.pc)")
export PKG_CONFIG_PATH
libdir=$(pkg-config --variable=libdir drlLumoraLib)
for prog in hello_lumora main; do
  # shellcheck disable=SC2046
  cc -std=c99 -Wall -Werror -o "$tmp/pc_$prog" "$consumer/$prog.c" \
     $(pkg-config --cflags --libs drlLumoraLib) -Wl,-rpath,"$libdir"
done
env -u LD_LIBRARY_PATH JAVA_HOME="$jdk" "$tmp/pc_hello_lumora" "$classes"

# The JNI library alone, for a Java program.
if [ "${3:-yes}" = yes ]; then
  cmake --install "$build" --component drlBolviJni --prefix "$tmp/java" --strip >/dev/null
  installed=$(cd "$tmp/java" && find . -type f | sort)
  [ "$installed" = "./lib/libdrlBolviJni.so" ] || { echo "component drlBolviJni installed: $installed"; exit 1; }
  usbfs="$tmp/usbfs"  # an empty usbfs tree: the library scans it when it loads
  mkdir "$usbfs"
  (cd "$tmp" && env USBFS_PATH="$usbfs" V4L2_DEV_PATH="$usbfs" \
    "$jdk/bin/java" -Djava.library.path="$tmp/java/lib" "$consumer/LoadBolviJni.java")
fi

"$tmp/consumer/consumer"
"$tmp/pc_main"
