#include <gtest/gtest.h>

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

}  // namespace
