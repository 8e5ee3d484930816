#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/DrlFatalException.h"
#include "tests/vision/vision_test_util.h"
#include "vision/contour.h"
#include "vision/measure.h"
#include "vision/segment.h"
#include "vision/ulq_ops.h"

namespace drl::vision {
namespace {

using test::at;
using test::mask;

struct Measured {
  int32_t area = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float cx = 0, cy = 0;
  float f[kFeatureCount] = {};
  std::vector<float> radial;
  UlqImagePtr object, contour;
  int status = -1;
};

// Extracts the first object of a binary mask and measures it.
Measured measureFirst(ULQIMAGE* binary, int n_radial = 360) {
  Measured m;
  m.object = allocate_ulq(binary->width, binary->height, 1);
  m.contour = allocate_ulq(binary->width, binary->height, 1);
  std::vector<int32_t> queue(static_cast<std::size_t>(binary->pixel_count));
  ulq_extract_object(0.0f, queue, binary, m.object.get(), &m.area, &m.x0, &m.y0, &m.x1, &m.y1, &m.cx, &m.cy);
  m.radial.assign(static_cast<std::size_t>(n_radial), -1.0f);
  if (m.area > 0) {
    m.status = drl_measure_features(m.object.get(), m.contour.get(), m.area, m.x0, m.y0, m.x1, m.y1,
                                    m.cx, m.cy, m.f, n_radial, m.radial.data());
  }
  return m;
}

TEST(VisionSegment, ConstantImageGivesNothing) {
  UlqImagePtr colour = allocate_ulq(40, 30, 3);
  std::memset(colour->pixels.get(), 90, 40 * 30 * 3);
  UlqImagePtr out = allocate_ulq(40, 30, 1);
  ASSERT_EQ(drl_segment_image(colour.get(), out.get(), 0, 2, 1.0f, 1, 1, 1, 1, 100000), 0);
  for (int i = 0; i < 1200; ++i) ASSERT_EQ(out->pixels[i], 0);
}

TEST(VisionSegment, GreyValuesWrapAround) {
  // Weights of 2 turn white into 510, stored as 254: a bright square on white background then
  // becomes darker than its surroundings.
  UlqImagePtr colour = allocate_ulq(40, 40, 3);
  for (int i = 0; i < 1600; ++i) {
    const int x = i % 40, y = i / 40;
    const unsigned char v = (x >= 10 && x < 30 && y >= 10 && y < 30) ? 100 : 255;
    std::memset(&colour->pixels[3 * i], v, 3);
  }
  UlqImagePtr out = allocate_ulq(40, 40, 1);
  ASSERT_EQ(drl_segment_image(colour.get(), out.get(), 0, 0, 0.0f, 2, 2, 2, 1, 100000), 0);
  // Grey 200 inside, 254 outside: the objects found are the surroundings, not the square.
  EXPECT_EQ(at(*out, 20, 20), 0);
  EXPECT_EQ(at(*out, 5, 5), 255);
  // Inverting the same grey image finds the square.
  ASSERT_EQ(drl_segment_image(colour.get(), out.get(), -1, 0, 0.0f, 2, 2, 2, 1, 100000), 0);
  EXPECT_EQ(at(*out, 20, 20), 255);
  EXPECT_EQ(at(*out, 5, 5), 0);
}

TEST(VisionSegment, FindsObjectsOnASlopedBackground) {
  const int w = 120, h = 90;
  UlqImagePtr colour = allocate_ulq(w, h, 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int v = 30 + x / 3 + y / 4;
      if ((x - 40) * (x - 40) + (y - 45) * (y - 45) < 144) v += 120;
      if (x >= 80 && x < 100 && y >= 20 && y < 35) v += 120;
      std::memset(&colour->pixels[3 * (y * w + x)], v, 3);
    }
  }
  UlqImagePtr out = allocate_ulq(w, h, 1);
  ASSERT_EQ(drl_segment_image(colour.get(), out.get(), 0, 2, 0.5f, 1, 1, 1, 50, 5000), 0);
  std::vector<int32_t> queue(w * h);
  UlqImagePtr obj = allocate_ulq(w, h, 1);
  std::vector<int32_t> areas;
  for (;;) {
    int32_t a, x0, y0, x1, y1;
    float cx, cy;
    ulq_extract_object(0.0f, queue, out.get(), obj.get(), &a, &x0, &y0, &x1, &y1, &cx, &cy);
    if (a == 0) break;
    areas.push_back(a);
  }
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_NEAR(areas[0], 300, 30);  // the bar, first in raster order
  EXPECT_NEAR(areas[1], 440, 40);  // the disk
}

TEST(VisionPolynomialFit, RecoversAPlaneAndRejectsBadOrders) {
  UlqImagePtr src = allocate_ulq(21, 11, 1);
  // x and y are centred: x = c - 10, y = r - 5; p = 100 + 2x - 3y.
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 21; ++c) src->pixels[r * 21 + c] = static_cast<unsigned char>(100 + 2 * (c - 10) - 3 * (r - 5));
  UlqImagePtr dst = allocate_ulq(21, 11, 1);
  float work[3 * 3 + 6];
  int pivots[9];
  float coef[20][20] = {};
  ASSERT_EQ(ulq_polynomial_fit(1, 1, work, pivots, coef, src.get(), dst.get()), 0);
  EXPECT_NEAR(coef[0][0], 100.0f, 1e-3);
  EXPECT_NEAR(coef[1][0], 2.0f, 1e-4);
  EXPECT_NEAR(coef[0][1], -3.0f, 1e-4);
  for (int i = 0; i < 21 * 11; ++i) EXPECT_NEAR(dst->pixels[i], src->pixels[i], 1);
  EXPECT_EQ(ulq_polynomial_fit(1, 20, work, pivots, coef, src.get(), dst.get()), -2);
  EXPECT_EQ(ulq_polynomial_fit(4, 1, work, pivots, coef, src.get(), dst.get()), -2);
  // A single-row image cannot determine a y term: the equations are singular.
  UlqImagePtr row = allocate_ulq(21, 1, 1);
  ASSERT_EQ(ulq_polynomial_fit(1, 1, work, pivots, coef, row.get(), dst.get()), -1);
  UlqImagePtr colour = allocate_ulq(21, 1, 3);
  UlqImagePtr out = allocate_ulq(21, 1, 1);
  EXPECT_EQ(drl_segment_image(colour.get(), out.get(), 0, 1, 0.0f, 1, 1, 1, 1, 100), kSegmentFitFailed);
}

TEST(VisionMeasure, SquareFeatures) {
  UlqImagePtr img = mask(100, 80, [](int x, int y) { return x >= 30 && x < 70 && y >= 20 && y < 60; });
  Measured m = measureFirst(img.get());
  ASSERT_EQ(m.status, 0);
  EXPECT_EQ(m.f[kFeatArea], 1600.0f);
  EXPECT_EQ(m.f[kFeatXMin], 30.0f);
  EXPECT_EQ(m.f[kFeatYMin], 20.0f);
  EXPECT_EQ(m.f[kFeatXMax], 69.0f);
  EXPECT_EQ(m.f[kFeatYMax], 59.0f);
  EXPECT_FLOAT_EQ(m.f[kFeatCentreX], 49.5f);
  EXPECT_FLOAT_EQ(m.f[kFeatCentreY], 39.5f);
  // 156 moves around a 40 x 40 square, 157 list entries, closed to 158.
  EXPECT_EQ(m.f[kFeatContourEntries], 158.0f);
  EXPECT_NEAR(m.f[kFeatCompactness], 1600.0f * 12.566371f / (158.0f * 158.0f) / 1.3f, 1e-6);
  // phi1 of a square is 1/6 (plus the pixel grid's 1/(6 * area)); the others vanish.
  EXPECT_NEAR(m.f[kFeatMoments], (1600.0 * 1600.0 - 1600.0) / (6.0 * 1600.0 * 1600.0), 1e-6);
  for (int i = 1; i < 7; ++i) EXPECT_NEAR(m.f[kFeatMoments + i], 0.0f, 1e-9) << i;
  EXPECT_EQ(m.f[kFeatHoleCount], 0.0f);
  EXPECT_EQ(m.f[kFeatHoleFraction], 0.0f);
  float sum = 0;
  for (float r : m.radial) sum += r;
  EXPECT_NEAR(sum, 1.0f, 1e-4);
  for (int i = 33; i < kFeatureCount; ++i) EXPECT_EQ(m.f[i], 0.0f);
  // The contour image holds the contour; the object mask 0, 128 and 255 only.
  EXPECT_EQ(at(*m.contour, 30, 20), 255);
  EXPECT_EQ(at(*m.object, 30, 20), 128);
  EXPECT_EQ(at(*m.object, 50, 40), 255);
  for (int i = 0; i < m.object->pixel_count; ++i) {
    const int v = m.object->pixels[i];
    ASSERT_TRUE(v == 0 || v == 128 || v == 255);
  }
}

TEST(VisionMeasure, BarOrientations) {
  struct Case {
    const char* name;
    bool (*inside)(int, int);
    float degrees;
  } cases[] = {
      {"horizontal", [](int x, int y) { return x >= 20 && x < 80 && y >= 45 && y < 55; }, 0.0f},
      {"vertical", [](int x, int y) { return x >= 45 && x < 55 && y >= 20 && y < 80; }, 90.0f},
      {"down-right", [](int x, int y) { return std::abs(x - y) <= 3 && x + y > 40 && x + y < 160; }, 45.0f},
      {"up-right", [](int x, int y) { return std::abs(x + y - 100) <= 3 && std::abs(x - y) < 60; }, -45.0f},
  };
  for (const Case& c : cases) {
    UlqImagePtr img = mask(100, 100, c.inside);
    Measured m = measureFirst(img.get());
    EXPECT_NEAR(m.f[kFeatOrientation], c.degrees, 1e-3) << c.name;
    const float r = c.degrees / 180.0f * 3.141592654f;
    EXPECT_NEAR(m.f[9], std::cos(r), 1e-5) << c.name;
    EXPECT_NEAR(m.f[10], std::sin(r), 1e-5) << c.name;
    EXPECT_GT(m.f[kFeatEccentricity], 0.5f) << c.name;
  }
}

TEST(VisionMeasure, DiskAndRingWithHole) {
  auto disk = [](int x, int y) { return (x - 50) * (x - 50) + (y - 50) * (y - 50) <= 900; };
  UlqImagePtr img = mask(100, 100, disk);
  Measured d = measureFirst(img.get());
  EXPECT_NEAR(d.f[kFeatMoments], 1.0 / (2.0 * 3.14159265), 2e-3);
  EXPECT_NEAR(d.f[kFeatMoments + 1], 0.0f, 1e-6);
  EXPECT_EQ(d.f[kFeatHoleCount], 0.0f);
  float lo = 1, hi = 0;
  for (float r : d.radial) lo = std::min(lo, r), hi = std::max(hi, r);
  EXPECT_LT(hi - lo, 0.1f / 360);  // nearly constant

  auto ring = [&](int x, int y) { return disk(x, y) && (x - 50) * (x - 50) + (y - 50) * (y - 50) > 100; };
  UlqImagePtr rimg = mask(100, 100, ring);
  int hole = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) hole += disk(x, y) && !ring(x, y);
  Measured r = measureFirst(rimg.get());
  EXPECT_FLOAT_EQ(r.f[kFeatHoleCount], 0.01f);
  EXPECT_FLOAT_EQ(r.f[kFeatHoleFraction], static_cast<float>(hole) / (r.area + hole));
  EXPECT_NEAR(r.f[kFeatHoleMoments], 1.0 / (2.0 * 3.14159265), 0.01);
}

TEST(VisionMeasure, SmallHolesAndHolesNearTheWindowEdgeDoNotCount) {
  // A 5-pixel hole (a plus sign) and a larger one touching the two-pixel margin of the window.
  UlqImagePtr img = mask(60, 60, [](int x, int y) {
    if (!(x >= 10 && x < 50 && y >= 10 && y < 50)) return false;
    const bool plus = (x == 20 && y >= 19 && y <= 21) || (y == 20 && x >= 19 && x <= 21);
    const bool edge = x >= 11 && x <= 13 && y >= 35 && y <= 40;
    return !plus && !edge;
  });
  Measured m = measureFirst(img.get());
  EXPECT_EQ(m.f[kFeatHoleCount], 0.0f);
}

TEST(VisionMeasure, ManyHolesSaturate) {
  // 11 x 11 holes of 9 pixels.
  UlqImagePtr img = mask(140, 140, [](int x, int y) {
    if (!(x >= 5 && x < 135 && y >= 5 && y < 135)) return false;
    return !((x - 10) % 11 < 3 && (y - 10) % 11 < 3 && x >= 10 && y >= 10 && x < 131 && y < 131);
  });
  Measured m = measureFirst(img.get());
  EXPECT_EQ(m.f[kFeatHoleCount], 1.0f);
  EXPECT_FLOAT_EQ(m.f[kFeatHoleFraction], 1089.0f / (m.area + 1089.0f));
}

TEST(VisionContour, TwoByTwoSquareList) {
  UlqImagePtr obj = mask(6, 6, [](int x, int y) { return x >= 2 && x <= 3 && y >= 2 && y <= 3; });
  UlqImagePtr scratch = allocate_ulq(6, 6, 1);
  int32_t list[36];
  int32_t count = -1;
  ASSERT_EQ(ulq_edgetrace(obj.get(), scratch.get(), list, 36, &count, 2 * 6 + 2), 0);
  ASSERT_EQ(count, 5);
  const int32_t s = 14, br = 21, bl = 20;
  EXPECT_EQ(std::vector<int32_t>(list, list + 5), (std::vector<int32_t>{s, br, bl, s, s}));
  // A start whose left neighbour is object is refused.
  ASSERT_EQ(ulq_edgetrace(obj.get(), scratch.get(), list, 36, &count, 2 * 6 + 3), 0);
  EXPECT_EQ(count, 0);
  // A trace that does not fit the list fails.
  EXPECT_EQ(ulq_edgetrace(obj.get(), scratch.get(), list, 4, &count, 14), -1);
  UlqImagePtr two = mask(6, 6, [](int x, int y) { return x >= 2 && x <= 3 && y >= 2 && y <= 3; });
  Measured m = measureFirst(two.get());
  EXPECT_EQ(m.f[kFeatContourEntries], 6.0f);
}

TEST(VisionMeasure, OnePixelObjectHasAZeroProfile) {
  UlqImagePtr img = mask(20, 20, [](int x, int y) { return x == 7 && y == 9; });
  Measured m = measureFirst(img.get(), 36);
  EXPECT_EQ(m.f[kFeatContourEntries], 2.0f);
  EXPECT_EQ(at(*m.object, 7, 9), 128);
  for (float r : m.radial) EXPECT_EQ(r, 0.0f);
  for (float f : m.f) EXPECT_TRUE(std::isfinite(f));
}

TEST(VisionMeasure, ObjectsAtTheTopMeasureLikeTheSameObjectLower) {
  // The chain code and the marks are kept apart: an object in the first rows traces the same
  // contour as its copy further down.
  auto shape = [](int dy) {
    return [dy](int x, int y) {
      y -= dy;
      return y >= 1 && y < 30 && x >= 5 && x < 150 && (x < 40 || y < 6 || x > 140);
    };
  };
  UlqImagePtr top = mask(160, 80, shape(0));
  UlqImagePtr low = mask(160, 80, shape(40));
  Measured a = measureFirst(top.get());
  Measured b = measureFirst(low.get());
  EXPECT_EQ(a.f[kFeatContourEntries], b.f[kFeatContourEntries]);
  for (int i = 0; i < 360; ++i) ASSERT_FLOAT_EQ(a.radial[i], b.radial[i]) << i;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 160; ++x) ASSERT_EQ(at(*a.object, x, y), at(*b.object, x, y + 40)) << x << "," << y;
}

TEST(VisionMeasure, RowZeroPixelsAreErasedAndColumnZeroCountsAsOne) {
  // Row-0 pixels are reached but never expanded: the object's row-0 pixels are components of
  // their own and, with a minimum fraction, erased.
  UlqImagePtr img = mask(30, 30, [](int x, int y) { return x >= 0 && x < 10 && y >= 0 && y < 10; });
  std::vector<int32_t> queue(900);
  UlqImagePtr obj = allocate_ulq(30, 30, 1);
  int32_t a, x0, y0, x1, y1;
  float cx, cy;
  ulq_extract_object(0.01f, queue, img.get(), obj.get(), &a, &x0, &y0, &x1, &y1, &cx, &cy);
  // Row 0 and (0, 1) are seeds of their own and erased; column 0 below them is reached from
  // column 1: 9 x 9 + 8 pixels.
  EXPECT_EQ(a, 89);
  EXPECT_EQ(y0, 1);
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(at(*img, 5, 0), 0);
  EXPECT_EQ(at(*img, 0, 1), 0);
  float f[kFeatureCount], radial[36];
  UlqImagePtr contour = allocate_ulq(30, 30, 1);
  ASSERT_EQ(drl_measure_features(obj.get(), contour.get(), a, x0, y0, x1, y1, cx, cy, f, 36, radial), 0);
  EXPECT_TRUE(std::isfinite(f[kFeatMoments]));
}

// A line one pixel thick is walked there and back: its chain is longer than the image has
// pixels, so the trace fails. Measurement still returns 0, with the start pixel as contour.
TEST(VisionMeasure, FailedTraceIsMeasuredAsTheStartPixel) {
  UlqImagePtr line = mask(4, 1, [](int, int) { return true; });
  UlqImagePtr contour = allocate_ulq(4, 1, 1);
  float f[kFeatureCount], radial[8];
  ASSERT_EQ(drl_measure_features(line.get(), contour.get(), 4, 0, 0, 3, 0, 1.5f, 0.0f, f, 8, radial), 0);
  EXPECT_EQ(f[kFeatContourEntries], 2.0f);
  EXPECT_EQ(f[kFeatArea], 4.0f);
  EXPECT_EQ(at(*contour, 0, 0), 255);
}

TEST(VisionMeasure, RejectsBadArguments) {
  UlqImagePtr img = mask(10, 10, [](int x, int y) { return x == 5 && y == 5; });
  UlqImagePtr contour = allocate_ulq(10, 10, 1);
  float f[kFeatureCount], radial[361];
  EXPECT_THROW(drl_measure_features(img.get(), contour.get(), 1, 5, 5, 5, 5, 5, 5, f, 361, radial), DrlFatalException);
  EXPECT_THROW(drl_measure_features(img.get(), contour.get(), 1, 5, 5, 5, 5, 5, 5, f, 0, radial), DrlFatalException);
  EXPECT_THROW(drl_measure_features(img.get(), contour.get(), 1, 5, 5, 12, 5, 5, 5, f, 36, radial), DrlFatalException);
}

}  // namespace
}  // namespace drl::vision
