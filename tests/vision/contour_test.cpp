// The contour follower's routines one by one, beside the 8-connected tracing that measurement
// uses (tested with the measurement).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/DrlFatalException.h"
#include "tests/vision/vision_test_util.h"
#include "vision/contour.h"
#include "vision/segment.h"

namespace drl::vision {
namespace {

using test::at;
using test::mask;

// One run of the follower. start is a row-major index, so 14 in a 6-wide image is column 2, row 2.
// inside both draws the object and predicts which pixels are non-zero afterwards. chain holds one
// code per move, and list the pixels reached, so the start appears where the trace returns to it.
struct TraceCase {
  std::string name;
  int width, height;
  std::function<bool(int, int)> inside;
  int32_t start;
  UlqPdfOptions options;
  int32_t count;
  std::vector<int32_t> list;          // the first count entries
  std::vector<unsigned char> chain;   // codes in the connectivity's own numbering
};

// The default range ends far beyond any row here, so only cases that pass a range narrow the
// columns.
UlqPdfOptions opts(int connectivity, UlqTraceMode mode, UlqRowRange range = {0, INT32_MAX}) {
  UlqPdfOptions o;
  o.connectivity = connectivity;
  o.mode = mode;
  o.range = range;
  return o;
}

TEST(VisionContourFollower, TraceTable) {
  const auto square = [](int x, int y) { return x >= 2 && x <= 3 && y >= 2 && y <= 3; };
  const auto diagonal = [](int x, int y) { return (x == 1 && y == 1) || (x == 2 && y == 2); };
  const auto bar = [](int x, int y) { return y == 1 && x <= 2; };
  const auto list = UlqTraceMode::kListOnly;
  const auto mark = UlqTraceMode::kListAndMark;
  // In the 6-wide image the square goes 14, 15, 21, 20, 14: right, down, left, up. Marking puts
  // the start in the first entry in place of 15 and adds a closing entry, so count becomes 5 for 4
  // moves. The two 8-connected bar cases from column 1 differ only in whether column 0 lies inside
  // the range: with it nothing is traced, without it the trace goes to 7 and back to 6. A bar one
  // pixel thick is walked both ways, so pixel 6 is listed twice.
  const std::vector<TraceCase> cases = {
      {"square, 8, list only", 6, 6, square, 14, opts(8, list), 4, {15, 21, 20, 14}, {2, 4, 6, 0}},
      {"square, 4, list only", 6, 6, square, 14, opts(4, list), 4, {15, 21, 20, 14}, {1, 2, 3, 0}},
      {"square, 4, marked", 6, 6, square, 14, opts(4, mark), 5, {14, 21, 20, 14, 14}, {1, 2, 3, 0}},
      {"diagonal pair, 8", 4, 4, diagonal, 5, opts(8, list), 2, {10, 5}, {3, 7}},
      {"diagonal pair, 4: no neighbour", 4, 4, diagonal, 5, opts(4, list), 1, {5}, {}},
      {"bar from column 0, narrowed", 5, 3, bar, 5, opts(8, list, {1, 3}), 0, {}, {}},
      {"bar from column 1, full row", 5, 3, bar, 6, opts(8, list), 0, {}, {}},
      {"bar from column 1, narrowed", 5, 3, bar, 6, opts(8, list, {1, 3}), 2, {7, 6}, {2, 6}},
      {"bar, 4, from column 0", 5, 3, bar, 5, opts(4, list), 4, {6, 7, 6, 5}, {1, 1, 3, 3}},
      {"square, empty range", 6, 6, square, 14, opts(8, list, {3, 2}), 0, {}, {}},
  };
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.name);
    UlqImagePtr object = mask(c.width, c.height, c.inside);
    UlqImagePtr scratch = allocate_ulq(c.width, c.height, 1);
    // -7 is no valid pixel index, so an entry that was counted but not written shows up in the
    // list comparison.
    std::vector<int32_t> out(static_cast<std::size_t>(c.width) * c.height + 1, -7);
    std::vector<unsigned char> chain;
    // Starts at an impossible value, so the cases that expect 0 pass only if the routine stores
    // its count.
    int32_t count = -1;
    ASSERT_EQ(ulq_pdf_function(object.get(), scratch.get(), out.data(), static_cast<int32_t>(out.size()), &count,
                               c.start, c.options, &chain),
              0);
    ASSERT_EQ(count, c.count);
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.begin() + count), c.list);
    EXPECT_EQ(chain, c.chain);
    // List-only runs must leave the object as it was. Expecting 128 throughout a marked object
    // works because the 2 x 2 square has no interior; a marked 3 x 3 block would need 255 at its
    // centre, as in the next test.
    const bool marked = c.options.mode == mark && count > 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const unsigned char expected = c.inside(x, y) ? (marked ? 128 : 255) : 0;
        EXPECT_EQ(at(*object, x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST(VisionContourFollower, FourConnectedBlockIsMarkedAndFilled) {
  UlqImagePtr object = mask(7, 7, [](int x, int y) { return x >= 2 && x <= 4 && y >= 2 && y <= 4; });
  UlqImagePtr scratch = allocate_ulq(7, 7, 1);
  int32_t list[50];
  int32_t count = 0;
  std::vector<unsigned char> chain;
  // The start 2 * 7 + 2 = 16 is the block's top left pixel. Its ring has 8 pixels, hence 8 moves,
  // and the closing entry makes the count 9.
  ASSERT_EQ(ulq_pdf_function(object.get(), scratch.get(), list, 50, &count, 2 * 7 + 2,
                             opts(4, UlqTraceMode::kListAndMark), &chain),
            0);
  EXPECT_EQ(chain, (std::vector<unsigned char>{1, 1, 2, 2, 3, 3, 0, 0}));
  EXPECT_EQ(count, 9);
  // The ring of the contour is marked; the row fill leaves an object pixel right after a mark
  // as it is, here the centre, as the 8-connected trace of the block does too.
  UlqImagePtr eight = mask(7, 7, [](int x, int y) { return x >= 2 && x <= 4 && y >= 2 && y <= 4; });
  int32_t count8 = 0;
  // A solid square's outline has only straight steps, so both connectivities must mark the same
  // pixels. Index 24 is the centre, column 3, row 3.
  ASSERT_EQ(ulq_edgetrace(eight.get(), scratch.get(), list, 50, &count8, 16), 0);
  for (int i = 0; i < 49; ++i) {
    const int x = i % 7, y = i / 7;
    const bool in = x >= 2 && x <= 4 && y >= 2 && y <= 4;
    EXPECT_EQ(object->pixels[i], in ? (i == 24 ? 255 : 128) : 0) << x << "," << y;
    EXPECT_EQ(object->pixels[i], eight->pixels[i]) << x << "," << y;
  }
  // A list that is too short gives -1 and a count of 0, not a truncated contour. The list-only
  // call then runs on the object that the failed call left behind and must still trace it.
  UlqImagePtr tight = mask(7, 7, [](int x, int y) { return x >= 2 && x <= 4 && y >= 2 && y <= 4; });
  EXPECT_EQ(ulq_pdf_function(tight.get(), scratch.get(), list, 8, &count, 16, opts(4, UlqTraceMode::kListAndMark)),
            -1)
      << "8 moves need 9 entries";
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ulq_pdf_function(tight.get(), scratch.get(), list, 8, &count, 16, opts(4, UlqTraceMode::kListOnly)), 0)
      << "without the closing entry 8 fit";
  EXPECT_EQ(count, 8);
}

// Codes run clockwise from up, with rows growing downwards: in a 10-wide image, code 3 of the 8 is
// down and right, 10 + 1 = 11. The same code means another direction in the 4-connected table, so
// a chain must be read with the deltas it was made with. searchTurn is three quarters of a full
// turn in both, 6 of 8 and 3 of 4, and left is the code whose offset is -1.
TEST(VisionContourFollower, DirectionTablesAndMoves) {
  UlqPdfDeltas d8, d4;
  ulq_pdf_deltas(8, 10, &d8);
  ulq_pdf_deltas(4, 10, &d4);
  EXPECT_EQ(std::vector<int32_t>(d8.offset, d8.offset + 8),
            (std::vector<int32_t>{-10, -9, 1, 11, 10, 9, -1, -11}));
  EXPECT_EQ(std::vector<int32_t>(d4.offset, d4.offset + 4), (std::vector<int32_t>{-10, 1, 10, -1}));
  EXPECT_EQ(d8.searchTurn, 6);
  EXPECT_EQ(d4.searchTurn, 3);
  EXPECT_EQ(d8.left, 6);
  EXPECT_EQ(d4.left, 3);
  struct Move {
    const UlqPdfDeltas* d;
    int32_t from;
    int dir;
    int32_t to;
  };
  for (const Move& m : {Move{&d8, 55, 0, 45}, Move{&d8, 55, 3, 66}, Move{&d8, 55, 7, 44}, Move{&d4, 55, 1, 56},
                        Move{&d4, 55, 2, 65}, Move{&d4, 55, 3, 54}}) {
    EXPECT_EQ(ulq_pdf_move(*m.d, m.from, m.dir), m.to) << m.d->directions << " " << m.dir;
  }
  UlqPdfDeltas bad;
  // An unsupported connectivity raises the fatal exception; there is no status to test.
  EXPECT_THROW(ulq_pdf_deltas(6, 10, &bad), DrlFatalException);
}

// The narrow range drops the first and last column. Widths 1 and 2 then have none left, which
// shows as first greater than last, so callers must accept such a range as empty and not take last
// - first + 1 as a size unchecked.
TEST(VisionContourFollower, RowRanges) {
  struct Case {
    int width;
    UlqRowRange full, narrow;
  };
  for (const Case& c : {Case{1, {0, 0}, {1, -1}}, Case{2, {0, 1}, {1, 0}}, Case{3, {0, 2}, {1, 1}},
                        Case{10, {0, 9}, {1, 8}}}) {
    UlqImagePtr image = allocate_ulq(c.width, 2, 1);
    EXPECT_EQ(ulq_roi_xrange(image.get()).first, c.full.first);
    EXPECT_EQ(ulq_roi_xrange(image.get()).last, c.full.last);
    EXPECT_EQ(ulq_roi_xrange_narrow(image.get()).first, c.narrow.first);
    EXPECT_EQ(ulq_roi_xrange_narrow(image.get()).last, c.narrow.last);
  }
}

TEST(VisionContourFollower, ChainToListPerimeterAndPainting) {
  UlqPdfDeltas d8, d4;
  ulq_pdf_deltas(8, 6, &d8);
  ulq_pdf_deltas(4, 6, &d4);
  // From pixel 7 in a 6-wide image the codes add 1, 7, 6, -1, -7 and -6, giving 8, 15, 21, 20, 13
  // and 7. The loop closes, so the last entry is the start itself.
  const unsigned char chain8[] = {2, 3, 4, 6, 7, 0};
  int32_t list[6];
  EXPECT_EQ(ulq_pdf_prmt_1(d8, 7, chain8, 6, list), 6);
  EXPECT_EQ(std::vector<int32_t>(list, list + 6), (std::vector<int32_t>{8, 15, 21, 20, 13, 7}));
  struct Peri {
    const UlqPdfDeltas* d;
    std::vector<unsigned char> chain;
    float expected;
  };
  // Even codes of the 8-connected table are straight steps of length 1 and odd ones diagonals of
  // 1.4142135, so the first chain measures 4 + 2.828. In the 4-connected table the odd codes 1 and
  // 3 are straight too, so the length cannot be taken from the code's parity alone.
  for (const Peri& p : {Peri{&d8, {2, 3, 4, 6, 7, 0}, 4.0f + 2 * 1.4142135f}, Peri{&d8, {}, 0.0f},
                        Peri{&d8, {1, 3, 5, 7}, 4 * 1.4142135f}, Peri{&d4, {1, 2, 3, 0}, 4.0f},
                        Peri{&d4, {1, 1, 2, 3, 3, 0}, 6.0f}}) {
    EXPECT_FLOAT_EQ(ulq_pdf_peri(*p.d, p.chain.data(), static_cast<int32_t>(p.chain.size())), p.expected)
        << p.d->directions << "-connected, " << p.chain.size() << " moves";
  }
  UlqImagePtr image = allocate_ulq(6, 6, 1);
  ulq_pdf_reset(image.get(), d8, 7, chain8, 6, 9);
  for (int i = 0; i < 36; ++i) {
    const bool painted = i == 7 || i == 8 || i == 15 || i == 21 || i == 20 || i == 13;
    EXPECT_EQ(image->pixels[i], painted ? 9 : 0) << i;
  }
  // Counts the list entries whose column lies within the margin, the last argument, of either end
  // of the range. With columns 0 to 5 and margin 1 that means columns up to 1 or from 4 on, so the
  // two entries in column 1 count; with margin 2 the limits become 2 and 3 and take in the whole
  // list.
  EXPECT_EQ(ulq_pdf_roi(list, 6, 6, UlqRowRange{0, 5}, 1), 2) << "columns 2, 3, 3, 2, 1, 1";
  EXPECT_EQ(ulq_pdf_roi(list, 6, 6, UlqRowRange{0, 5}, 0), 0);
  EXPECT_EQ(ulq_pdf_roi(list, 6, 6, UlqRowRange{1, 4}, 0), 2);
  EXPECT_EQ(ulq_pdf_roi(list, 6, 6, UlqRowRange{0, 5}, 2), 6);
}

TEST(VisionContourFollower, ClearAndRowFill) {
  struct Clear {
    int32_t first, last;
    std::vector<unsigned char> expected;  // a 2 x 4 image of 7, 1, 7, 1 / 1, 7, 7, 1
  };
  // first and last are rows, not pixel indices, and are clamped to the image: 1..5 touches row 1
  // only, and -3..9 both rows. Only pixels equal to 7 become 9, and a reversed range changes
  // nothing.
  for (const Clear& c : {Clear{0, 0, {9, 1, 9, 1, 1, 7, 7, 1}}, Clear{1, 5, {7, 1, 7, 1, 1, 9, 9, 1}},
                         Clear{-3, 9, {9, 1, 9, 1, 1, 9, 9, 1}}, Clear{1, 0, {7, 1, 7, 1, 1, 7, 7, 1}}}) {
    UlqImagePtr image = allocate_ulq(4, 2, 1);
    const unsigned char start[] = {7, 1, 7, 1, 1, 7, 7, 1};
    std::memcpy(image->pixels.get(), start, 8);
    ulq_pdf_clear(image.get(), c.first, c.last, 7, 9);
    EXPECT_EQ(std::vector<unsigned char>(image->pixels.get(), image->pixels.get() + 8), c.expected)
        << c.first << ".." << c.last;
  }
  struct Fill {
    std::vector<unsigned char> row, expected;
  };
  // What happens to a run of 255 depends on what stands before it. After a 128 or at the start of
  // the row the whole run stays; after 0 or 254 the whole run becomes 128. The last row shows
  // both: its first 255 stays, and the pair after the 0 is marked.
  for (const Fill& f : {Fill{{0, 128, 0, 0, 128, 0}, {0, 128, 0, 0, 128, 0}},
                        Fill{{128, 255, 255, 128}, {128, 255, 255, 128}},
                        Fill{{128, 254, 255, 255, 128, 255}, {128, 254, 128, 128, 128, 255}},
                        Fill{{255, 128, 0, 255, 255}, {255, 128, 0, 128, 128}}}) {
    const int32_t w = static_cast<int32_t>(f.row.size());
    UlqImagePtr image = allocate_ulq(w, 1, 1);
    std::memcpy(image->pixels.get(), f.row.data(), f.row.size());
    ulq_pdf_area_ps(image.get(), 0, 0, w - 1, 0);
    EXPECT_EQ(std::vector<unsigned char>(image->pixels.get(), image->pixels.get() + w), f.expected);
  }
}

// The fit's two passes as routines of their own, on a plane they must reproduce exactly.
TEST(VisionSurfaceFit, FitAndApplyPasses) {
  UlqImagePtr source = allocate_ulq(5, 5, 1);
  // The plane is written about the middle pixel (2, 2), so the fitted constant must be the value
  // there, 100, and the slopes 2 and 3. Its values are whole numbers from 90 to 110, so the cast
  // to a byte loses nothing.
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) source->pixels[r * 5 + c] = static_cast<unsigned char>(100 + 2 * (c - 2) + 3 * (r - 2));
  }
  const int n = ulq_poly_terms(1);
  ASSERT_EQ(n, 3);
  // Room for an n x n matrix followed by two vectors of n; the solution is read from just behind
  // the matrix, at offset 9 for n = 3.
  std::vector<float> work(static_cast<std::size_t>(n * n + 2 * n));
  std::vector<int> pivots(static_cast<std::size_t>(3 * n));
  UlqImagePtr dest = allocate_ulq(5, 5, 1);
  ASSERT_EQ(ulq_2dft1(false, 1, 1, work.data(), pivots.data(), nullptr, source.get(), dest.get()), 0);
  const float* solution = work.data() + n * n;
  EXPECT_NEAR(solution[0], 100.0f, 1e-3);
  EXPECT_NEAR(solution[1], 2.0f, 1e-4);
  EXPECT_NEAR(solution[2], 3.0f, 1e-4);
  struct Mode {
    int mode;
    std::function<int(int)> expected;  // of the source pixel, within 1 (single precision, truncated)
  };
  // The apply pass takes the solution that the fit pass left in work, so the fit must run first,
  // and the four modes also require that applying leaves it intact. On an exact plane modes 1 and
  // 3 both give back the source, so this test does not tell them apart.
  for (const Mode& m : {Mode{0, [](int) { return 77; }}, Mode{1, [](int p) { return p; }},
                        Mode{2, [](int) { return 128; }}, Mode{3, [](int p) { return p; }}}) {
    // The fill lets mode 0 prove that it leaves dest alone, which is why its tolerance is 0, while
    // the coefficients are still reported.
    std::memset(dest->pixels.get(), 77, 25);
    // Indexed by the power of x, then the power of y, so [1][0] is the slope along a row and
    // [0][1] the slope down the columns.
    float coefficients[20][20] = {};
    ASSERT_EQ(ulq_2dft0(m.mode, 1, work.data(), pivots.data(), coefficients, source.get(), dest.get()), 0);
    EXPECT_NEAR(coefficients[0][0], 100.0f, 1e-3);
    EXPECT_NEAR(coefficients[1][0], 2.0f, 1e-4) << "x";
    EXPECT_NEAR(coefficients[0][1], 3.0f, 1e-4) << "y";
    for (int i = 0; i < 25; ++i) {
      EXPECT_NEAR(dest->pixels[i], m.expected(source->pixels[i]), m.mode == 0 ? 0 : 1)
          << "mode " << m.mode << " pixel " << i;
    }
  }
  // A higher order has more terms, so the order 1 buffers cannot be reused here.
  std::vector<float> work2(static_cast<std::size_t>(ulq_poly_terms(2) * ulq_poly_terms(2) + 2 * ulq_poly_terms(2)));
  std::vector<int> pivots2(static_cast<std::size_t>(3 * ulq_poly_terms(2)));
  UlqImagePtr line = allocate_ulq(5, 1, 1);
  std::memset(line->pixels.get(), 5, 5);
  UlqImagePtr out = allocate_ulq(5, 1, 1);
  EXPECT_EQ(ulq_2dft1(false, 1, 2, work2.data(), pivots2.data(), nullptr, line.get(), out.get()), -1)
      << "one row cannot tell y terms apart: singular";
}

}  // namespace
}  // namespace drl::vision
