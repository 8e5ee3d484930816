#!/bin/sh
# The whole test suite from a fresh Debian 12 machine: set-up, then
#  1. clang ASan+UBSan build of every test (Java VM tests with the sanitizer runtime preloaded),
#     with the fuzz targets run briefly and the coverage each reached;
#  2. clang TSan build of what the tests without a Java VM need, and those tests (the VM and
#     TSan do not mix);
#  3. g++ build of everything, all tests (JVM tests under -Xcheck:jni, export checks);
#  4. each component set that the READMEs name, built to the end.
# Options: --tsan runs step 2 alone, --components step 4 alone.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup-debian.sh
jobs=$(nproc)
only=${1:-}
case "$only" in
  "" | --tsan | --components) ;;
  *) echo "usage: sh scripts/test.sh [--tsan | --components]" >&2; exit 2 ;;
esac

phase() { printf '\n==== %s ====\n\n' "$1"; }

asan() {
  phase "1/4: clang ASan+UBSan build (build-asan): every test, Java VM tests included, and the fuzz targets"
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRL_SANITIZE=address -DDRL_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DDRL_BENCH=OFF
  cmake --build build-asan -j "$jobs"
  ASAN_OPTIONS="detect_stack_use_after_return=1:detect_leaks=1:abort_on_error=1" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build-asan -j "$jobs" --output-on-failure
  echo
  echo "Fuzz targets (each run's last lines, from build-asan/Testing/Temporary/LastTest.log):"
  grep -E '^(coverage of |replayed )' build-asan/Testing/Temporary/LastTest.log | sort | sed 's/^/  /'
}

tsan() {
  phase "2/4: clang TSan build (build-tsan): the tests without a Java VM"
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRL_SANITIZE=thread \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DDRL_BENCH=OFF
  cmake --build build-tsan -j "$jobs" --target drl_vm_free_tests
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build-tsan -LE "jvm|fuzz" -j "$jobs" --output-on-failure
}

gcc_build() {
  phase "3/4: g++ build (build): every test, Java VM tests under -Xcheck:jni, export checks"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build -j "$jobs"
  ctest --test-dir build -j "$jobs" --output-on-failure
}

# The component sets that the READMEs name (the whole set is step 3), each configured as given
# there and built to the end, tests and benchmarks included.
components() {
  phase "4/4: component sets (build-components/): each builds to the end"
  mkdir -p build-components
  for set in "support;vision" "support;jni;camera" "support;jni;bolvi" "support;lumora"; do
    dir="build-components/$(echo "$set" | tr ';' '-')"
    printf '%s ... ' "-DDRL_COMPONENTS=\"$set\""
    if cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRL_COMPONENTS="$set" \
         > "$dir.log" 2>&1 && cmake --build "$dir" -j "$jobs" >> "$dir.log" 2>&1; then
      echo built
    else
      echo "failed; the end of $dir.log:"
      tail -n 30 "$dir.log"
      exit 1
    fi
  done
}

case "$only" in
  --tsan) tsan ;;
  --components) components ;;
  *) asan; tsan; gcc_build; components ;;
esac
