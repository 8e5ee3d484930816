// The macOS flavour of the library (the framework search and the loader over the dyld stand-in),
// started over the real VM through a stand-in JavaVM framework. One process: one VM.
#include <gtest/gtest.h>

#include <string>

#include "lumoraLib/include/drlLumoraLib.h"
#include "tests/lumoraLib/temp_tree.h"
#include "tests/lumoraLib/vm_probe.h"

namespace {

using namespace drl::lumora::test;

TEST(OsxFlavour, FailuresThenAStartThroughTheFrameworkSearch) {
  TempTree tree;
  tree.dir("home");
  configureFromTestEnvironment(false);
  {
    ScopedEnv javaHome("JAVA_HOME", tree.path("home").c_str());
    ScopedEnv home("HOME", nullptr);
    StderrCapture capture;
    EXPECT_EQ(2015, drlLib_initJvm(nullptr));
    EXPECT_EQ("Dralo LumoraLib : Could not find Java VM.\n"
              "                  Please make sure that you have Java installed on your system.\n",
              capture.finish());
  }
  // A library with the create entry but not the enumerate entry cannot start a VM.
  ASSERT_EQ(0, drlLib_setJvm(FAKE_VM_CREATE_ONLY_DYLIB));
  EXPECT_EQ(2002, drlLib_initJvm(nullptr));
  // The real VM library lacks the framework's entries.
  ASSERT_EQ(0, drlLib_setJvm(testLibjvm().c_str()));
  EXPECT_EQ(2002, drlLib_initJvm(nullptr));
  EXPECT_EQ(0, createdVmCount());

  // A named library is used exactly as given, here a framework's library outside the search.
  tree.link("home/Library/Frameworks/JavaVM.framework/Libraries/libjvm.dylib", FRAMEWORK_VM_SHIM);
  ASSERT_EQ(0, drlLib_setJvm(tree.path("home/Library/Frameworks/JavaVM.framework/Libraries/libjvm.dylib").c_str()));
  EXPECT_EQ(0, drlLib_initJvm("Mac App"));
  EXPECT_EQ(1, createdVmCount());
  EXPECT_NE(std::string::npos, probeCalls().find("Lumora.<init>(Mac App)\n"));
}

TEST(OsxFlavour, StartThroughTheHomeFramework) {
  TempTree tree;
  tree.link("home/Library/Frameworks/JavaVM.framework/Libraries/libjvm.dylib", FRAMEWORK_VM_SHIM);
  ScopedEnv javaHome("JAVA_HOME", tree.path("nothing").c_str());
  ScopedEnv home("HOME", tree.path("home").c_str());
  configureFromTestEnvironment(false);
  EXPECT_EQ(0, drlLib_initJvm("Framework App"));
  EXPECT_EQ(1, createdVmCount());
  EXPECT_NE(std::string::npos, probeCalls().find("Lumora.<init>(Framework App)\n"));
}

}  // namespace
