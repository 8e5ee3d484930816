#include "camera/BayerToRgb24.h"

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define DRL_BAYER_SSSE3 1
#endif

namespace {

inline void put(uint8_t* d, int r, int g, int b) {
  d[0] = static_cast<uint8_t>(r);
  d[1] = static_cast<uint8_t>(g);
  d[2] = static_cast<uint8_t>(b);
}

// Row 0: every site lacks its upper neighbours, so blue takes red from below right and green its
// blue from the left.
void firstRow(uint8_t* d, const uint8_t* c, const uint8_t* s, int w) {
  for (int x = 0; x < w; x += 2, d += 6) {
    put(d, s[x + 1], (c[x + 1] + s[x]) >> 1, c[x]);
    put(d + 3, s[x + 1], c[x + 1], c[x]);
  }
}

void lastRow(uint8_t* d, const uint8_t* c, const uint8_t* n, int w) {
  for (int x = 0; x < w; x += 2, d += 6) {
    put(d, c[x + 1], c[x], n[x]);
    put(d + 3, c[x + 1], (c[x] + n[x + 1]) >> 1, n[x]);
  }
}

#ifdef DRL_BAYER_SSSE3
// Byte shuffles that interleave three planes of 16 samples into 48 bytes R G B R G B ...
struct InterleaveMasks {
  __m128i m[3][3];  // [output vector][channel]
  __attribute__((target("ssse3"))) InterleaveMasks() {
    for (int k = 0; k < 3; ++k) {
      for (int ch = 0; ch < 3; ++ch) {
        alignas(16) int8_t b[16];
        for (int j = 0; j < 16; ++j) {
          int p = 16 * k + j;
          b[j] = static_cast<int8_t>(p % 3 == ch ? p / 3 : -128);
        }
        m[k][ch] = _mm_load_si128(reinterpret_cast<const __m128i*>(b));
      }
    }
  }
};

// The inside of an interior row, 16 pixels at a time from x = 1 on; the last block overlaps the
// one before it (it writes the same values again). Sites alternate: in a blue row green at odd x
// and blue at even x, in a red row red at odd x and green at even x. Every colour is one of five
// quantities: the own sample, the truncated means of the vertical and of the horizontal pair,
// and those of the four diagonal and of the four cross neighbours; the last two are needed only
// at the blue or red sites, so they are summed in 16 bits for those lanes alone.
template <bool kBlueRow>
__attribute__((target("ssse3"))) void insideRowSsse3(uint8_t* d, const uint8_t* n, const uint8_t* c,
                                                     const uint8_t* s, int w) {
  static const InterleaveMasks masks;
  const __m128i one = _mm_set1_epi8(1);
  const __m128i oddX = _mm_set1_epi16(0x00FF);  // bytes 0, 2, ...: odd x
  const auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const auto mean2 = [&](__m128i a, __m128i b) {
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
  };
  // The bytes of the sites that need four-neighbour means, as 16-bit lanes.
  const auto sites = [&](__m128i v) { return kBlueRow ? _mm_srli_epi16(v, 8) : _mm_and_si128(v, oddX); };
  const auto mean4 = [&](__m128i a, __m128i b, __m128i e, __m128i f) {
    __m128i sum = _mm_add_epi16(_mm_add_epi16(sites(a), sites(b)), _mm_add_epi16(sites(e), sites(f)));
    sum = _mm_srli_epi16(sum, 2);
    return kBlueRow ? _mm_slli_epi16(sum, 8) : sum;  // back in place, zero elsewhere
  };
  for (int x = 1;; x += 16) {
    if (x > w - 17) x = w - 17;
    const __m128i own = load(c + x), left = load(c + x - 1), right = load(c + x + 1);
    const __m128i up = load(n + x), down = load(s + x);
    const __m128i diag = mean4(load(n + x - 1), load(n + x + 1), load(s + x - 1), load(s + x + 1));
    const __m128i cross = mean4(left, right, up, down);
    __m128i r, g, b;
    if (kBlueRow) {
      r = _mm_or_si128(_mm_and_si128(oddX, mean2(up, down)), diag);
      g = _mm_or_si128(_mm_and_si128(oddX, own), cross);
      b = _mm_or_si128(_mm_and_si128(oddX, mean2(left, right)), _mm_andnot_si128(oddX, own));
    } else {
      r = _mm_or_si128(_mm_and_si128(oddX, own), _mm_andnot_si128(oddX, mean2(left, right)));
      g = _mm_or_si128(cross, _mm_andnot_si128(oddX, own));
      b = _mm_or_si128(diag, _mm_andnot_si128(oddX, mean2(up, down)));
    }
    uint8_t* out = d + 3 * x;
    for (int k = 0; k < 3; ++k) {
      __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(r, masks.m[k][0]), _mm_shuffle_epi8(g, masks.m[k][1])),
                               _mm_shuffle_epi8(b, masks.m[k][2]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), v);
    }
    if (x == w - 17) break;
  }
}

bool haveSsse3() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}
#endif

// An even row inside: blue at the first column, then green/blue pairs, green at the last column.
void blueRow(uint8_t* d, const uint8_t* n, const uint8_t* c, const uint8_t* s, int w) {
  put(d, s[1], (c[1] + s[0]) >> 1, c[0]);
#ifdef DRL_BAYER_SSSE3
  if (w >= 18 && haveSsse3()) {
    insideRowSsse3<true>(d, n, c, s, w);
    put(d + 3 * (w - 1), s[w - 1], c[w - 1], c[w - 2]);
    return;
  }
#endif
  for (int x = 1; x < w - 1; x += 2) {
    uint8_t* p = d + 3 * x;
    put(p, (s[x] + n[x]) >> 1, c[x], (c[x - 1] + c[x + 1]) >> 1);
    put(p + 3, (n[x] + n[x + 2] + s[x] + s[x + 2]) >> 2, (c[x] + c[x + 2] + s[x + 1] + n[x + 1]) >> 2,
        c[x + 1]);
  }
  put(d + 3 * (w - 1), s[w - 1], c[w - 1], c[w - 2]);
}

// An odd row inside: green at the first column, then red/green pairs, red at the last column.
void redRow(uint8_t* d, const uint8_t* n, const uint8_t* c, const uint8_t* s, int w) {
  put(d, c[1], c[0], n[0]);
#ifdef DRL_BAYER_SSSE3
  if (w >= 18 && haveSsse3()) {
    insideRowSsse3<false>(d, n, c, s, w);
    put(d + 3 * (w - 1), c[w - 1], (c[w - 2] + n[w - 1]) >> 1, n[w - 2]);
    return;
  }
#endif
  for (int x = 1; x < w - 1; x += 2) {
    uint8_t* p = d + 3 * x;
    put(p, c[x], (c[x - 1] + c[x + 1] + n[x] + s[x]) >> 2,
        (n[x - 1] + n[x + 1] + s[x - 1] + s[x + 1]) >> 2);
    put(p + 3, (c[x] + c[x + 2]) >> 1, c[x + 1], (s[x + 1] + n[x + 1]) >> 1);
  }
  put(d + 3 * (w - 1), c[w - 1], (c[w - 2] + n[w - 1]) >> 1, n[w - 2]);
}

}  // namespace

bool bayerToRgb24(uint8_t* dst, const uint8_t* src, int width, int height) {
  if (width <= 0 || height <= 0 || (width & 1) != 0 || (height & 1) != 0) return false;
  const size_t w = static_cast<size_t>(width);
  for (int y = 0; y < height; ++y) {
    const uint8_t* c = src + static_cast<size_t>(y) * w;
    uint8_t* d = dst + static_cast<size_t>(y) * w * 3;
    if (y == 0) {
      firstRow(d, c, c + w, width);
    } else if (y == height - 1) {
      lastRow(d, c, c - w, width);
    } else if ((y & 1) == 0) {
      blueRow(d, c - w, c, c + w, width);
    } else {
      redRow(d, c - w, c, c + w, width);
    }
  }
  return true;
}
