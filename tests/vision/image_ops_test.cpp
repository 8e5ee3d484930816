/*
 * Pins down the exact arithmetic and edge behaviour of the low-level image and array operations
 * that the vision code is built on. Most tests paint a small mask, run one operation and compare
 * single pixels or numbers with values worked out by hand. Extraction and clutter removal change
 * the source image in place and use a queue from the caller, sized here at one entry per pixel.
 * Tests that write to numbered slots free them at the end, because a slot is reached by number
 * from anywhere and would outlive the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "support/DrlFatalException.h"
#include "tests/vision/vision_test_util.h"
#include "vision/ulq_arrays.h"
#include "vision/ulq_ops.h"

namespace drl::vision {
namespace {

using test::at;
using test::mask;

// The expected byte is the low eight bits of the truncated integer: 510 is 256 + 254 and gives
// 254, -0.9 truncates to 0, and -1.5 truncates to -1, whose low byte is 255.
TEST(VisionToByte, TruncatesTowardZeroAndKeepsLowBits) {
  struct Case {
    float in;
    int out;
  } cases[] = {{0.0f, 0},     {254.9f, 254}, {255.0f, 255}, {256.0f, 0},      {510.0f, 254},
               {-0.9f, 0},    {-1.0f, 255},  {-1.5f, 255},  {-256.0f, 0},     {1e10f, 0},
               {3e9f, 0},     {-3e9f, 0},    {4294967296.0f + 512.0f, 0},     {16777216.0f + 2.0f, 2}};
  for (const Case& c : cases) EXPECT_EQ(ulq_to_byte(c.in), c.out) << c.in;
  // NaN and the infinities have no integer part, and a plain cast of them is undefined in C++, so
  // a fixed result of 0 is required.
  EXPECT_EQ(ulq_to_byte(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(ulq_to_byte(std::numeric_limits<float>::infinity()), 0);
  EXPECT_EQ(ulq_to_byte(-std::numeric_limits<float>::infinity()), 0);
}

TEST(VisionSlots, AllocateFreeAndRangeChecks) {
  ULQIMAGE* image = ulq_allocate_structure(7, 5, 4, 3);
  ASSERT_EQ(image, ulq_slot(7));
  // The pixel count leaves out the channels, 5 x 4 = 20, while the byte count includes them, 20 x
  // 3 = 60.
  EXPECT_EQ(image->pixel_count, 20);
  EXPECT_EQ(ulq_byte_count(*image), 60u);
  EXPECT_STREQ(image->name, "");
  ulq_free_structure(7);
  EXPECT_EQ(ulq_slot(7), nullptr);
  ulq_free_structure(7);  // empty stays empty
  // Slot numbers are checked at both ends, 40 and -1; the third allocation has a valid slot but a
  // negative width.
  EXPECT_THROW(ulq_slot(40), DrlFatalException);
  EXPECT_THROW(ulq_allocate_structure(-1, 1, 1, 1), DrlFatalException);
  EXPECT_THROW(ulq_allocate_structure(3, -1, 1, 1), DrlFatalException);
  // A copy into a buffer too small is refused.
  UlqImagePtr big = allocate_ulq(10, 10, 1);
  ULQIMAGE* small = ulq_create_structure(8, 10);
  EXPECT_THROW(ulq_copy_structure(big.get(), small), DrlFatalException);
  ulq_free_structure(8);
}

TEST(VisionExtract, RasterOrderStrictFractionAndMarks) {
  // 20 x 20 image: a 2-pixel blob first in raster order, then a 3 x 3 square, then a 4 x 4 one.
  UlqImagePtr src = mask(20, 20, [](int x, int y) {
    return (y == 2 && (x == 10 || x == 11)) || (x >= 2 && x <= 4 && y >= 5 && y <= 7) ||
           (x >= 12 && x <= 15 && y >= 12 && y <= 15);
  });
  UlqImagePtr obj = allocate_ulq(20, 20, 1);
  std::vector<int32_t> queue(400);
  int32_t area = -1, x0, y0, x1, y1;
  float cx, cy;
  // 9 / 400 = 0.0225: a fraction of exactly 9/400 does not hand out the 3 x 3 square.
  ulq_extract_object(9.0f / 400.0f, queue, src.get(), obj.get(), &area, &x0, &y0, &x1, &y1, &cx, &cy);
  EXPECT_EQ(area, 16);
  // The box corners are inclusive, so a 4-pixel side runs from 12 to 15. The centre is the mean of
  // the pixel coordinates, (12 + 13 + 14 + 15) / 4 = 13.5.
  EXPECT_EQ(x0, 12);
  EXPECT_EQ(y0, 12);
  EXPECT_EQ(x1, 15);
  EXPECT_EQ(y1, 15);
  EXPECT_FLOAT_EQ(cx, 13.5f);
  EXPECT_FLOAT_EQ(cy, 13.5f);
  EXPECT_EQ(at(*obj, 13, 13), 255);
  EXPECT_EQ(at(*obj, 3, 6), 0);
  // The small ones were erased, the object is 254 in the source.
  EXPECT_EQ(at(*src, 10, 2), 0);
  EXPECT_EQ(at(*src, 3, 6), 0);
  EXPECT_EQ(at(*src, 13, 13), 254);
  // Even with no minimum size nothing is left to find: the small blobs were erased and a pixel of
  // 254 does not start an object. An area of 0 is the end signal that callers loop on.
  ulq_extract_object(0.0f, queue, src.get(), obj.get(), &area, &x0, &y0, &x1, &y1, &cx, &cy);
  EXPECT_EQ(area, 0);
}

TEST(VisionExtract, MinFractionZeroHandsOutEveryComponentInOrder) {
  UlqImagePtr src = mask(12, 12, [](int x, int y) {
    return (x == 0 && y == 5) ||                      // border pixel: never expanded
           (x == 1 && y == 5) ||                      // its neighbour, a component of its own
           (x >= 5 && x <= 7 && y >= 3 && y <= 4) ||  // 6 pixels
           (x == 9 && y == 9);
  });
  UlqImagePtr obj = allocate_ulq(12, 12, 1);
  std::vector<int32_t> queue(144);
  // Areas arrive in raster order of each component's first pixel: the block starting at y = 3, the
  // two pixels of row 5, then (9, 9).
  std::vector<int32_t> areas;
  for (;;) {
    int32_t area, x0, y0, x1, y1;
    float cx, cy;
    ulq_extract_object(0.0f, queue, src.get(), obj.get(), &area, &x0, &y0, &x1, &y1, &cx, &cy);
    if (area == 0) break;
    areas.push_back(area);
  }
  // The border pixel (0,5) is met first in its row and, never expanded, is a component of its
  // own; (1,5) then finds it handed out (254) and is another.
  EXPECT_EQ(areas, (std::vector<int32_t>{6, 1, 1, 1}));
  // With a minimum of 0 no component is too small, so each object pixel must have gone from 255 to
  // 254; a remaining 255 would mean a component was missed.
  for (int i = 0; i < 144; ++i) EXPECT_TRUE(src->pixels[i] == 0 || src->pixels[i] == 254);
}

TEST(VisionExtract, HandedOutObjectIsAWall) {
  UlqImagePtr src = mask(10, 10, [](int x, int y) { return y >= 2 && y <= 6 && x >= 2 && x <= 6; });
  src->pixels[4 * 10 + 4] = 254;  // part of an object handed out earlier
  // The index is y * width + x, so this is (7, 4). It touches the square's right side at x = 6 and
  // joins the component.
  src->pixels[4 * 10 + 7] = 255;
  UlqImagePtr obj = allocate_ulq(10, 10, 1);
  std::vector<int32_t> queue(100);
  int32_t area, x0, y0, x1, y1;
  float cx, cy;
  ulq_extract_object(0.0f, queue, src.get(), obj.get(), &area, &x0, &y0, &x1, &y1, &cx, &cy);
  EXPECT_EQ(area, 25);  // 25 - 1 (the 254) + 1 (the pixel at x = 7)
  // The area is the stronger check here, since the pixels handed out by this call become 254 as
  // well.
  EXPECT_EQ(at(*src, 4, 4), 254);
}

TEST(VisionClutter, KeepsComponentsWithinSizeLimits) {
  UlqImagePtr img = mask(30, 30, [](int x, int y) {
    return (x >= 2 && x <= 3 && y >= 2 && y <= 3) ||     // 4
           (x >= 10 && x <= 12 && y >= 10 && y <= 12) ||  // 9
           (x >= 20 && x <= 23 && y >= 20 && y <= 23);    // 16
  });
  img->pixels[2 * 30 + 2] = 17;  // any nonzero value counts as object
  std::vector<int32_t> queue(900);
  // Both limits are inclusive: the components of 4 and 9 pixels stay and the one of 16 goes.
  ulq_remove_clutter(4, 9, queue, img.get());
  // This pixel held 17; what is kept is rewritten to 255, so the result is a two-valued mask
  // whatever the input values were.
  EXPECT_EQ(at(*img, 2, 2), 255);
  EXPECT_EQ(at(*img, 11, 11), 255);
  EXPECT_EQ(at(*img, 21, 21), 0);
  for (int i = 0; i < 900; ++i) EXPECT_TRUE(img->pixels[i] == 0 || img->pixels[i] == 255);
}

TEST(VisionRankFilter, SixthOfNineForEveryOrder) {
  // Each value equals its own index in sorted order, so the output names the rank directly: 5 is
  // the sixth smallest, one above the true median of 4.
  std::vector<unsigned char> values = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    std::shuffle(values.begin(), values.end(), rng);
    UlqImagePtr src = allocate_ulq(3, 3, 1);
    for (int i = 0; i < 9; ++i) src->pixels[i] = values[i];
    UlqImagePtr dst = allocate_ulq(3, 3, 1);
    ulq_median_filter(src.get(), dst.get(), 3, 3);
    ASSERT_EQ(at(*dst, 1, 1), 5);
    EXPECT_EQ(at(*dst, 0, 0), values[0]);  // border keeps the source
  }
}

TEST(VisionRankFilter, FastPathMatchesGeneralSortAndWindowLimits) {
  std::mt19937 rng(11);
  UlqImagePtr src = allocate_ulq(37, 23, 1);
  // Only the values 0, 80, 160 and 240 occur, so nearly every window holds ties, which a shortcut
  // for 3 x 3 must rank just as a full sort does.
  for (int i = 0; i < src->pixel_count; ++i) src->pixels[i] = static_cast<unsigned char>(rng() % 4 * 80);
  UlqImagePtr fast = allocate_ulq(37, 23, 1);
  ulq_median_filter(src.get(), fast.get(), 3, 3);
  // The outermost pixels are skipped because a 3 x 3 window around them would reach outside the
  // image.
  for (int y = 1; y < 22; ++y) {
    for (int x = 1; x < 36; ++x) {
      float w[9];
      int k = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) w[k++] = at(*src, x + dx, y + dy);
      ulq_floatsort(w, 9);
      ASSERT_EQ(at(*fast, x, y), static_cast<int>(w[5])) << x << "," << y;
    }
  }
  // A 1 x 1 window is the identity (the rank position is clamped to the window).
  UlqImagePtr same = allocate_ulq(37, 23, 1);
  ulq_median_filter(src.get(), same.get(), 1, 1);
  EXPECT_EQ(0, std::memcmp(same->pixels.get(), src->pixels.get(), 37 * 23));
  // 33 x 33 = 1089 pixels exceed the window buffer.
  EXPECT_THROW(ulq_median_filter(src.get(), same.get(), 33, 33), DrlFatalException);
  // 31 x 33 = 1023 pixels fit the buffer. Both sides exceed the image's 23 rows, which is not an
  // error either.
  EXPECT_NO_THROW(ulq_median_filter(src.get(), same.get(), 31, 33));
}

TEST(VisionRenormalize, StretchesAndMapsConstantToLow) {
  UlqImagePtr img = allocate_ulq(4, 1, 1);
  const unsigned char v[4] = {10, 20, 30, 60};
  std::memcpy(img->pixels.get(), v, 4);
  // The range 10 to 60 is stretched to 0 to 255, so 20 becomes (20 - 10) * 255 / 50 = 51.
  ulq_renormalize(0, img.get(), 0.0f, 255.0f);
  EXPECT_EQ(img->pixels[0], 0);
  EXPECT_EQ(img->pixels[1], 51);
  EXPECT_EQ(img->pixels[3], 255);
  // A constant image has a range of zero, which cannot be divided by. Every pixel takes the low
  // value instead, and 3.7 is truncated to 3.
  std::memset(img->pixels.get(), 77, 4);
  ulq_renormalize(0, img.get(), 3.7f, 255.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(img->pixels[i], 3);
}

TEST(VisionDynamicRange, MaskFloorAndEmptySelection) {
  UlqImagePtr img = allocate_ulq(3, 3, 1);
  const unsigned char v[9] = {0, 10, 20, 30, 99, 50, 60, 70, 0};
  std::memcpy(img->pixels.get(), v, 9);
  float lo, hi, mean, dev;
  // The image serves as its own mask, so its two zero corners drop out and seven pixels summing to
  // 339 remain.
  const float returned = ulq_find_dynamic_range(0, img.get(), img.get(), &lo, &hi, &mean, &dev, 0.0f);
  EXPECT_FLOAT_EQ(returned, dev);
  EXPECT_FLOAT_EQ(lo, 10.0f);
  EXPECT_FLOAT_EQ(hi, 99.0f);
  EXPECT_FLOAT_EQ(mean, 339.0f / 7.0f);
  double sq = 0;
  // The deviation is the sample one, dividing by n - 1 = 6 and not by 7.
  for (int x : {10, 20, 30, 99, 50, 60, 70}) sq += (x - 339.0 / 7.0) * (x - 339.0 / 7.0);
  EXPECT_NEAR(dev, std::sqrt(sq / 6.0), 1e-4);
  // The mask is left as allocated and must select nothing; mean and deviation then have to be 0
  // rather than a division by a count of zero.
  UlqImagePtr none = allocate_ulq(3, 3, 1);
  ulq_find_dynamic_range(0, img.get(), none.get(), &lo, &hi, &mean, &dev, 0.0f);
  EXPECT_FLOAT_EQ(mean, 0.0f);
  EXPECT_FLOAT_EQ(dev, 0.0f);
  EXPECT_FLOAT_EQ(lo, 99.0f);  // the centre pixel, whatever the mask says
  EXPECT_FLOAT_EQ(hi, 99.0f);
}

TEST(VisionMorphology, DilateAndErodeOneSquare) {
  UlqImagePtr img = mask(9, 9, [](int x, int y) { return x >= 3 && x <= 5 && y >= 3 && y <= 5; });
  UlqImagePtr work = allocate_ulq(9, 9, 1);
  // One step grows the square from 3..5 to 2..6, corners included, so diagonal neighbours count.
  // The two erosions below then shrink it to the single pixel (4, 4).
  ulq_dilate(1, img.get(), work.get());
  EXPECT_EQ(at(*img, 2, 2), 255);
  EXPECT_EQ(at(*img, 1, 1), 0);
  ulq_erode(2, img.get(), work.get());
  EXPECT_EQ(at(*img, 4, 4), 255);
  EXPECT_EQ(at(*img, 3, 3), 0);
}

TEST(VisionGroi, WindowsPastTheEdgeAreZeroAndEvenWindowsGrowRight) {
  UlqImagePtr src = mask(6, 6, [](int, int) { return true; });
  ulq_groi(4, 3, 0, 0, src.get(), 3);
  ULQIMAGE* win = ulq_slot(3);
  ASSERT_EQ(win->width, 4);
  ASSERT_EQ(win->height, 3);
  // x from -1 to 2, y from -1 to 1.
  EXPECT_EQ(at(*win, 0, 0), 0);
  // Window pixel (1, 1) is source pixel (0, 0), and (3, 2) is source (2, 1).
  EXPECT_EQ(at(*win, 1, 1), 255);
  EXPECT_EQ(at(*win, 3, 2), 255);
  // A size of zero still yields one pixel, and the window already in the slot is replaced; only a
  // negative size is refused.
  ulq_groi(0, 0, 2, 2, src.get(), 3);
  EXPECT_EQ(ulq_slot(3)->pixel_count, 1);
  EXPECT_THROW(ulq_groi(-2, 3, 0, 0, src.get(), 3), DrlFatalException);
  ulq_free_structure(3);
}

TEST(VisionZoom, IdentityCopyAndResize) {
  UlqImagePtr src = mask(20, 10, [](int x, int) { return x >= 10; });
  ulq_zoom_image(0, 1.0f, 1.0f, src.get(), 4);
  EXPECT_EQ(0, std::memcmp(ulq_slot(4)->pixels.get(), src->pixels.get(), 200));
  ulq_zoom_image(1, 2.0f, 2.0f, src.get(), 4);
  EXPECT_EQ(ulq_slot(4)->width, 40);
  EXPECT_EQ(ulq_slot(4)->height, 20);
  // Doubling moves the edge from x = 10 to x = 20. Both probes lie ten columns from it, so
  // blending at the edge cannot affect them.
  EXPECT_EQ(at(*ulq_slot(4), 30, 10), 255);
  EXPECT_EQ(at(*ulq_slot(4), 10, 10), 0);
  ulq_free_structure(4);
}

TEST(VisionArrays, SortsAreStable) {
  float v[6] = {3, 1, 2, 1, -5, 3};
  ulq_floatsort(v, 6);
  EXPECT_EQ(std::vector<float>(v, v + 6), (std::vector<float>{-5, 1, 1, 2, 3, 3}));
  // "a" and "c" tie at 0.5 and must keep their input order, and the names have to move together
  // with their scores.
  float scores[3] = {0.5f, 0.2f, 0.5f};
  char names[3][kUlqNameRow] = {"a", "b", "c"};
  ulq_list_sort(scores, names, 3);
  EXPECT_STREQ(names[0], "b");
  EXPECT_STREQ(names[1], "a");
  EXPECT_STREQ(names[2], "c");
}

TEST(VisionArrays, LowpassIsCyclicAndPadsShortInputs) {
  float v[5] = {5, 0, 0, 0, 0};
  // The neighbours of element 0 are 4 and 1, so the single 5 spreads over indices 4, 0 and 1.
  ulq_lowpass_average(v, 5, 3);
  EXPECT_FLOAT_EQ(v[0], 5.0f / 3);
  EXPECT_FLOAT_EQ(v[1], 5.0f / 3);
  EXPECT_FLOAT_EQ(v[4], 5.0f / 3);
  EXPECT_FLOAT_EQ(v[2], 0.0f);
  // A window longer than the input wraps around as often as needed: 7 values of {2, 4} cycled
  // around value 0 are 4 2 4 [2] 4 2 4 -> 22 / 7.
  float w[2] = {2, 4};
  ulq_lowpass_average(w, 2, 7);
  EXPECT_FLOAT_EQ(w[0], 22.0f / 7);
  EXPECT_FLOAT_EQ(w[1], 20.0f / 7);
  float one[1] = {9};
  ulq_lowpass_average(one, 1, 7);
  EXPECT_FLOAT_EQ(one[0], 9.0f);
  // Length plus window may reach 2048 but not exceed it: 2041 + 7 passes and 2042 + 7 throws.
  std::vector<float> many(2048 - 7);
  EXPECT_NO_THROW(ulq_lowpass_average(many.data(), 2048 - 7, 7));
  many.resize(2048 - 6);
  EXPECT_THROW(ulq_lowpass_average(many.data(), 2048 - 6, 7), DrlFatalException);
}

TEST(VisionArrays, CorrelationIgnoresShiftAndReversal) {
  std::vector<float> ref(90), shifted(90), reversed(90), zero(90, 0.0f);
  for (int i = 0; i < 90; ++i) ref[i] = 1.0f + std::sin(i * 0.2f) + 0.3f * std::cos(i * 0.7f);
  for (int i = 0; i < 90; ++i) shifted[i] = ref[(i + 37) % 90];
  // The index 101 - i stays positive for every i up to 89, so the remainder is a valid index.
  for (int i = 0; i < 90; ++i) reversed[i] = ref[(90 + 11 - i) % 90];
  float r = 0;
  ulq_template_correlate(90, ref.data(), shifted.data(), &r);
  EXPECT_NEAR(r, 1.0f, 1e-6);
  ulq_template_correlate(90, ref.data(), reversed.data(), &r);
  EXPECT_NEAR(r, 1.0f, 1e-6);
  // An all-zero array has no length to normalise by; the score is defined as 0, whichever side it
  // is on.
  ulq_template_correlate(90, ref.data(), zero.data(), &r);
  EXPECT_EQ(r, 0.0f);
  ulq_template_correlate(90, zero.data(), ref.data(), &r);
  EXPECT_EQ(r, 0.0f);
  ulq_template_correlate(0, ref.data(), ref.data(), &r);
  EXPECT_EQ(r, 0.0f);
  // Anti-correlated arrays give 0, never a negative value.
  std::vector<float> neg(90);
  // The reference is mostly positive, so its products with the negated copy sum to less than zero
  // at every shift, and the result is held at 0.
  for (int i = 0; i < 90; ++i) neg[i] = -ref[i];
  ulq_template_correlate(90, ref.data(), neg.data(), &r);
  EXPECT_EQ(r, 0.0f);
  std::vector<float> big(4097, 1.0f);
  EXPECT_THROW(ulq_template_correlate(4097, big.data(), big.data(), &r), DrlFatalException);
}

}  // namespace
}  // namespace drl::vision
