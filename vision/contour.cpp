#include "vision/contour.h"

#include <algorithm>
#include <cstring>

#include "support/DrlFatalException.h"

namespace drl::vision {

namespace {

// Directions clockwise from up, rows growing downwards.
constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

constexpr unsigned char kObject = 255;
constexpr unsigned char kMark = 128;
constexpr unsigned char kOutside = 254;

struct Follower {
  unsigned char* object;
  unsigned char* scratch;
  int32_t width;
  int32_t height;

  bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  bool counts(int32_t x, int32_t y) const {
    return inside(x, y) && object[static_cast<std::size_t>(y) * width + x] == kObject;
  }
  bool countsFrom(int32_t index, int dir) const {
    const int32_t y = index / width;
    const int32_t x = index - y * width;
    return counts(x + kDx[dir], y + kDy[dir]);
  }
  int32_t step(int32_t index, int dir) const { return index + kDy[dir] * width + kDx[dir]; }
};

// Start analysis: first and last direction, or -1 when there is no neighbour.
void ulq_pdf_sanity(const Follower& f, int32_t start, int* first, int* last) {
  static constexpr int kFirstOrder[7] = {7, 0, 1, 2, 3, 4, 5};
  static constexpr int kLastOrder[7] = {5, 4, 3, 2, 1, 0, 7};
  *first = *last = -1;
  for (int d : kFirstOrder) {
    if (f.countsFrom(start, d)) {
      *first = d;
      break;
    }
  }
  for (int d : kLastOrder) {
    if (f.countsFrom(start, d)) {
      *last = d;
      break;
    }
  }
}

// Chain code of the closed contour: moves until the one that arrives at the start from its
// neighbour in direction `last`. The codes live in their own buffer, apart from the marking.
bool ulq_pdf_trace(const Follower& f, int32_t start, int first, int last, std::size_t max_moves,
                   std::vector<unsigned char>* chain) {
  const int closing = (last + 4) % 8;
  int32_t current = f.step(start, first);
  int dir = first;
  chain->push_back(static_cast<unsigned char>(first));
  while (!(current == start && dir == closing)) {
    if (chain->size() >= max_moves) return false;
    int next = -1;
    for (int k = 0; k < 8; ++k) {
      const int d = (dir + 6 + k) % 8;
      if (f.countsFrom(current, d)) {
        next = d;
        break;
      }
    }
    if (next < 0) return false;
    chain->push_back(static_cast<unsigned char>(next));
    current = f.step(current, next);
    dir = next;
  }
  return true;
}

// Chain code to list: start, the pixels reached by moves 2..k, and the start again.
int32_t ulq_pdf_prmt_0(const Follower& f, int32_t start, const std::vector<unsigned char>& chain,
                       int32_t* list) {
  int32_t position = start;
  int32_t n = 0;
  list[n++] = start;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    position = f.step(position, chain[i]);
    if (i > 0) list[n++] = position;
  }
  list[n++] = start;
  return n;
}

// Marks the contour (128) in the scratch image, fills along the rows, and carries the marks into
// the object.
void ulq_pdf_diff(const Follower& f, int32_t start, const std::vector<unsigned char>& chain) {
  const int32_t w = f.width;
  int32_t x0 = start % w, x1 = x0, y0 = start / w, y1 = y0;
  {
    int32_t position = start;
    for (unsigned char c : chain) {
      position = f.step(position, c);
      const int32_t y = position / w;
      const int32_t x = position - y * w;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      f.scratch[i] = f.object[i] == kObject ? kObject : kOutside;
    }
  }
  int32_t position = start;
  int previous = chain.back();
  for (unsigned char c : chain) {
    const int32_t y = position / w;
    const int32_t x = position - y * w;
    for (int d = (previous + 5) % 8; d != c; d = (d + 1) % 8) {
      const int32_t nx = x + kDx[d];
      const int32_t ny = y + kDy[d];
      if (!f.inside(nx, ny)) continue;
      unsigned char& s = f.scratch[static_cast<std::size_t>(ny) * w + nx];
      if (s == kOutside) s = kObject;
    }
    position = f.step(position, c);
    f.scratch[position] = kMark;
    previous = c;
  }
  f.scratch[start] = kMark;
  // ulq_pdf_area_ps: row fill between contour crossings.
  for (int32_t y = y0; y <= y1; ++y) {
    int state = 0;
    unsigned char* row = f.scratch + static_cast<std::size_t>(y) * w;
    for (int32_t x = x0; x <= x1; ++x) {
      const unsigned char v = row[x];
      if (v == kMark) {
        state = 1;
      } else if (state == 1) {
        state = v == kObject ? 0 : 2;
      }
      if ((v == kObject || v == kMark) && state != 0) row[x] = kMark;
    }
  }
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      if (f.object[i] == kObject && f.scratch[i] == kMark) f.object[i] = kMark;
    }
  }
}

}  // namespace

int ulq_edgetrace(ULQIMAGE* object, ULQIMAGE* scratch, int32_t* list, int32_t capacity,
                  int32_t* count, int32_t start) {
  ulq_check_image("ulq_edgetrace", object, 1);
  ulq_check_image("ulq_edgetrace", scratch, 1);
  if (scratch == object || scratch->width != object->width || scratch->height != object->height) {
    throw DrlFatalException("ulq_edgetrace", "Scratch image missing or of the wrong size.");
  }
  *count = 0;
  const std::size_t n = static_cast<std::size_t>(object->pixel_count);
  Follower f{object->pixels.get(), scratch->pixels.get(), object->width, object->height};
  // Written as a store to every pixel so that it vectorises; zeros stay zeros.
  for (std::size_t i = 0; i < n; ++i) f.object[i] = f.object[i] != 0 ? kObject : 0;
  std::memset(f.scratch, 0, n);
  if (start < 0 || static_cast<std::size_t>(start) >= n || f.object[start] != kObject ||
      f.countsFrom(start, 6) || capacity < 1) {
    return 0;
  }
  int first, last;
  ulq_pdf_sanity(f, start, &first, &last);
  if (first < 0) {
    list[0] = start;
    *count = 1;
    f.object[start] = kMark;
    return 0;
  }
  // k moves need k + 1 list entries.
  std::vector<unsigned char> chain;
  chain.reserve(1024);
  const std::size_t max_moves = static_cast<std::size_t>(capacity) - 1;
  if (max_moves == 0 || !ulq_pdf_trace(f, start, first, last, max_moves, &chain)) return -1;
  *count = ulq_pdf_prmt_0(f, start, chain, list);
  ulq_pdf_diff(f, start, chain);
  return 0;
}

}  // namespace drl::vision
