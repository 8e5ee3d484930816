#!/bin/sh
# Installs, from Debian's packages, what building and testing need. Idempotent: asks apt only when
# something is missing.
set -eu
packages="cmake ninja-build g++ clang libclang-rt-14-dev binutils libgtest-dev libgmock-dev
          libbenchmark-dev openjdk-17-jdk-headless junit4 libhamcrest-java"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
