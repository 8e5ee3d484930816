#!/bin/sh
# install_test.sh BUILD_DIR SOURCE_DIR: installs drlLumoraLib from BUILD_DIR into a temporary prefix
# and builds a C program against it twice, through find_package and through pkg-config.
set -eu
build=$1 src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --component drlLumoraLib --prefix "$tmp/prefix" >/dev/null
cmake -S "$src/tests/lumoraLib/install_consumer" -B "$tmp/consumer" -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/consumer" >/dev/null
"$tmp/consumer/consumer"
pc=$(find "$tmp/prefix" -name drlLumoraLib.pc)
libdir=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --variable=libdir drlLumoraLib)
# shellcheck disable=SC2046
cc -std=c99 -Wall -Werror -o "$tmp/pc_consumer" "$src/tests/lumoraLib/install_consumer/main.c" \
   $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs drlLumoraLib)
LD_LIBRARY_PATH="$libdir" "$tmp/pc_consumer"
