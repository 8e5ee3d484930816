/*
 * Exercises the support layer from the outside: the fields of the fatal exception, creation of a
 * recursive mutex with its condition variable, the two lock classes, bounded string helpers,
 * deadline arithmetic, file existence and the fatal exit. Several tests walk a table of inputs
 * with literal expected results. The lock creation test shares one global step number with four
 * replacement pthread calls, so the number has to be set before the call under test and put back
 * to 0 afterwards. Tests that misuse a lock on purpose are skipped under the thread sanitizer.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <type_traits>

#include "support/DrlFatalException.h"
#include "support/Mutex.h"
#include "support/RecursiveMutexInit.h"
#include "support/Sync.h"
#include "support/drl_helpers.h"

#if defined(__SANITIZE_THREAD__)
#define DRL_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
// The feature test sits in its own #if because a preprocessor without __has_feature could not
// parse the call if it stood in the #elif.
#define DRL_UNDER_TSAN 1
#endif
#endif

namespace {

#ifdef DRL_UNDER_TSAN
constexpr bool kUnderTsan = true;
#else
constexpr bool kUnderTsan = false;
#endif

// Comparing the type catches a change of width or sign that the value checks below could let
// through.
static_assert(std::is_same_v<decltype(std::declval<DrlFatalException>().why()), uint32_t>,
              "the code is exactly 32 bits");

// The default for who depends on the form used: without a code it is "unknown", with text and code
// but no who it is empty. Null pointers read back as empty strings, so who() and what() can be
// compared directly.
TEST(DrlFatalException, ConstructorsFillWhoWhatWhy) {
  struct Case {
    DrlFatalException e;
    const char* who;
    const char* what;
    uint32_t why;
  };
  // In the row ("broke.", 0) the literal 0 could also convert to a null pointer. The expected
  // fields, an empty who and the text in what, show that the form with a code is chosen and not
  // the one with two strings.
  const Case cases[] = {
      {DrlFatalException(), "unknown", "", 0},
      {DrlFatalException("broke."), "unknown", "broke.", 0},
      {DrlFatalException("Cam::open", "broke."), "Cam::open", "broke.", 0},
      {DrlFatalException("Cam::open", "broke.", 22u), "Cam::open", "broke.", 22},
      {DrlFatalException("broke.", 7u), "", "broke.", 7},
      {DrlFatalException("broke.", 0), "", "broke.", 0},
      {DrlFatalException(nullptr, nullptr, 1), "", "", 1},
      {DrlFatalException(static_cast<const char*>(nullptr)), "unknown", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.e.who(), c.who);
    EXPECT_STREQ(c.e.what(), c.what);
    EXPECT_EQ(c.e.why(), c.why);
  }
}

// ENODEV is 19 on Linux, so the stored code is 4294967296 - 19 = 4294967277, and the cast back to
// int32_t gives -19.
TEST(DrlFatalException, NegativeCodeKeepsItsBitsAndPrintsSigned) {
  DrlFatalException e("Bolvi::read", "failed.", -ENODEV);
  EXPECT_EQ(e.why(), static_cast<uint32_t>(-ENODEV));
  char text[32];
  std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(e.why()));
  EXPECT_STREQ(text, "-19");
}

// The values pass from original through copy to assigned, so both copy construction and assignment
// must carry the three fields. Catching by reference keeps the object whole, and what() is then
// reached through the virtual call.
TEST(DrlFatalException, CopiesAndCatchesAsStandardException) {
  DrlFatalException original("a::b", "c.", 3u);
  DrlFatalException copy(original);
  DrlFatalException assigned;
  assigned = copy;
  EXPECT_STREQ(assigned.who(), "a::b");
  EXPECT_STREQ(assigned.what(), "c.");
  EXPECT_EQ(assigned.why(), 3u);
  try {
    throw copy;
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "c.");
  }
}

// Calls that fail at a chosen step; the others are the real ones.
int gFailStep = 0;
// A replacement whose step is chosen returns its error number without touching the object. Step 0
// matches none of the four, so everything goes through to pthreads.
int attrInit(pthread_mutexattr_t* a) { return gFailStep == 1 ? ENOMEM : pthread_mutexattr_init(a); }
int attrSetType(pthread_mutexattr_t* a, int t) {
  return gFailStep == 2 ? EINVAL : pthread_mutexattr_settype(a, t);
}
int mutexInit(pthread_mutex_t* m, const pthread_mutexattr_t* a) {
  return gFailStep == 3 ? EAGAIN : pthread_mutex_init(m, a);
}
int condInit(pthread_cond_t* c, const pthread_condattr_t* a) {
  return gFailStep == 4 ? ENOMEM : pthread_cond_init(c, a);
}
// Matched by position, in the order of the step numbers 1 to 4.
const drl::LockInitCalls kFailing = {attrInit, attrSetType, mutexInit, condInit};

TEST(LockConstruction, EachFailingStepThrowsItsTextAndCode) {
  struct Case {
    int step;
    const char* what;
    uint32_t why;
  };
  // Steps 1 and 4 share ENOMEM, so for these two only the text tells which call failed.
  const Case cases[] = {
      {1, "Failed to initialize mutex attribute.", ENOMEM},
      {2, "Failed to set mutex attribute type.", EINVAL},
      {3, "Failed to initialize mutex.", EAGAIN},
      {4, "Failed to initialize condition var.", ENOMEM},
  };
  for (const Case& c : cases) {
    gFailStep = c.step;
    // Declared inside the loop so that no step initialises a mutex that an earlier step already
    // set up, which POSIX leaves undefined.
    pthread_mutex_t m;
    pthread_cond_t cv;
    try {
      drl::initRecursiveMutexAndCond(&m, &cv, "Sync Constructor", kFailing);
      // Reached only when nothing was thrown. ADD_FAILURE records the failure and lets the loop go
      // on to the remaining steps.
      ADD_FAILURE() << "step " << c.step << " did not throw";
    } catch (const DrlFatalException& e) {
      EXPECT_STREQ(e.who(), "Sync Constructor");
      EXPECT_STREQ(e.what(), c.what);
      EXPECT_EQ(e.why(), c.why);
    }
  }
  // With step 0 the same table runs the real calls, so what follows checks the success path.
  gFailStep = 0;
  pthread_mutex_t m;
  pthread_cond_t cv;
  drl::initRecursiveMutexAndCond(&m, &cv, "Sync Constructor", kFailing);
  // Recursive: a second lock by the holder succeeds.
  EXPECT_EQ(pthread_mutex_lock(&m), 0);
  EXPECT_EQ(pthread_mutex_lock(&m), 0);
  EXPECT_EQ(pthread_mutex_unlock(&m), 0);
  EXPECT_EQ(pthread_mutex_unlock(&m), 0);
  // The two unlocks must come first: destroying a mutex that is still locked is undefined.
  pthread_cond_destroy(&cv);
  pthread_mutex_destroy(&m);
}

TEST(Mutex, IsRecursiveAndExcludesOtherThreads) {
  Mutex m;
  EXPECT_EQ(m.lock(), 0);
  EXPECT_EQ(m.lock(), 0);
  std::atomic<bool> taken{false};
  std::thread other([&] {
    m.lock();
    taken = true;
    m.unlock();
  });
  m.unlock();
  // Gives the other thread time to reach lock(). If it is slower than this the check passes
  // anyway, so a slow machine cannot cause a false failure here.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(taken.load()) << "still held once";
  m.unlock();
  other.join();
  EXPECT_TRUE(taken.load());
}

// For a recursive mutex pthreads answers EPERM when the caller is not the holder; the class turns
// that code into an exception.
TEST(Mutex, UnlockWithoutHoldingThrows) {
  if (kUnderTsan) GTEST_SKIP() << "the thread sanitizer reports the misuse itself";
  Mutex m;
  try {
    m.unlock();
    FAIL() << "no throw";
  } catch (const DrlFatalException& e) {
    EXPECT_STREQ(e.who(), "Mutex::unlock");
    EXPECT_STREQ(e.what(), "Failed to unlock mutex.");
    EXPECT_EQ(e.why(), static_cast<uint32_t>(EPERM));
  }
}

TEST(Sync, TimedWaitsWithoutSignalReturnZeroAtOnce) {
  Sync s;
  s.lock();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(s.wait(0), 0);
  // A negative time-out is a deadline in the past, not a malformed one.
  EXPECT_EQ(s.wait(-1), 0);
  // This time-out crosses a second boundary. A deadline with a negative fraction would be rejected
  // by a pthread timed wait with EINVAL instead of counting as expired.
  EXPECT_EQ(s.wait(-1500), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(s.wait(30), 0);
  // One millisecond of slack for rounding between the clock of the wait and the steady clock that
  // measures it.
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(29));
  s.unlock();
}

TEST(Sync, NotifyWakesWaiter) {
  Sync s;
  // A plain bool is enough because both threads touch it only while holding s.
  bool ready = false;
  std::thread notifier([&] {
    s.lock();
    ready = true;
    s.notifyAll();
    s.unlock();
  });
  s.lock();
  // Non-zero so that the loop can start. If the notifier ran first, ready is already true and no
  // wait happens; a spurious wake-up checks ready again, and a time-out gives 0 and ends the loop.
  int woken = 1;
  while (!ready && woken) woken = s.wait(5000);
  EXPECT_TRUE(ready);
  s.unlock();
  notifier.join();
}

TEST(Sync, UnsupportedOperationsThrow) {
  Sync s;
  try {
    s.beginWait(nullptr);
  } catch (const DrlFatalException& e) {
    EXPECT_STREQ(e.who(), "Sync::beginWait");
    EXPECT_STREQ(e.what(), "Not supported on this platform.");
    EXPECT_EQ(e.why(), 0u);
  }
  try {
    s.endWait(nullptr, 0);
  } catch (const DrlFatalException& e) {
    EXPECT_STREQ(e.who(), "Sync::endWait");
    EXPECT_STREQ(e.what(), "Not supported on this platform.");
  }
}

TEST(Sync, UnlockWithoutHoldingThrows) {
  if (kUnderTsan) GTEST_SKIP() << "the thread sanitizer reports the misuse itself";
  Sync s;
  try {
    s.unlock();
    FAIL() << "no throw";
  } catch (const DrlFatalException& e) {
    EXPECT_STREQ(e.who(), "Sync::unlock");
    EXPECT_EQ(e.why(), static_cast<uint32_t>(EPERM));
  }
}

// The size includes the terminator and the result counts the bytes written, terminator included:
// "abc" with size 3 becomes "ab" and returns 3, with size 10 it stays whole and returns 4. A
// negative size means no bound, so the destination must be large enough for the whole source.
TEST(TruncCpy, BoundsAndTerminates) {
  struct Case {
    int size;
    int result;
    const char* text;
  };
  const Case cases[] = {{1, 1, ""}, {2, 2, "a"}, {3, 3, "ab"}, {4, 4, "abc"},
                        {10, 4, "abc"}, {-1, 4, "abc"}, {-100, 4, "abc"}};
  for (const Case& c : cases) {
    char dst[16];
    // Without this fill a missing terminator could go unnoticed, because a chance zero byte might
    // end the string.
    std::memset(dst, 'x', sizeof dst);
    EXPECT_EQ(truncCpy(dst, "abc", c.size), c.result) << "size " << c.size;
    EXPECT_STREQ(dst, c.text) << "size " << c.size;
  }
  char untouched[4] = {'x', 'x', 'x', 'x'};
  // Size 0 leaves no room even for the terminator, so the buffer must stay as it was.
  EXPECT_EQ(truncCpy(untouched, "abc", 0), 0);
  EXPECT_EQ(untouched[0], 'x');
  char empty[4] = {'x'};
  // A null source counts as an empty string: one byte, the terminator, is written.
  EXPECT_EQ(truncCpy(empty, nullptr, 4), 1);
  EXPECT_STREQ(empty, "");
}

TEST(TruncLen, StopsAtZeroOrBound) {
  // No terminator here, so the length has to come from the bound.
  const char noZero[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(truncLen(noZero, 0), 0u);
  EXPECT_EQ(truncLen(noZero, 4), 4u);
  EXPECT_EQ(truncLen("ab\0cd", 5), 2u);
  EXPECT_EQ(truncLen("abc", 2), 2u);
}

TEST(Deadline, ArithmeticCarriesAndNormalises) {
  struct Case {
    long sec, usec;
    int ms;
    long outSec, outUsec;
  };
  // Second row traced: 999999 us + 1999 ms is 2998999 us, so 2 s carry over and 998999 us remain.
  // The last row is INT_MIN, written as a subtraction because 2147483648 does not fit an int:
  // -2147483648 ms is -2147484 s + 352 ms. The two extreme rows also show that converting to
  // microseconds must not be done in 32 bits.
  const Case cases[] = {
      {5, 999000, 1, 6, 0},            // a sum of exactly one second carries
      {5, 999999, 1999, 7, 998999},
      {5, 123456, 0, 5, 123456},
      {5, 0, 2500, 7, 500000},
      {5, 0, -1, 4, 999000},           // negative: a deadline in the past, normalised
      {5, 500, -1500, 3, 500500},
      {5, 999999, -1000, 4, 999999},
      {1000, 0, 2147483647, 1000 + 2147483, 647000},
      {1000, 0, -2147483647 - 1, 1000 - 2147484, 352000},
  };
  for (const Case& c : cases) {
    struct timeval now = {c.sec, c.usec};
    struct timeval tv = drl::addMsToTimeval(now, c.ms);
    EXPECT_EQ(tv.tv_sec, c.outSec) << c.ms;
    EXPECT_EQ(tv.tv_usec, c.outUsec) << c.ms;
    struct timespec ts = drl::addMsToTimespec(now, c.ms);
    EXPECT_EQ(ts.tv_sec, c.outSec) << c.ms;
    EXPECT_EQ(ts.tv_nsec, c.outUsec * 1000) << c.ms;
    // Pthread timed waits accept only this range of nanoseconds and answer EINVAL outside it.
    EXPECT_GE(ts.tv_nsec, 0);
    EXPECT_LT(ts.tv_nsec, 1000000000);
  }
}

TEST(Deadline, ClockFunctionsAreRelativeToNow) {
  struct timeval before, after, tv;
  // Clock readings before and after enclose the one taken inside the call, so no tolerance is
  // needed as long as the system clock is not set in between.
  gettimeofday(&before, nullptr);
  EXPECT_EQ(calcExpirationMsTv(1500, &tv), 0);
  gettimeofday(&after, nullptr);
  auto us = [](const timeval& t) { return int64_t(t.tv_sec) * 1000000 + t.tv_usec; };
  EXPECT_GE(us(tv), us(before) + 1500000);
  EXPECT_LE(us(tv), us(after) + 1500000);
  struct timespec ts;
  // When the current second is less than 20 ms old, the subtraction must borrow from the seconds.
  EXPECT_EQ(calcExpirationMsTs(-20, &ts), 0);
  EXPECT_GE(ts.tv_nsec, 0);
  EXPECT_LT(ts.tv_nsec, 1000000000);
}

// The root directory shows that a path need not be a regular file to count. Null and the empty
// path give 0 like a path that is not there.
TEST(TestFileExists, StatDecides) {
  EXPECT_EQ(testFileExists(nullptr), 0);
  EXPECT_EQ(testFileExists("/"), 1);
  EXPECT_EQ(testFileExists("/proc/self/exe"), 1);
  EXPECT_EQ(testFileExists("/nonexistent-dir-for-drl/x"), 0);
  EXPECT_EQ(testFileExists(""), 0);
}

TEST(DrlFatalDeathTest, WritesTextVerbatimAndExitsOne) {
  // The threadsafe style runs the binary again for the death statement instead of going on in a
  // plain fork, which matters once a process has started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // '$' without REG_NEWLINE matches only at the very end: no line break is added.
  EXPECT_EXIT(drlFatal("no %s format %d here"), ::testing::ExitedWithCode(1),
              "^Fatal program error : no %s format %d here$");
  // Null text leaves just the prefix, and the exit code is still 1.
  EXPECT_EXIT(drlFatal(nullptr), ::testing::ExitedWithCode(1), "^Fatal program error : $");
}

}  // namespace
