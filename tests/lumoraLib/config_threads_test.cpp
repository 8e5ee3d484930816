// The VM configuration calls and the library lock, with the configuration functions compiled into
// this test (no VM), so that what they stored can be read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lumoraLib/LibLock.h"
#include "lumoraLib/VmConfig.h"
#include "lumoraLib/include/drlLumoraLib.h"
#include "tests/lumoraLib/temp_tree.h"

namespace {

using namespace drl::lumora;

// Whether a thread other than the caller can take the library lock now. It does not wait: a lock
// left held shows at once.
bool lockFreeForAnotherThread() {
  bool taken = false;
  std::thread([&] {
    taken = tryLockLumoraLib();
    if (taken) unlockLumoraLib();
  }).join();
  return taken;
}

TEST(LibraryLock, AHolderLetsGoOnItsExceptionPathAsOnItsNormalOne) {
  ASSERT_TRUE(lockFreeForAnotherThread());
  {
    LibLockHold hold;
    EXPECT_FALSE(lockFreeForAnotherThread());
    LibLockHold again;  // recursive
    again.release();
    EXPECT_FALSE(lockFreeForAnotherThread());
    hold.release();
  }
  EXPECT_TRUE(lockFreeForAnotherThread()) << "a holder that released the lock still holds it";
  try {
    LibLockHold hold;
    LibLockHold nested;
    throw std::runtime_error("inside the lock");
  } catch (const std::runtime_error&) {
  }
  if (!lockFreeForAnotherThread()) {
    ADD_FAILURE() << "the library lock is still held after an exception left its holders: a holder does not "
                     "release the lock on the exception path";
    // This thread holds it: let go of it, so that the tests after this one do not wait for good.
    for (int i = 0; i < 8 && !lockFreeForAnotherThread(); ++i) unlockLumoraLib();
  }
}

std::string text(const char* format, int thread, int round) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, thread, round);
  return buffer;
}

// Eight threads mix the four configuration calls; each call's option is stored once, each thread's
// in its own order, and the VM library is the one that a thread named last.
TEST(VmConfiguration, EightThreadsMixingTheFourCallsLoseNothing) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 400;
  drl::lumora::test::TempTree tree;
  for (int t = 0; t < kThreads; ++t) tree.file(text("libjvm-%d-%d.so", t, 0));
  const std::size_t before = vmConfig().options.size();
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        int result = -1;
        switch ((r + t) % 4) {
          case 0:
            result = drlLib_addJvmOption(text("-Ddrl.option.%d.%d=x", t, r).c_str());
            break;
          case 1:
            result = drlLib_setJvmClassPath(text("/drl/class/path/%d/%d", t, r).c_str());
            break;
          case 2:
            result = drlLib_addJvmProperty(text("drl.property.%d.%d", t, r).c_str(), "value");
            break;
          default:
            result = drlLib_setJvm(tree.path(text("libjvm-%d-%d.so", t, 0)).c_str());
            break;
        }
        if (result != 0) ++failures[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[static_cast<std::size_t>(t)], 0) << "thread " << t;

  const jace::OptionList& options = vmConfig().options;
  ASSERT_EQ(options.size() - before, static_cast<std::size_t>(kThreads * kRounds * 3 / 4));
  std::vector<int> next(kThreads, 0);  // the round of each thread's next option
  std::set<std::string> seen;
  for (std::size_t i = before; i < options.size(); ++i) {
    const std::string option = options[i].stringValue();
    EXPECT_TRUE(seen.insert(option).second) << "stored twice: " << option;
    int t = -1, r = -1;
    if (std::sscanf(option.c_str(), "-Ddrl.option.%d.%d=x", &t, &r) != 2 &&
        std::sscanf(option.c_str(), "-Djava.class.path=/drl/class/path/%d/%d", &t, &r) != 2 &&
        std::sscanf(option.c_str(), "-Ddrl.property.%d.%d=value", &t, &r) != 2) {
      ADD_FAILURE() << "an option no thread added: " << option;
      continue;
    }
    ASSERT_TRUE(t >= 0 && t < kThreads) << option;
    auto& expected = next[static_cast<std::size_t>(t)];
    while ((expected + t) % 4 == 3) ++expected;  // the rounds that named the VM library
    EXPECT_EQ(r, expected) << "thread " << t << "'s options out of their order";
    expected = r + 1;
  }
  const std::string& path = vmConfig().jvmPath;
  bool named = false;
  for (int t = 0; t < kThreads; ++t) named = named || path == tree.path(text("libjvm-%d-%d.so", t, 0));
  EXPECT_TRUE(named) << path;
  EXPECT_TRUE(lockFreeForAnotherThread());
}

}  // namespace
