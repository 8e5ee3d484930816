#include "tests/lumoraLib/api_fixture.h"

// The library starts the VM once, before the first test of the process.
[[maybe_unused]] static ::testing::Environment* const gLibraryVm =
    ::testing::AddGlobalTestEnvironment(new drl::lumora::test::LibraryVm);
