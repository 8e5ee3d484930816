#!/bin/sh
# Installs, from Debian's packages, what building and testing need, and the packages named as
# arguments (the benchmarks' peers). Idempotent: asks apt only when something is missing. apt's
# and dpkg's output goes to build/setup-debian.log; each step prints one line, and a failing step
# the end of the log and its path.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
packages="cmake ninja-build g++ clang libclang-rt-14-dev binutils pkg-config libgtest-dev libgmock-dev
          libbenchmark-dev openjdk-17-jdk-headless junit4 libhamcrest-java $*"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
mkdir -p "$root/build"
log="$root/build/setup-debian.log"
: > "$log"

# step WHAT COMMAND...: one line for the step, its output in the log.
step() {
  what=$1
  shift
  printf '%s ... ' "$what"
  if "$@" >> "$log" 2>&1; then
    echo done
  else
    rc=$?
    echo "failed (exit $rc)"
    tail -n 15 "$log" | sed 's/^/  | /'
    echo "set-up failed: the whole output of apt and dpkg is in $log" >&2
    exit 1
  fi
}

echo "Installing Debian packages:$missing (log in $log)"
step "apt-get update" $sudo apt-get update
# shellcheck disable=SC2086
count=$(echo $missing | wc -w)
[ "$count" -eq 1 ] && count="1 package" || count="$count packages"
# shellcheck disable=SC2086
step "apt-get install ($count)" \
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
