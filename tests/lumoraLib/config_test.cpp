// The VM configuration calls without a VM: pointer tests and the VM library check.
#include <gtest/gtest.h>

#include "lumoraLib/include/drlLumoraLib.h"
#include "tests/lumoraLib/temp_tree.h"

namespace {

TEST(VmConfiguration, NullArgumentsGive1032) {
  EXPECT_EQ(1032, drlLib_setJvm(nullptr));
  EXPECT_EQ(1032, drlLib_setJvmClassPath(nullptr));
  EXPECT_EQ(1032, drlLib_addJvmOption(nullptr));
  EXPECT_EQ(1032, drlLib_addJvmProperty(nullptr, "value"));
  EXPECT_EQ(1032, drlLib_addJvmProperty("name", nullptr));
  EXPECT_EQ(1032, drlLib_addJvmProperty(nullptr, nullptr));
}

TEST(VmConfiguration, SetJvmNeedsAnExistingPath) {
  drl::lumora::test::TempTree tree;
  EXPECT_EQ(2015, drlLib_setJvm(tree.path("libjvm.so").c_str()));
  EXPECT_EQ(2015, drlLib_setJvm(""));
  tree.file("libjvm.so");
  EXPECT_EQ(0, drlLib_setJvm(tree.path("libjvm.so").c_str()));
  // Anything that exists is stored; a directory fails only when the start loads it.
  EXPECT_EQ(0, drlLib_setJvm(tree.root().c_str()));
}

TEST(VmConfiguration, OptionsAreTakenBeforeTheStart) {
  EXPECT_EQ(0, drlLib_setJvmClassPath("/a"));
  EXPECT_EQ(0, drlLib_setJvmClassPath(""));
  EXPECT_EQ(0, drlLib_addJvmOption("-Xmx64m"));
  EXPECT_EQ(0, drlLib_addJvmProperty("drl.name", ""));
}

}  // namespace
