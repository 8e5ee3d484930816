#!/bin/sh
# The whole test suite from a fresh Debian 12 machine: set-up, then
#  1. clang ASan+UBSan build of every test (Java VM tests with the sanitizer runtime preloaded),
#     with the fuzz targets run briefly;
#  2. g++ build of everything, all tests (JVM tests under -Xcheck:jni, export checks).
# Options: --tsan runs the TSan build of the VM-free tests instead (the VM and TSan do not mix).
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh
jobs=$(nproc)

if [ "${1:-}" = "--tsan" ]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRL_SANITIZE=thread \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DDRL_BENCH=OFF
  cmake --build build-tsan -j "$jobs"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build-tsan -LE "jvm|fuzz" -j "$jobs" --output-on-failure
  exit 0
fi

phase() { printf '\n==== %s ====\n\n' "$1"; }

phase "1/2: clang ASan+UBSan build (build-asan): every test, Java VM tests included, and the fuzz targets"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRL_SANITIZE=address -DDRL_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DDRL_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS="detect_stack_use_after_return=1:detect_leaks=1:abort_on_error=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure

phase "2/2: g++ build (build): every test, Java VM tests under -Xcheck:jni, export checks"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure
