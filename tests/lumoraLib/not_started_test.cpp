// Before the VM start every object function answers 2014, before it looks at any argument.
#include <gtest/gtest.h>

#include "tests/lumoraLib/object_calls.h"

namespace {

TEST(BeforeTheStart, EveryObjectFunctionGives2014EvenWithNulls) {
  auto calls = drl::lumora::test::everyObjectFunctionWithNulls(0);
  ASSERT_EQ(67u, calls.size());
  for (int handle : {0, 1, -1, 256}) {
    for (const auto& each : drl::lumora::test::everyObjectFunctionWithNulls(handle)) {
      EXPECT_EQ(2014, each.call()) << each.name << " handle " << handle;
    }
  }
}

}  // namespace
