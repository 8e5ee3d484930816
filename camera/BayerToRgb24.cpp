#include "camera/BayerToRgb24.h"

#include <cstddef>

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

// An even row inside: blue at the first column, then green/blue pairs, green at the last column.
void blueRow(uint8_t* d, const uint8_t* n, const uint8_t* c, const uint8_t* s, int w) {
  put(d, s[1], (c[1] + s[0]) >> 1, c[0]);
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
