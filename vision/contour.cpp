/*
 * Follows the outer contour of one object in a one-byte image and records it as a chain of
 * direction codes. The trace starts at a pixel with no counted neighbour to its left and ends when
 * it re-enters that pixel by the move worked out beforehand. The chain is then turned into a list
 * of pixel indices and, in the marking mode, drawn into the scratch image, filled along the rows
 * and carried back to the object. The other functions replay a chain to list, measure or repaint
 * it, and need deltas built for the same image width.
 */
#include "vision/contour.h"

#include <algorithm>
#include <cstring>

#include "support/DrlFatalException.h"

namespace drl::vision {

namespace {

constexpr unsigned char kObject = 255;
constexpr unsigned char kMark = 128;
// Used in the scratch image only. It differs from 0 so that non-object pixels inside the contour's
// box can be told from the cleared pixels around it.
constexpr unsigned char kOutside = 254;

// 8-connectivity tables, which the marking always works in.
constexpr int kDx8[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Code 0 is up and the codes run clockwise, as y grows downwards. Odd codes are the diagonals.
constexpr int kDy8[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// 4-connectivity codes as 8-connectivity codes.
constexpr int kFourAsEight[4] = {0, 2, 4, 6};

struct Follower {
  unsigned char* object;
  unsigned char* scratch;
  int32_t width;
  int32_t height;
  UlqRowRange range;
  UlqPdfDeltas deltas;

  bool inside(int32_t x, int32_t y) const {
    return x >= range.first && x <= range.last && y >= 0 && y < height;
  }
  // Pixels beyond the row range or the image count as background, so the trace treats those
  // borders as edges of the object.
  bool counts(int32_t x, int32_t y) const {
    return inside(x, y) && object[static_cast<std::size_t>(y) * width + x] == kObject;
  }
  // The index is split into column and row so that a step cannot wrap to the next row. At width
  // 10, index 19 is column 9 of row 1; a step right would give index 20, the first pixel of row 2,
  // but column 10 is refused here.
  bool countsFrom(int32_t index, int dir) const {
    const int32_t y = index / width;
    const int32_t x = index - y * width;
    return counts(x + deltas.dx[dir], y + deltas.dy[dir]);
  }
  int32_t step(int32_t index, int dir) const { return ulq_pdf_move(deltas, index, dir); }
};

// Start analysis: first and last direction, or -1 when there is no neighbour. The first is
// searched clockwise from the direction after the left neighbour's, the last counter-clockwise
// from the one before it (8-connectivity: 7, 0, 1, ... 5 and 5, 4, ... 0, 7).
void ulq_pdf_sanity(const Follower& f, int32_t start, int* first, int* last) {
  const int n = f.deltas.directions;
  const int left = f.deltas.left;
  *first = *last = -1;
  // k starts at 1 because the caller has already ruled out the left neighbour. Both searches cover
  // the same directions, so either both find a neighbour or neither does.
  for (int k = 1; k < n; ++k) {
    const int d = (left + k) % n;
    if (f.countsFrom(start, d)) {
      *first = d;
      break;
    }
  }
  for (int k = 1; k < n; ++k) {
    const int d = (left - k + n) % n;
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
  const int n = f.deltas.directions;
  // The opposite of last: with eight directions, a last neighbour at 5 (down left) is left by a
  // move of 1 (up right).
  const int closing = (last + n / 2) % n;
  int32_t current = f.step(start, first);
  int dir = first;
  chain->push_back(static_cast<unsigned char>(first));
  // Being back at the start is not enough, since a thin object can lead the contour through its
  // start pixel more than once. The arrival direction tells the final visit from the earlier ones.
  while (!(current == start && dir == closing)) {
    if (chain->size() >= max_moves) return false;
    int next = -1;
    for (int k = 0; k < n; ++k) {
      // The search begins to the left of the heading and turns clockwise. With eight directions a
      // move right (2) looks up first, (2 + 6) % 8 = 0; with four, right is 1 and (1 + 3) % 4 = 0
      // is up as well.
      const int d = (dir + f.deltas.searchTurn + k) % n;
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
    // The pixel of the first move is left out, so k moves give k + 1 entries once the closing
    // start is added.
    if (i > 0) list[n++] = position;
  }
  list[n++] = start;
  return n;
}

// Marks the contour (128) in the scratch image, fills along the rows, and carries the marks into
// the object. Works in 8-connectivity codes whatever the connectivity of the trace.
void ulq_pdf_diff(const Follower& f, ULQIMAGE* scratch, int32_t start,
                  const std::vector<unsigned char>& chain) {
  const int32_t w = f.width;
  int32_t x0 = start % w, x1 = x0, y0 = start / w, y1 = y0;
  {
    // The first walk along the chain only finds its bounding box, which limits the copying,
    // filling and carrying back below.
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
  // The contour is closed, so the move before the first one is the last of the chain.
  int previous = f.deltas.eighth[chain.back()];
  for (unsigned char code : chain) {
    const int c = f.deltas.eighth[code];
    const int32_t y = position / w;
    const int32_t x = position - y * w;
    // Visits the neighbours clockwise between the pixel just left and the pixel to come, which lie
    // on the outer side. Going straight right (2 after 2) these are 7, 0 and 1, the three pixels
    // above.
    for (int d = (previous + 5) % 8; d != c; d = (d + 1) % 8) {
      const int32_t nx = x + kDx8[d];
      const int32_t ny = y + kDy8[d];
      if (!f.inside(nx, ny)) continue;
      unsigned char& s = f.scratch[static_cast<std::size_t>(ny) * w + nx];
      // Raised to kObject so that the row fill does not take the outer side for a hole. Neighbours
      // beyond the box still hold 0 and stay untouched.
      if (s == kOutside) s = kObject;
    }
    position = f.step(position, code);
    f.scratch[position] = kMark;
    previous = c;
  }
  f.scratch[start] = kMark;
  ulq_pdf_area_ps(scratch, x0, y0, x1, y1);
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      // The scratch may hold marks on outer pixels that were raised above; asking for kObject in
      // the object keeps them out.
      if (f.object[i] == kObject && f.scratch[i] == kMark) f.object[i] = kMark;
    }
  }
}

void checkChainImage(const char* who, const ULQIMAGE* image) { ulq_check_image(who, image, 1); }

}  // namespace

UlqRowRange ulq_roi_xrange(const ULQIMAGE* image) {
  checkChainImage("ulq_roi_xrange", image);
  return {0, image->width - 1};
}

// Leaves out the first and last column: a width of 352 gives 1 to 350. A width below 3 gives an
// empty range, with last below first.
UlqRowRange ulq_roi_xrange_narrow(const ULQIMAGE* image) {
  checkChainImage("ulq_roi_xrange", image);
  return {1, image->width - 2};
}

void ulq_pdf_deltas(int connectivity, int32_t width, UlqPdfDeltas* deltas) {
  if (connectivity != 8 && connectivity != 4) {
    throw DrlFatalException("ulq_pdf_deltas", "Connectivity must be 4 or 8.",
                            static_cast<uint32_t>(connectivity));
  }
  UlqPdfDeltas d{};
  d.directions = connectivity;
  for (int i = 0; i < connectivity; ++i) {
    const int e = connectivity == 8 ? i : kFourAsEight[i];
    d.eighth[i] = e;
    d.dx[i] = kDx8[e];
    d.dy[i] = kDy8[e];
    // The index step has the width built in: at width 352, direction 3 (right and down) is 353.
    d.offset[i] = d.dy[i] * width + d.dx[i];
  }
  // Both values name the direction to the left, 6 among eight and 3 among four.
  d.searchTurn = connectivity == 8 ? 6 : 3;
  d.left = connectivity == 8 ? 6 : 3;
  *deltas = d;
}

// Writes one entry for each move, so list needs room for moves entries. The start itself is not
// written first; a closed chain brings it as the last entry.
int32_t ulq_pdf_prmt_1(const UlqPdfDeltas& deltas, int32_t start, const unsigned char* chain,
                       int32_t moves, int32_t* list) {
  int32_t position = start;
  for (int32_t i = 0; i < moves; ++i) {
    position = ulq_pdf_move(deltas, position, chain[i]);
    list[i] = position;
  }
  return moves;
}

float ulq_pdf_peri(const UlqPdfDeltas& deltas, const unsigned char* chain, int32_t moves) {
  float perimeter = 0.0f;
  for (int32_t i = 0; i < moves; ++i) {
    // Odd eighth codes are diagonal steps of length root 2. Codes of a 4-connected chain map to
    // even ones, so each of its moves counts 1. The remainder keeps the code within the table.
    perimeter += deltas.eighth[chain[i] % deltas.directions] % 2 != 0 ? 1.4142135f : 1.0f;
  }
  return perimeter;
}

void ulq_pdf_area_ps(ULQIMAGE* scratch, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  checkChainImage("ulq_pdf_area_ps", scratch);
  x0 = std::max<int32_t>(x0, 0);
  y0 = std::max<int32_t>(y0, 0);
  x1 = std::min<int32_t>(x1, scratch->width - 1);
  y1 = std::min<int32_t>(y1, scratch->height - 1);
  const int32_t w = scratch->width;
  for (int32_t y = y0; y <= y1; ++y) {
    // State 1 means the last pixel was a mark, 2 that a non-object pixel followed it, and 0 that
    // nothing is being filled. The row 128 255 255 128 stays as it is, while 128 254 255 128
    // becomes 128 254 128 128. The state starts afresh in each row.
    int state = 0;
    unsigned char* row = scratch->pixels.get() + static_cast<std::size_t>(y) * w;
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
}

void ulq_pdf_clear(ULQIMAGE* image, int32_t first, int32_t last, unsigned char from,
                   unsigned char to) {
  checkChainImage("ulq_pdf_clear", image);
  first = std::max<int32_t>(first, 0);
  last = std::min<int32_t>(last, image->height - 1);
  for (int32_t y = first; y <= last; ++y) {
    unsigned char* row = image->pixels.get() + static_cast<std::size_t>(y) * image->width;
    std::replace(row, row + image->width, from, to);
  }
}

void ulq_pdf_reset(ULQIMAGE* image, const UlqPdfDeltas& deltas, int32_t start,
                   const unsigned char* chain, int32_t moves, unsigned char value) {
  checkChainImage("ulq_pdf_reset", image);
  const int32_t n = image->pixel_count;
  int32_t position = start;
  // Positions are checked against the pixel count only, so a chain that leaves the image is
  // skipped there and goes on. With no moves the start alone is set.
  if (position >= 0 && position < n) image->pixels[position] = value;
  for (int32_t i = 0; i < moves; ++i) {
    position = ulq_pdf_move(deltas, position, chain[i]);
    if (position >= 0 && position < n) image->pixels[position] = value;
  }
}

int32_t ulq_pdf_roi(const int32_t* list, int32_t count, int32_t width, UlqRowRange range,
                    int32_t margin) {
  // Guards the remainder below against a width of zero.
  if (width <= 0) return 0;
  int32_t near = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t x = list[i] % width;
    // With a range of 0 to 351 and a margin of 2, columns 0 to 2 and 349 to 351 count as near.
    if (x <= range.first + margin || x >= range.last - margin) ++near;
  }
  return near;
}

// Returns 0 with a count of 0 when start cannot begin a contour, 0 with a count of 1 for a pixel
// without neighbours, and -1 when the contour does not fit the list. In every case that passes the
// image checks, the object's non-zero pixels become 255 and the scratch image is cleared.
int ulq_pdf_function(ULQIMAGE* object, ULQIMAGE* scratch, int32_t* list, int32_t capacity,
                     int32_t* count, int32_t start, const UlqPdfOptions& options,
                     std::vector<unsigned char>* chain_out) {
  ulq_check_image("ulq_edgetrace", object, 1);
  ulq_check_image("ulq_edgetrace", scratch, 1);
  if (scratch == object || scratch->width != object->width || scratch->height != object->height) {
    throw DrlFatalException("ulq_edgetrace", "Scratch image missing or of the wrong size.");
  }
  *count = 0;
  const std::size_t n = static_cast<std::size_t>(object->pixel_count);
  Follower f{object->pixels.get(), scratch->pixels.get(), object->width, object->height,
             options.range, {}};
  f.range.first = std::max<int32_t>(f.range.first, 0);
  f.range.last = std::min<int32_t>(f.range.last, object->width - 1);
  ulq_pdf_deltas(options.connectivity, object->width, &f.deltas);
  // Written as a store to every pixel so that it vectorises; zeros stay zeros.
  for (std::size_t i = 0; i < n; ++i) f.object[i] = f.object[i] != 0 ? kObject : 0;
  std::memset(f.scratch, 0, n);
  // start must be an object pixel in the range whose left neighbour does not count, because the
  // search for the first and last direction rests on that.
  if (start < 0 || static_cast<std::size_t>(start) >= n || f.object[start] != kObject ||
      !f.inside(start % object->width, start / object->width) ||
      f.countsFrom(start, f.deltas.left) || capacity < 1) {
    return 0;
  }
  const bool mark = options.mode == UlqTraceMode::kListAndMark;
  int first, last;
  ulq_pdf_sanity(f, start, &first, &last);
  if (first < 0) {
    list[0] = start;
    *count = 1;
    if (mark) f.object[start] = kMark;
    return 0;
  }
  std::vector<unsigned char> local;
  std::vector<unsigned char>& chain = chain_out != nullptr ? *chain_out : local;
  chain.clear();
  chain.reserve(1024);
  // k moves need k + 1 list entries with the marking, k without.
  const std::size_t max_moves = static_cast<std::size_t>(capacity) - (mark ? 1 : 0);
  // A capacity of 4 allows 3 moves with the marking. Marks are written only after the trace has
  // closed, so a failure leaves the object holding just 0 and 255.
  if (max_moves == 0 || !ulq_pdf_trace(f, start, first, last, max_moves, &chain)) {
    chain.clear();
    return -1;
  }
  if (!mark) {
    *count = ulq_pdf_prmt_1(f.deltas, start, chain.data(), static_cast<int32_t>(chain.size()), list);
    return 0;
  }
  *count = ulq_pdf_prmt_0(f, start, chain, list);
  ulq_pdf_diff(f, scratch, start, chain);
  return 0;
}

int ulq_edgetrace(ULQIMAGE* object, ULQIMAGE* scratch, int32_t* list, int32_t capacity,
                  int32_t* count, int32_t start) {
  return ulq_pdf_function(object, scratch, list, capacity, count, start, UlqPdfOptions());
}

}  // namespace drl::vision
