// drlLib_initJvm against the real VM library. Every test here runs in a process of its own (ctest
// picks one with --gtest_filter): a process holds at most one VM, and the start happens once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lumoraLib/include/drlLumoraLib.h"
#include "tests/harness/jvm_env.h"
#include "tests/lumoraLib/object_calls.h"
#include "tests/lumoraLib/temp_tree.h"
#include "tests/lumoraLib/vm_probe.h"

namespace {

using namespace drl::lumora::test;

// How many times the stand-in root object was constructed, and with which names.
int rootConstructions(const std::string& calls) {
  int count = 0;
  for (size_t at = calls.find("Lumora.<init>("); at != std::string::npos; at = calls.find("Lumora.<init>(", at + 1))
    ++count;
  return count;
}

// The library lock was released by the failed start: another thread can take it (a recursive
// lock would not show a leak on the thread that took it). A lock left held would keep that
// thread waiting for good: it is given a bound far beyond what a free lock takes, then the test
// says why instead of waiting for the run's time-out (the thread is left to the process's end).
void expectLockFree() {
  auto result = std::make_shared<std::promise<int>>();
  std::future<int> done = result->get_future();
  std::thread([result] { result->set_value(drlLib_addJvmOption("-Ddrl.capi.after=1")); }).detach();
  if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "another thread cannot take the library lock after the failed start: a holder did not "
                     "release it on its exception path";
    return;
  }
  EXPECT_EQ(0, done.get());
}

TEST(Start, ThroughSetJvmWithTheCollectedConfiguration) {
  ASSERT_EQ(0, createdVmCount());
  configureFromTestEnvironment(true);
  ASSERT_EQ(0, drlLib_setJvmClassPath("/drl/extra/one"));
  ASSERT_EQ(0, drlLib_setJvmClassPath("/drl/extra/two.jar"));
  ASSERT_EQ(0, drlLib_setJvmClassPath("/drl/extra/three"));
  ASSERT_EQ(0, drlLib_addJvmProperty("drl.capi.property", "gr\xC3\xBC\xC3\x9F"));
  ASSERT_EQ(0, drlLib_addJvmOption("-Ddrl.capi.option=as given"));
  ASSERT_EQ(0, drlLib_addJvmOption("-Xdrl-not-an-option"));  // unrecognised options are ignored
  ASSERT_EQ(1032, drlLib_addJvmProperty("drl.capi.dropped", nullptr));

  ASSERT_EQ(0, drlLib_initJvm(nullptr));
  EXPECT_EQ(1, createdVmCount());
  EXPECT_EQ("gr\xC3\xBC\xC3\x9F", systemProperty("drl.capi.property"));
  EXPECT_EQ("as given", systemProperty("drl.capi.option"));
  EXPECT_EQ("<null>", systemProperty("drl.capi.dropped"));
  std::string classPath = systemProperty("java.class.path");
  EXPECT_NE(std::string::npos, classPath.find("/drl/extra/one:/drl/extra/two.jar:/drl/extra/three")) << classPath;
  std::string calls = probeCalls();
  EXPECT_NE(std::string::npos, calls.find("Lumora.<init>(Anonymous C App)\n")) << calls;
  EXPECT_EQ(1, rootConstructions(calls));

  // A second start creates nothing; configuration calls still succeed and change nothing.
  EXPECT_EQ(0, drlLib_initJvm("Second"));
  EXPECT_EQ(0, drlLib_addJvmProperty("drl.capi.late", "1"));
  EXPECT_EQ(0, drlLib_setJvm("/"));
  EXPECT_EQ(0, drlLib_initJvm(nullptr));
  EXPECT_EQ(1, rootConstructions(probeCalls()));
  EXPECT_EQ("<null>", systemProperty("drl.capi.late"));
  EXPECT_EQ(1, createdVmCount());
}

// A fake Java home in a temporary directory whose VM library is a link to the real one.
TEST(Start, ThroughJavaHomeSearch) {
  TempTree tree;
  tree.link("jdk/lib/server/libjvm.so", testLibjvm());
  tree.dir("home");
  ScopedEnv javaHome("JAVA_HOME", tree.path("jdk/").c_str());
  ScopedEnv home("HOME", tree.path("home").c_str());
  configureFromTestEnvironment(false);
  ASSERT_EQ(0, drlLib_initJvm("Search App"));
  EXPECT_EQ(1, createdVmCount());
  EXPECT_NE(std::string::npos, probeCalls().find("Lumora.<init>(Search App)\n"));
}

// The scan of $HOME/java: an empty JAVA_HOME counts as unset, the newest home with a library wins.
TEST(Start, ThroughHomeDirectoryScan) {
  TempTree tree;
  tree.link("home/java/jdk1.6.0_45/lib/server/libjvm.so", testLibjvm());
  tree.link("home/java/jre1.5.0/lib/server/libjvm.so", tree.path("nowhere"));  // a dangling link
  tree.dir("home/java/jdk1.7.0/lib/server");                                   // no library
  ScopedEnv javaHome("JAVA_HOME", "");
  ScopedEnv home("HOME", tree.path("home").c_str());
  configureFromTestEnvironment(false);
  ASSERT_EQ(0, drlLib_initJvm("Scan App"));
  EXPECT_EQ(1, createdVmCount());
  EXPECT_NE(std::string::npos, probeCalls().find("Lumora.<init>(Scan App)\n"));
}

// A bare file name is the file in the working directory, not a name for the library path.
TEST(Start, BareLibraryNameIsAFileInTheWorkingDirectory) {
  TempTree tree;
  tree.link("libjvm.so", testLibjvm());
  ASSERT_EQ(0, chdir(tree.root().c_str()));
  configureFromTestEnvironment(false);
  ASSERT_EQ(0, drlLib_setJvm("libjvm.so"));
  EXPECT_EQ(0, drlLib_initJvm("Bare"));
  EXPECT_EQ(1, createdVmCount());
}

TEST(Start, ConcurrentFirstStartsMakeOneVmAndOneRoot) {
  configureFromTestEnvironment(true);
  constexpr int kThreads = 8;
  std::mutex mutex;
  std::condition_variable go;
  int waiting = 0;
  std::vector<int> results(kThreads, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      {
        std::unique_lock<std::mutex> hold(mutex);
        ++waiting;
        go.notify_all();
        go.wait(hold, [&] { return waiting == kThreads; });
      }
      results[i] = drlLib_initJvm("Racer");
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(0, results[i]) << "thread " << i;
  EXPECT_EQ(1, createdVmCount());
  EXPECT_EQ(1, rootConstructions(probeCalls()));
}

// Nothing found, a library that cannot be loaded: the start fails, leaves no VM, and a later
// start tries again.
TEST(Start, FailedLoadsLeaveTheStartOpen) {
  TempTree tree;
  tree.dir("home");
  tree.file("notalibrary.so");
  configureFromTestEnvironment(false);
  // The system's Java directory is part of the search; where one exists, the search may succeed.
  if (access("/usr/java", F_OK) != 0) {
    ScopedEnv javaHome("JAVA_HOME", tree.path("home").c_str());
    ScopedEnv home("HOME", tree.path("home").c_str());
    for (int i = 0; i < 2; ++i) {
      StderrCapture capture;
      EXPECT_EQ(2015, drlLib_initJvm(nullptr));
      EXPECT_EQ("Dralo LumoraLib : Could not find a suitable Java VM.\n"
                "                  You may need to set a JAVA_HOME environment variable.\n"
                "                  e.g. export JAVA_HOME=/usr/local/j2sdk1.4.2_05\n",
                capture.finish());
    }
  }
  ASSERT_EQ(0, drlLib_setJvm(tree.root().c_str()));
  EXPECT_EQ(2002, drlLib_initJvm(nullptr));
  ASSERT_EQ(0, drlLib_setJvm(tree.path("notalibrary.so").c_str()));
  EXPECT_EQ(2002, drlLib_initJvm(nullptr));
  EXPECT_EQ(0, createdVmCount());
  expectLockFree();

  ASSERT_EQ(0, drlLib_setJvm(testLibjvm().c_str()));
  EXPECT_EQ(0, drlLib_initJvm("After failures"));
  EXPECT_EQ(1, createdVmCount());
}

// The root object's constructor fails (the failure kind comes from the test's VM options): the VM
// stays, the result is the exception's code, and the start is done for good.
TEST(RootFailure, StartReportsTheExceptionsCode) {
  const char* expected = std::getenv("DRL_TEST_EXPECTED_RESULT");
  ASSERT_NE(nullptr, expected);
  configureFromTestEnvironment(true);
  EXPECT_EQ(std::atoi(expected), drlLib_initJvm("Doomed"));
  EXPECT_EQ(1, createdVmCount());
  EXPECT_EQ(0, drlLib_initJvm("Again"));
  EXPECT_EQ(1, createdVmCount());
  expectLockFree();
  // Without a root object the library cannot be used: every object function says so.
  for (const auto& each : everyObjectFunctionWithNulls(1)) EXPECT_EQ(2014, each.call()) << each.name;
  char text[16];
  int value = -1;
  EXPECT_EQ(2014, drlLumora_getName(text, sizeof text, &value));
  EXPECT_EQ(2014, drlPod_getId(1, &value));
  EXPECT_EQ(-1, value);
}

}  // namespace
