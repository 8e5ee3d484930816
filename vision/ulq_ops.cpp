/*
 * Finds and measures connected objects, filters, rescales and measures grey levels, and cuts or
 * zooms windows, on 8-bit images whose planes lie one after another in memory. Object extraction
 * and clutter removal share one loop: nextObject finds a pixel of value 255, floodFill marks and
 * measures its component, and the mark is then replaced according to the component's size. The
 * pixel values themselves carry the progress of that loop, so repeated extraction must be given
 * the same source image with its marks intact. Dilation and erosion pass different rules to one
 * neighbourhood scan that swaps data through a work image. The window and zoom operations write
 * their result into a numbered slot.
 */
#include "vision/ulq_ops.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "support/DrlFatalException.h"
#include "vision/cpu_features.h"
#include "vision/ulq_arrays.h"

#if DRL_VISION_X86
#include <immintrin.h>
#endif

namespace drl::vision {

namespace {

// count is the number of pixels reached, and also the number of queue entries in use. The box
// limits are inclusive, so a single pixel has x_min == x_max.
struct Fill {
  int32_t count;
  int32_t x_min, y_min, x_max, y_max;
};

// A fill marks a pixel when it queues it, so no pixel is queued twice and pixel_count entries are
// enough for the largest fill.
void checkQueue(const char* who, const std::vector<int32_t>& queue, const ULQIMAGE* image) {
  if (queue.size() < static_cast<std::size_t>(image->pixel_count)) {
    throw DrlFatalException(who, "Queue smaller than the image.");
  }
}

// index / width for 0 <= index < 2^31 and 0 < width < 2^31 by one multiplication: with
// 2^(L-1) < width <= 2^L, k = 31 + L and m = ceil(2^k / width), the error m * width - 2^k is below
// width, so index * m / 2^k exceeds index / width by less than index / 2^k < 1 / width, which
// never reaches the next whole number.
class RowDivider {
 public:
  explicit RowDivider(int32_t width) {
    int bits = 0;
    while ((uint64_t{1} << bits) < static_cast<uint64_t>(width)) ++bits;
    // Example: width 5 gives bits = 3, shift 34 and multiplier 3435973837; index 14 then gives
    // 48103633718 >> 34 = 2, the same as 14 / 5. The multiplier is at most 2^32 and the index
    // below 2^31, so the product fits in 64 bits.
    shift_ = 31 + bits;
    multiplier_ = ((uint64_t{1} << shift_) + static_cast<uint64_t>(width) - 1) / static_cast<uint64_t>(width);
  }
  int32_t operator()(int32_t index) const {
    return static_cast<int32_t>((static_cast<uint64_t>(index) * multiplier_) >> shift_);
  }

 private:
  uint64_t multiplier_;
  int shift_;
};

// 8-connected fill from a pixel of value 255; border pixels are reached but not expanded.
Fill floodFill(unsigned char* p, int32_t width, int32_t height, int32_t seed, int32_t* queue) {
  const RowDivider rowOf(width);
  static constexpr int kDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
  static constexpr int kDy[8] = {1, 1, 1, 0, 0, -1, -1, -1};
  Fill f;
  const int32_t sy = seed / width;
  const int32_t sx = seed - sy * width;
  f.count = 1;
  f.x_min = f.x_max = sx;
  f.y_min = f.y_max = sy;
  // The seed is marked before the loop starts; otherwise one of its neighbours would find it still
  // at 255 and queue it a second time.
  p[seed] = kUlqReached;
  queue[0] = seed;
  // f.count serves as the tail of the queue: it grows inside the loop, which ends once head has
  // caught up and no reached pixel is left to expand.
  for (int32_t head = 0; head < f.count; ++head) {
    const int32_t index = queue[head];
    const int32_t y = rowOf(index);
    const int32_t x = index - y * width;
    // Only pixels with all eight neighbours inside the image are expanded, which keeps the index n
    // below in range without a test per neighbour. A seed on the border therefore gives a fill of
    // one pixel, and its neighbours stay at 255 for later fills.
    if (x < 1 || x > width - 2 || y < 1 || y > height - 2) continue;
    for (int k = 0; k < 8; ++k) {
      const int32_t nx = x + kDx[k];
      const int32_t ny = y + kDy[k];
      const int32_t n = ny * width + nx;
      // Any value other than 255 stops the fill, including the marks for reached, kept and
      // handed-out pixels.
      if (p[n] != kUlqObject) continue;
      p[n] = kUlqReached;
      queue[f.count++] = n;
      f.x_min = std::min(f.x_min, nx);
      f.x_max = std::max(f.x_max, nx);
      f.y_min = std::min(f.y_min, ny);
      f.y_max = std::max(f.y_max, ny);
    }
  }
  return f;
}

// The first pixel of value 255 at or after from, or n when there is none.
int32_t nextObject(const unsigned char* p, int32_t from, int32_t n) {
  // The callers pass i + 1, which equals n after a hit on the last pixel. Returning n here ends
  // their loops and keeps the length below from going negative before its conversion to an
  // unsigned type.
  if (from >= n) return n;
  const void* found = std::memchr(p + from, kUlqObject, static_cast<std::size_t>(n - from));
  return found == nullptr ? n : static_cast<int32_t>(static_cast<const unsigned char*>(found) - p);
}

// Replaces the fill's mark inside its bounding box.
void relabel(unsigned char* p, int32_t width, const Fill& f, unsigned char value) {
  // Scanning the box is enough because it encloses all reached pixels. Callers replace the mark
  // before starting another fill, so pixels of an earlier fill that lie in the same box are not
  // picked up.
  for (int32_t y = f.y_min; y <= f.y_max; ++y) {
    unsigned char* row = p + static_cast<std::size_t>(y) * width;
    for (int32_t x = f.x_min; x <= f.x_max; ++x) {
      if (row[x] == kUlqReached) row[x] = value;
    }
  }
}

}  // namespace

void ulq_extract_object(float min_fraction, std::vector<int32_t>& queue, ULQIMAGE* source,
                        ULQIMAGE* object, int32_t* area, int32_t* x_min, int32_t* y_min,
                        int32_t* x_max, int32_t* y_max, float* centre_x, float* centre_y) {
  ulq_check_image("ulq_extract_object", source, 1);
  ulq_check_image("ulq_extract_object", object, 1);
  if (object->pixel_count != source->pixel_count) {
    throw DrlFatalException("ulq_extract_object", "Images of different sizes.");
  }
  checkQueue("ulq_extract_object", queue, source);
  const int32_t width = source->width;
  const int32_t n = source->pixel_count;
  unsigned char* src = source->pixels.get();
  unsigned char* obj = object->pixels.get();
  std::memset(obj, 0, static_cast<std::size_t>(n));
  // The comparison with this limit is strict: a fraction of 0.25 on 100 pixels gives 25, so an
  // object of 25 pixels is erased and one of 26 is handed out.
  const float limit = min_fraction * static_cast<float>(n);
  // The search can resume just after the seed, since everything before it has been examined and a
  // fill never creates new 255 pixels.
  for (int32_t i = nextObject(src, 0, n); i < n; i = nextObject(src, i + 1, n)) {
    const Fill f = floodFill(src, width, source->height, i, queue.data());
    if (static_cast<float>(f.count) > limit) {
      // 64-bit sums are needed: a filled 2000 x 2000 object has an x sum of 3998000000, beyond the
      // range of int32_t.
      int64_t sum_x = 0;
      int64_t sum_y = 0;
      for (int32_t y = f.y_min; y <= f.y_max; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width;
        for (int32_t x = f.x_min; x <= f.x_max; ++x) {
          if (src[row + x] != kUlqReached) continue;
          // 254 keeps the object visible as non-zero in the source, yet hides it from nextObject,
          // so the next call moves on to another component although it scans from pixel 0 again.
          src[row + x] = kUlqHandedOut;
          obj[row + x] = kUlqObject;
          sum_x += x;
          sum_y += y;
        }
      }
      *area = f.count;
      *x_min = f.x_min;
      *y_min = f.y_min;
      *x_max = f.x_max;
      *y_max = f.y_max;
      *centre_x = static_cast<float>(static_cast<double>(sum_x) / f.count);
      *centre_y = static_cast<float>(static_cast<double>(sum_y) / f.count);
      // Components further on have not been touched and remain at 255 for the following calls.
      return;
    }
    relabel(src, width, f, 0);
  }
  *area = 0;
}

void ulq_remove_clutter(int32_t min_size, int32_t max_size, std::vector<int32_t>& queue,
                        ULQIMAGE* image) {
  ulq_check_image("ulq_remove_clutter", image, 1);
  checkQueue("ulq_remove_clutter", queue, image);
  const int32_t n = image->pixel_count;
  unsigned char* p = image->pixels.get();
  // Any non-zero value becomes 255 first, because the search and the fill recognise only that
  // value. This also clears input bytes that happen to equal one of the marks.
  for (int32_t i = 0; i < n; ++i) p[i] = p[i] != 0 ? kUlqObject : 0;
  for (int32_t i = nextObject(p, 0, n); i < n; i = nextObject(p, i + 1, n)) {
    const Fill f = floodFill(p, image->width, image->height, i, queue.data());
    // Kept components get their own mark rather than 255, or the search would meet their remaining
    // pixels and fill them again. Both size limits are inclusive: with 3 and 50, a component of 2
    // pixels is erased and one of 3 stays.
    relabel(p, image->width, f, (f.count >= min_size && f.count <= max_size) ? kUlqKept : 0);
  }
  for (int32_t i = 0; i < n; ++i) p[i] = p[i] == kUlqKept ? kUlqObject : p[i];
}

namespace {

// Leaves the smaller value in a and the larger in b. The minimum is saved by value first because b
// is overwritten before a.
inline void sort2(unsigned char& a, unsigned char& b) {
  const unsigned char lo = std::min(a, b);
  b = std::max(a, b);
  a = lo;
}

// The 3 x 3 case: the 6th smallest of nine bytes through a sorting network. It gives exactly the
// value the general path gets by sorting the nine values as floats.
void rank3x3(const unsigned char* s, unsigned char* d, int32_t width, int32_t height) {
  // Border pixels are not written, so they keep what the caller put in the destination; an image
  // narrower or lower than 3 pixels gets no writes at all.
  for (int32_t y = 1; y < height - 1; ++y) {
    const unsigned char* r0 = s + static_cast<std::size_t>(y - 1) * width;
    const unsigned char* r1 = r0 + width;
    const unsigned char* r2 = r1 + width;
    unsigned char* out = d + static_cast<std::size_t>(y) * width;
    for (int32_t x = 1; x < width - 1; ++x) {
      unsigned char v0 = r0[x - 1], v1 = r0[x], v2 = r0[x + 1];
      unsigned char v3 = r1[x - 1], v4 = r1[x], v5 = r1[x + 1];
      unsigned char v6 = r2[x - 1], v7 = r2[x], v8 = r2[x + 1];
      // A full sorting network of nine inputs (25 comparators); v5 ends as the sixth smallest.
      sort2(v0, v1); sort2(v3, v4); sort2(v6, v7);
      sort2(v1, v2); sort2(v4, v5); sort2(v7, v8);
      sort2(v0, v1); sort2(v3, v4); sort2(v6, v7);
      // Each triple v0..v2, v3..v5 and v6..v8 is now ascending. The next three rows order the
      // lowest, middle and highest members across the triples, which puts the overall minimum in
      // v0 and the maximum in v8; the remaining comparators settle the values in between.
      sort2(v0, v3); sort2(v3, v6); sort2(v0, v3);
      sort2(v1, v4); sort2(v4, v7); sort2(v1, v4);
      sort2(v2, v5); sort2(v5, v8); sort2(v2, v5);
      sort2(v1, v3); sort2(v5, v7); sort2(v2, v6);
      sort2(v4, v6); sort2(v2, v4); sort2(v2, v3);
      sort2(v5, v6);
      out[x] = v5;
    }
  }
}

}  // namespace

void ulq_median_filter(const ULQIMAGE* source, ULQIMAGE* destination, int window_width,
                       int window_height) {
  ulq_check_image("ulq_median_filter", source);
  if (window_width < 0 || window_height < 0) {
    throw DrlFatalException("ulq_median_filter", "Negative window size.");
  }
  // The window extends by this half size to both sides of the pixel, so its real size is odd: a
  // requested 4 acts like 5, and 0 or 1 gives a single pixel.
  const int hx = window_width / 2;
  const int hy = window_height / 2;
  // Computed in 64 bits because two large window sizes would overflow int before the limit could
  // be tested.
  const int64_t n64 = static_cast<int64_t>(2 * int64_t{hx} + 1) * (2 * int64_t{hy} + 1);
  if (n64 > kUlqMaxWindowPixels) {
    throw DrlFatalException("ulq_median_filter", "Window too large.", static_cast<uint32_t>(n64));
  }
  ulq_copy_structure(source, destination);
  const int32_t width = source->width;
  const int32_t height = source->height;
  const unsigned char* s = source->pixels.get();
  unsigned char* d = destination->pixels.get();
  // Requested sizes of 2 or 3 on both axes end up here.
  if (hx == 1 && hy == 1) {
    rank3x3(s, d, width, height);
    return;
  }
  // The position below counts from 0, and n is odd, so for n > 1 it lies one above the middle: n =
  // 25 gives trunc(13.0) = 13, the 14th smallest. rank3x3 follows the same rule and has to change
  // with it.
  const int n = static_cast<int>(n64);
  // A 1-pixel window would ask for position 1 of 1 value.
  const int position = std::min(static_cast<int>(static_cast<float>(n) * 0.5f + 0.5f), n - 1);
  float window[kUlqMaxWindowPixels];
  for (int32_t y = hy; y < height - hy; ++y) {
    for (int32_t x = hx; x < width - hx; ++x) {
      // The window is gathered afresh for each pixel, since sorting has destroyed the order of the
      // previous one.
      int k = 0;
      for (int32_t wy = y - hy; wy <= y + hy; ++wy) {
        const unsigned char* row = s + static_cast<std::size_t>(wy) * width;
        for (int32_t wx = x - hx; wx <= x + hx; ++wx) window[k++] = static_cast<float>(row[wx]);
      }
      ulq_floatsort(window, n);
      d[static_cast<std::size_t>(y) * width + x] = ulq_to_byte(window[position]);
    }
  }
}

namespace {

// Returns the start of one plane after checking the image and the plane number; planes follow each
// other at intervals of pixel_count bytes. The pointer is writable even though the image is const,
// so read-only callers store it as a pointer to const.
unsigned char* planePixels(const char* who, const ULQIMAGE* image, int plane) {
  ulq_check_image(who, image);
  if (plane < 0 || plane >= image->bytes_per_pixel) {
    throw DrlFatalException(who, "Plane number out of range.", static_cast<uint32_t>(plane));
  }
  return image->pixels.get() + static_cast<std::size_t>(plane) * image->pixel_count;
}

}  // namespace

namespace {

// p[i] = table[p[i]] for n bytes.
void lookupBytes(unsigned char* p, int32_t n, const unsigned char* table) {
  for (int32_t i = 0; i < n; ++i) p[i] = table[p[i]];
}

#if DRL_VISION_X86
// The same 64 bytes at a time: two byte permutes over 128 table entries each, the value's top bit
// choosing between them.
DRL_VISION_TARGET("avx512f,avx512bw,avx512vbmi") void lookupBytesVbmi(unsigned char* p, int32_t n,
                                                                           const unsigned char* table) {
  const __m512i t0 = _mm512_loadu_si512(table);
  const __m512i t1 = _mm512_loadu_si512(table + 64);
  const __m512i t2 = _mm512_loadu_si512(table + 128);
  const __m512i t3 = _mm512_loadu_si512(table + 192);
  int32_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(p + i);
    // The permute uses the low 7 bits of each byte as an index into a pair of registers. For the
    // value 200 they are 72, so lower receives table[72] and upper table[128 + 72]; the set top
    // bit makes the blend take upper, which is table[200].
    const __m512i lower = _mm512_permutex2var_epi8(t0, v, t1);
    const __m512i upper = _mm512_permutex2var_epi8(t2, v, t3);
    _mm512_storeu_si512(p + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), lower, upper));
  }
  // The last n % 64 bytes go through the scalar loop, so no load or store reaches past the plane.
  lookupBytes(p + i, n - i, table);
}
#endif

}  // namespace

void ulq_renormalize(int plane, ULQIMAGE* image, float low, float high) {
  unsigned char* p = planePixels("ulq_renormalize", image, plane);
  const int32_t n = image->pixel_count;
  if (n <= 0) return;
  // The limits start reversed so that the first pixel replaces both of them.
  unsigned char lo = 255;
  unsigned char hi = 0;
  for (int32_t i = 0; i < n; ++i) {
    lo = std::min(lo, p[i]);
    hi = std::max(hi, p[i]);
  }
  const float minimum = lo;
  const float maximum = hi;
  // A flat plane would divide by zero; with a scale of 1 its single value maps to low.
  const float scale = (maximum == minimum) ? 1.0f : (high - low) / (maximum - minimum);
  // The result depends on the byte value alone, so the float arithmetic runs 256 times rather than
  // once per pixel. Example: a plane spanning 50..150 mapped to 0..200 has scale 2, and 75 becomes
  // 50. Entries outside the plane's own range are filled but not looked up.
  unsigned char table[256];
  for (int v = 0; v < 256; ++v) {
    table[v] = ulq_to_byte((static_cast<float>(v) - minimum) * scale + low);
  }
#if DRL_VISION_X86
  // Tested at run time, because executing these instructions on a processor without them would end
  // the program.
  if (cpuHasVbmi()) {
    lookupBytesVbmi(p, n, table);
    return;
  }
#endif
  lookupBytes(p, n, table);
}

float ulq_find_dynamic_range(int plane, const ULQIMAGE* image, const ULQIMAGE* mask,
                             float* minimum, float* maximum, float* mean, float* deviation,
                             float floor) {
  const unsigned char* p = planePixels("ulq_find_dynamic_range", image, plane);
  ulq_check_image("ulq_find_dynamic_range", mask);
  if (mask->pixel_count != image->pixel_count) {
    throw DrlFatalException("ulq_find_dynamic_range", "Images of different sizes.");
  }
  const unsigned char* m = mask->pixels.get();
  const int32_t n = image->pixel_count;
  float lo = 0.0f;
  float hi = 0.0f;
  if (n > 0) {
    // The centre pixel seeds both limits whatever the mask and floor say. It is the result when no
    // pixel counts, and it can remain the minimum or maximum even when it is itself excluded.
    lo = hi = p[static_cast<std::size_t>(image->height / 2) * image->width + image->width / 2];
  }
  // Which byte values count, and each one's square deviation, depend on the value alone.
  bool counts[256];
  // Strictly greater, so a floor of 0 leaves out pixels of value 0.
  for (int v = 0; v < 256; ++v) counts[v] = static_cast<float>(v) > floor;
  // The sum of whole numbers in float is exact (so equal to the integer sum) while it stays
  // within 2^24; only a larger sum needs the float loop and its roundings.
  int64_t whole = 0;
  int32_t count = 0;
  unsigned char lo_byte = 255;
  unsigned char hi_byte = 0;
  for (int32_t i = 0; i < n; ++i) {
    const unsigned char v = p[i];
    const bool use = m[i] != 0 && counts[v];
    lo_byte = use && v < lo_byte ? v : lo_byte;
    hi_byte = use && v > hi_byte ? v : hi_byte;
    whole += use ? v : 0;
    count += use ? 1 : 0;
  }
  if (count > 0) {
    lo = std::min(lo, static_cast<float>(lo_byte));
    hi = std::max(hi, static_cast<float>(hi_byte));
  }
  float sum = 0.0f;
  // 65793 pixels of value 255 sum to 16777215 and still take the exact path. Beyond 2^24 the float
  // loop adds in pixel order, and another order could round to a different sum.
  if (whole <= (int64_t{1} << 24)) {
    sum = static_cast<float>(whole);
  } else {
    for (int32_t i = 0; i < n; ++i) {
      if (m[i] == 0 || !counts[p[i]]) continue;
      sum += static_cast<float>(p[i]);
    }
  }
  const float mu = count > 0 ? sum / static_cast<float>(count) : 0.0f;
  float square[256];
  for (int v = 0; v < 256; ++v) {
    const float d = static_cast<float>(v) - mu;
    square[v] = d * d;
  }
  float squares = 0.0f;
  // Squares are also added pixel by pixel in float; multiplying each table entry by its number of
  // pixels could round differently.
  for (int32_t i = 0; i < n; ++i) {
    if (m[i] == 0 || !counts[p[i]]) continue;
    squares += square[p[i]];
  }
  // Divides by count - 1, so a single pixel would divide by zero and gets 0 instead. Example: the
  // values 10 and 14 have mean 12 and squares summing to 8, giving sqrt(8 / 1), about 2.83.
  const float dev = count > 1 ? std::sqrt(squares / static_cast<float>(count - 1)) : 0.0f;
  *minimum = lo;
  *maximum = hi;
  *mean = mu;
  *deviation = dev;
  return dev;
}

namespace {

// The work image is indexed with the width and height of the image, so both dimensions must match,
// not just the pixel count.
void checkPair(const char* who, const ULQIMAGE* image, const ULQIMAGE* work) {
  ulq_check_image(who, image, 1);
  ulq_check_image(who, work, 1);
  if (image->width != work->width || image->height != work->height) {
    throw DrlFatalException(who, "Images of different sizes.");
  }
}

// The rule receives the pixel, one neighbour and the output byte, and returns true once it has
// decided the pixel, which ends the search. Image and work must have separate pixel buffers. With
// passes of 0 or less, neither is changed.
template <typename Rule>
void morphology(int passes, ULQIMAGE* image, ULQIMAGE* work, Rule rule) {
  const int32_t w = image->width;
  const int32_t h = image->height;
  unsigned char* p = image->pixels.get();
  unsigned char* q = work->pixels.get();
  const std::size_t n = static_cast<std::size_t>(image->pixel_count);
  for (int pass = 0; pass < passes; ++pass) {
    // Pixels for which the rule never fires keep this copied value.
    std::memcpy(q, p, n);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * w + x;
        // The neighbourhood is clipped at the image edge, so positions outside count neither as
        // object nor as background; erosion does not eat inwards from the border by itself. The
        // pixel is also compared with itself, which neither rule reacts to.
        for (int32_t ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny) {
          bool done = false;
          for (int32_t nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
            if (rule(p[i], p[static_cast<std::size_t>(ny) * w + nx], &q[i])) {
              done = true;
              break;
            }
          }
          if (done) break;
        }
      }
    }
    // Results return to the image only after the full scan, so decisions within a pass rest on
    // unchanged pixels and a region grows or shrinks by at most one pixel per pass.
    std::memcpy(p, q, n);
  }
}

}  // namespace

void ulq_dilate(int passes, ULQIMAGE* image, ULQIMAGE* work) {
  checkPair("ulq_dilate", image, work);
  morphology(passes, image, work, [](unsigned char self, unsigned char neighbour, unsigned char* out) {
    // Only zero pixels change, and they take the first non-zero neighbour in raster order, not the
    // largest: with 40 above and 200 below, the pixel becomes 40.
    if (self != 0 || neighbour == 0) return false;
    *out = neighbour;
    return true;
  });
}

void ulq_erode(int passes, ULQIMAGE* image, ULQIMAGE* work) {
  checkPair("ulq_erode", image, work);
  morphology(passes, image, work, [](unsigned char self, unsigned char neighbour, unsigned char* out) {
    if (self == 0 || neighbour != 0) return false;
    *out = 0;
    return true;
  });
}

void ulq_groi(int window_width, int window_height, int centre_x, int centre_y,
              const ULQIMAGE* source, int slot) {
  ulq_check_image("ulq_groi", source);
  if (window_width < 0 || window_height < 0 || window_width > 65535 || window_height > 65535) {
    throw DrlFatalException("ulq_groi", "Window size out of range.");
  }
  // Keeps centre +- half a window inside int.
  constexpr int kCentreLimit = INT_MAX - 65536;
  if (centre_x > kCentreLimit || centre_x < -kCentreLimit || centre_y > kCentreLimit ||
      centre_y < -kCentreLimit) {
    throw DrlFatalException("ulq_groi", "Window centre out of range.");
  }
  // Even sizes put the extra pixel on the high side: size 4 at centre 10 covers 9..12, while size
  // 5 covers 8..12. Size 0 gives 10..10, a window of one pixel.
  auto bounds = [](int size, int centre, int* lo, int* hi) {
    *lo = (size % 2 == 0) ? centre - (size - 1) / 2 : centre - size / 2;
    *hi = centre + size / 2;
  };
  int x0, x1, y0, y1;
  bounds(window_width, centre_x, &x0, &x1);
  bounds(window_height, centre_y, &y0, &y1);
  const int ww = x1 - x0 + 1;
  const int wh = y1 - y0 + 1;
  const int planes = source->bytes_per_pixel;
  const unsigned char* s = source->pixels.get();
  ULQIMAGE* out = ulq_allocate_structure(slot, ww, wh, planes);
  unsigned char* d = out->pixels.get();
  for (int k = 0; k < planes; ++k) {
    const unsigned char* sp = s + static_cast<std::size_t>(k) * source->pixel_count;
    unsigned char* dp = d + static_cast<std::size_t>(k) * out->pixel_count;
    for (int j = 0; j < wh; ++j) {
      const int sy = y0 + j;
      // Window rows and columns outside the source are skipped rather than written, so they hold
      // what the allocation put there.
      if (sy < 0 || sy >= source->height) continue;
      for (int i = 0; i < ww; ++i) {
        const int sx = x0 + i;
        if (sx < 0 || sx >= source->width) continue;
        dp[static_cast<std::size_t>(j) * ww + i] = sp[static_cast<std::size_t>(sy) * source->width + sx];
      }
    }
  }
}

void ulq_zoom_image(int resize, float zoom_x, float zoom_y, const ULQIMAGE* source, int slot) {
  ulq_check_image("ulq_zoom_image", source);
  const int32_t w = source->width;
  const int32_t h = source->height;
  const int planes = source->bytes_per_pixel;
  // Unit zoom is copied directly; the interpolation below would leave out the pixels near the
  // border.
  if (zoom_x == 1.0f && zoom_y == 1.0f) {
    ULQIMAGE* out = ulq_allocate_structure(slot, w, h, planes);
    ulq_copy_structure(source, out);
    return;
  }
  // Written as negated comparisons so that NaN is rejected along with zero and negative factors.
  if (!(zoom_x > 0.0f) || !(zoom_y > 0.0f) || !std::isfinite(zoom_x) || !std::isfinite(zoom_y)) {
    throw DrlFatalException("ulq_zoom_image", "Zoom factor out of range.");
  }
  // The size is checked as a double before the conversion to int32_t, which is undefined for
  // values out of range.
  const double scaled_w = std::trunc(static_cast<double>(zoom_x * static_cast<float>(w)));
  const double scaled_h = std::trunc(static_cast<double>(zoom_y * static_cast<float>(h)));
  if (scaled_w > 65535.0 || scaled_h > 65535.0) {
    throw DrlFatalException("ulq_zoom_image", "Zoomed image too large.");
  }
  const int32_t zw = static_cast<int32_t>(scaled_w);
  const int32_t zh = static_cast<int32_t>(scaled_h);
  // Per axis: number of samples, first source sample index and destination offset.
  struct Axis {
    int32_t samples, first, offset;
  };
  // With resize set, the whole zoomed image is produced. Otherwise the output keeps the source
  // size: 100 pixels at zoom 0.5 give 50 samples placed from offset 25, and at zoom 2 give 100
  // samples starting at zoomed index 50, the middle of 200.
  auto axis = [resize](int32_t size, int32_t zoomed, float zoom) {
    if (resize != 0) return Axis{zoomed, 0, 0};
    if (zoom <= 1.0f) return Axis{zoomed, 0, (size - zoomed) / 2};
    return Axis{size, (zoomed - size) / 2, 0};
  };
  const Axis ax = axis(w, zw, zoom_x);
  const Axis ay = axis(h, zh, zoom_y);
  ULQIMAGE* out = ulq_allocate_structure(slot, resize != 0 ? zw : w, resize != 0 ? zh : h, planes);
  const unsigned char* s = source->pixels.get();
  unsigned char* d = out->pixels.get();
  for (int k = 0; k < planes; ++k) {
    const unsigned char* sp = s + static_cast<std::size_t>(k) * source->pixel_count;
    unsigned char* dp = d + static_cast<std::size_t>(k) * out->pixel_count;
    auto px = [&](int32_t x, int32_t y) { return static_cast<float>(sp[static_cast<std::size_t>(y) * w + x]); };
    for (int32_t j = 0; j < ay.samples; ++j) {
      // Maps the sample back to source coordinates: zoomed index 50 at zoom 2 reads from 25.0.
      const float sy = static_cast<float>(ay.first + j) / zoom_y;
      const int32_t dy = j + ay.offset;
      if (dy < 0 || dy >= out->height) continue;
      for (int32_t i = 0; i < ax.samples; ++i) {
        const float sx = static_cast<float>(ax.first + i) / zoom_x;
        const int32_t dx = i + ax.offset;
        if (dx < 0 || dx >= out->width) continue;
        const int32_t x0 = static_cast<int32_t>(sx);
        const int32_t y0 = static_cast<int32_t>(sy);
        // Both pixels of each interpolation pair must lie inside the outermost ring of the source.
        // This keeps the four reads in range; samples that fail are not written.
        if (!(x0 > 0 && x0 + 1 < w - 1 && y0 > 0 && y0 + 1 < h - 1)) continue;
        const float fx = sx - static_cast<float>(x0);
        const float fy = sy - static_cast<float>(y0);
        // Interpolates down the two columns, then across. With 10 over 20 on the left, 30 over 40
        // on the right, fy = 0.5 and fx = 0.25, left is 15, right is 35 and the result is 20.
        const float left = px(x0, y0) + fy * (px(x0, y0 + 1) - px(x0, y0));
        const float right = px(x0 + 1, y0) + fy * (px(x0 + 1, y0 + 1) - px(x0 + 1, y0));
        dp[static_cast<std::size_t>(dy) * out->width + dx] = ulq_to_byte(left + fx * (right - left));
      }
    }
  }
}

}  // namespace drl::vision
