// The Bayer conversion against frames worked out by hand, and its refusals.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "camera/BayerToRgb24.h"

namespace {

using Rgb = std::vector<int>;

Rgb convert(const std::vector<uint8_t>& src, int w, int h) {
  // The 0xEE filler makes a byte that the conversion failed to write stand out in the comparison.
  std::vector<uint8_t> dst(static_cast<size_t>(w) * h * 3, 0xEE);
  // ASSERT_TRUE would not compile here, as it returns without a value and this function returns
  // one.
  EXPECT_TRUE(bayerToRgb24(dst.data(), src.data(), w, h));
  return Rgb(dst.begin(), dst.end());
}

TEST(BayerToRgb24, FourByTwoTakesEveryColourFromInside) {
  // B G B G / G R G R: every site is on the border.
  const std::vector<uint8_t> src = {10, 20, 30, 40,
                                    50, 60, 70, 80};
  // Each triple is red, green, blue. At (0,0) the site itself is blue 10, red is the one inner
  // neighbour 60, and green is (20 + 50) >> 1 = 35.
  const Rgb want = {
      60, 35, 10,  60, 20, 10,  80, 55, 30,  80, 40, 30,   // row 0
      60, 50, 10,  60, 35, 10,  80, 70, 30,  80, 55, 30};  // row 1
  EXPECT_EQ(convert(src, 4, 2), want);
}

TEST(BayerToRgb24, FourByFourMeansTruncateAndInteriorSitesUseAllNeighbours) {
  // (1,0) = 11 makes the means at (0,0) and (1,1) truncate: 51 >> 1 = 25, 181 >> 2 = 45.
  const std::vector<uint8_t> src = {200, 11, 180, 30,
                                     40, 250, 60, 230,
                                    160, 70, 140, 90,
                                    100, 210, 120, 190};
  // The inner site (2,2) has blue 140, red (250 + 230 + 210 + 190) >> 2 = 220 and green (70 + 90 +
  // 60 + 120) >> 2 = 85.
  const Rgb want = {
      250, 25, 200,  250, 11, 200,  230, 45, 180,  230, 30, 180,
      250, 40, 200,  250, 45, 170,  240, 60, 160,  230, 45, 180,
      210, 85, 160,  230, 70, 150,  220, 85, 140,  190, 90, 140,
      210, 100, 160, 210, 85, 160,  190, 120, 140, 190, 105, 140};
  EXPECT_EQ(convert(src, 4, 4), want);
}

// Four neighbours of 255 add up to 1020, which no longer fits a byte. Sums kept in 8 bits would
// show up here as wrong values.
TEST(BayerToRgb24, UniformFramesStayUniformWithoutOverflow) {
  for (int v : {0, 1, 128, 255}) {
    std::vector<uint8_t> src(352 * 288, static_cast<uint8_t>(v));
    Rgb out = convert(src, 352, 288);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], v) << "byte " << i;
  }
}

// Both sides must be positive and even. Each bad pair breaks this in its own way, and a refusal
// has to come before the first byte is written.
TEST(BayerToRgb24, OddOrEmptySizesWriteNothing) {
  std::vector<uint8_t> src(64, 7);
  std::vector<uint8_t> dst(64 * 3, 0xEE);
  const int sizes[][2] = {{0, 0}, {0, 2}, {4, 0}, {-2, 2}, {3, 2}, {4, 3}, {1, 1}};
  for (const auto& s : sizes) {
    EXPECT_FALSE(bayerToRgb24(dst.data(), src.data(), s[0], s[1])) << s[0] << "x" << s[1];
  }
  for (uint8_t b : dst) ASSERT_EQ(b, 0xEE);
}

// The conversion table transcribed site by site, without any of the row-wise shortcuts.
std::vector<uint8_t> reference(const std::vector<uint8_t>& src, int w, int h) {
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
  auto at = [&](int x, int y) { return static_cast<int>(src[static_cast<size_t>(y) * w + x]); };
  for (int i = 0; i < w * h; ++i) {
    int y = i / w, x = i % w, r, g, b;
    int own = at(x, y);
    // i <= w also covers the first site of row 1. That does no harm, because only the branches for
    // even rows read firstRow.
    bool firstRow = i <= w, lastRow = i >= (h - 1) * w, firstCol = x == 0, lastCol = x == w - 1;
    // The width is even, so i and x have the same parity. Width and height being even also means
    // that this site is never in the last column or row, and x + 1 and y + 1 stay inside the
    // frame.
    if (y % 2 == 0 && i % 2 == 0) {
      b = own;
      if (firstRow || firstCol) {
        r = at(x + 1, y + 1);
        g = (at(x + 1, y) + at(x, y + 1)) >> 1;
      } else {
        r = (at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1)) >> 2;
        g = (at(x - 1, y) + at(x + 1, y) + at(x, y + 1) + at(x, y - 1)) >> 2;
      }
    } else if (y % 2 == 0) {
      g = own;
      // On a border the means shrink to the neighbour that surely exists: red from below, blue
      // from the left. x is odd here, so x - 1 is at least 0.
      if (firstRow || lastCol) {
        r = at(x, y + 1);
        b = at(x - 1, y);
      } else {
        r = (at(x, y + 1) + at(x, y - 1)) >> 1;
        b = (at(x - 1, y) + at(x + 1, y)) >> 1;
      }
    } else if (i % 2 == 0) {
      g = own;
      if (lastRow || firstCol) {
        r = at(x + 1, y);
        b = at(x, y - 1);
      } else {
        r = (at(x - 1, y) + at(x + 1, y)) >> 1;
        b = (at(x, y + 1) + at(x, y - 1)) >> 1;
      }
    } else {
      r = own;
      // This site has odd x and y, so the left and upper neighbours exist and only the far edges
      // need the shorter form.
      if (lastRow || lastCol) {
        g = (at(x - 1, y) + at(x, y - 1)) >> 1;
        b = at(x - 1, y - 1);
      } else {
        g = (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1)) >> 2;
        b = (at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1)) >> 2;
      }
    }
    out[3 * static_cast<size_t>(i)] = static_cast<uint8_t>(r);
    out[3 * static_cast<size_t>(i) + 1] = static_cast<uint8_t>(g);
    out[3 * static_cast<size_t>(i) + 2] = static_cast<uint8_t>(b);
  }
  return out;
}

// Random frames of widths below, at and past the 16-pixel blocks of the row-wise code, and
// every value extreme.
TEST(BayerToRgb24, RandomFramesMatchTheTableSiteBySite) {
  // The fixed seed gives the same frames in each run, which makes a failure repeatable.
  std::mt19937 rng(11);
  const int sizes[][2] = {{2, 2}, {4, 2}, {16, 4}, {18, 4}, {20, 6}, {34, 8}, {50, 10}, {352, 288}};
  for (const auto& sz : sizes) {
    const int w = sz[0], h = sz[1];
    for (int round = 0; round < 3; ++round) {
      std::vector<uint8_t> src(static_cast<size_t>(w) * h);
      // Round 2 uses only 0 and 255, the values most likely to expose a wrong rounding or an
      // overflow in the block code; the other rounds use any byte.
      for (uint8_t& v : src) v = round == 2 ? static_cast<uint8_t>((rng() & 1) * 255) : static_cast<uint8_t>(rng());
      std::vector<uint8_t> got(src.size() * 3);
      ASSERT_TRUE(bayerToRgb24(got.data(), src.data(), w, h));
      ASSERT_EQ(got, reference(src, w, h)) << w << "x" << h << " round " << round;
    }
  }
}

}  // namespace
