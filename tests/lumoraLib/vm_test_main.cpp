// main() of the C API's VM tests: the library under test starts the VM itself, so nothing here
// touches one. A test binary is one process, and a process holds at most one VM.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  std::fflush(stdout);
  std::fflush(stderr);
  // Leave the VM up: destroying it waits for every non-daemon thread.
  std::_Exit(result);
}
