#include <gtest/gtest.h>

#include <climits>

#include "support/timevalSubtract.h"

namespace {

struct Case {
  long xs, xu, ys, yu;
  long rs, ru;
  int nonNegative;
};

TEST(TimevalSubtract, Table) {
  const Case cases[] = {
      {10, 0, 10, 0, 0, 0, 1},              // equal
      {10, 0, 10, 1, -1, 999999, 0},        // one microsecond before
      {10, 500000, 9, 700000, 0, 800000, 1},  // borrow
      {12, 250000, 10, 250000, 2, 0, 1},
      {5, 0, 7, 0, -2, 0, 0},
      {3, 999999, 3, 0, 0, 999999, 1},
      {3, 0, 1, 2500000, -1, 500000, 0},    // y not normalised: 3.5 s
      {8, 3000000, 5, 0, 6, 0, 1},          // x with surplus microseconds
  };
  for (const Case& c : cases) {
    struct timeval x = {c.xs, c.xu};
    struct timeval y = {c.ys, c.yu};
    struct timeval r = {0, 0};
    long before = y.tv_sec * 1000000 + y.tv_usec;
    EXPECT_EQ(timevalSubtract(&x, &y, &r), c.nonNegative) << c.xs << "." << c.xu << " - " << c.ys << "." << c.yu;
    EXPECT_EQ(r.tv_sec, c.rs) << c.xs << "." << c.xu << " - " << c.ys << "." << c.yu;
    EXPECT_EQ(r.tv_usec, c.ru) << c.xs << "." << c.xu << " - " << c.ys << "." << c.yu;
    EXPECT_EQ(y.tv_sec * 1000000 + y.tv_usec, before) << "y denotes the same moment";
    EXPECT_EQ(x.tv_sec, c.xs);
    EXPECT_EQ(x.tv_usec, c.xu);
  }
}

struct MsCase {
  const char* what;
  long ds, du, ns, nu;
  int ms;
};

TEST(TimevalSubtract, MillisecondsLeftToADeadline) {
  const MsCase cases[] = {
      {"passed by a microsecond", 10, 0, 10, 1, -1},
      {"passed by seconds", 5, 0, 7, 500000, -1},
      {"exactly at the deadline", 10, 250000, 10, 250000, 0},
      {"a microsecond left rounds up", 10, 1, 10, 0, 1},
      {"sub-millisecond rest rounds up", 12, 1001, 10, 0, 2002},
      {"whole milliseconds stay", 3, 500000, 1, 700000, 1800},
      {"now not normalised", 4, 0, 1, 2500000, 500},
      {"just below the clamp", INT_MAX / 1000, 646000, 0, 0, INT_MAX - 1},
      {"rounding up past INT_MAX is clamped", INT_MAX / 1000, 647001, 0, 0, INT_MAX},
      {"far beyond INT_MAX is clamped", 3000000, 0, 0, 0, INT_MAX},
  };
  for (const MsCase& c : cases) {
    const struct timeval deadline = {c.ds, c.du};
    const struct timeval now = {c.ns, c.nu};
    EXPECT_EQ(timevalMsLeft(deadline, now), c.ms) << c.what;
    EXPECT_EQ(deadline.tv_sec, c.ds) << c.what;
    EXPECT_EQ(now.tv_usec, c.nu) << c.what;
  }
}

TEST(TimevalSubtract, MillisecondsUntilReadsTheWallClock) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  struct timeval past = now;
  past.tv_sec -= 1;
  EXPECT_EQ(timevalMsUntil(past), -1);
  struct timeval later = now;
  later.tv_sec += 3600;
  const int left = timevalMsUntil(later);
  EXPECT_LE(left, 3600 * 1000);
  EXPECT_GT(left, 3500 * 1000);
}

}  // namespace
