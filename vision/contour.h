#ifndef DRL_VISION_CONTOUR_H
#define DRL_VISION_CONTOUR_H

#include <cstdint>
#include <climits>
#include <vector>

#include "vision/ulq_image.h"

namespace drl::vision {

// Traces the outer 8-connected contour of the object through start (a linear index) into list.
// Every nonzero object pixel becomes 255 first; the scratch image (same size, may not be the
// object) is cleared and used for the marking. On return *count holds the number of list entries:
// the start, the pixels reached by the second to last move, and the start once more; 1 for a
// pixel without neighbours; 0 when the start is refused (not an object pixel, or its left
// neighbour belongs to the object). The traced contour and the pixels it encloses along each row
// are marked 128 in the object. Returns 0, or -1 when the trace needs more than capacity entries
// or finds no way on (then *count is 0 and the object is left with 255 only).
int ulq_edgetrace(ULQIMAGE* object, ULQIMAGE* scratch, int32_t* list, int32_t capacity,
                  int32_t* count, int32_t start);

// ---- the contour follower behind ulq_edgetrace ----

// Columns a trace may enter, first..last inclusive.
struct UlqRowRange {
  int32_t first;
  int32_t last;
};

// The whole row: 0 to width - 1.
UlqRowRange ulq_roi_xrange(const ULQIMAGE* image);
// The row without its outermost pixel on each side: 1 to width - 2 (empty for widths below 3).
UlqRowRange ulq_roi_xrange_narrow(const ULQIMAGE* image);

// Direction tables. 8-connectivity: codes 0..7 clockwise from up, (dx, dy) = (0, -1), (1, -1),
// (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), rows growing downwards; the search from a
// pixel reached in direction d starts at (d + 6) mod 8. 4-connectivity: codes 0..3 for up,
// right, down, left; the search starts at (d + 3) mod 4.
struct UlqPdfDeltas {
  int directions;       // 8 or 4
  int dx[8];
  int dy[8];
  int32_t offset[8];    // dy * width + dx
  int searchTurn;       // added to the arrival direction to begin the clockwise search
  int left;             // the code of the left neighbour, which refuses a start
  int eighth[8];        // each code as its 8-connectivity code
};

// Fills the tables for connectivity 8 or 4 (anything else is fatal) and an image width.
void ulq_pdf_deltas(int connectivity, int32_t width, UlqPdfDeltas* deltas);

// One step from a linear index in direction code dir.
inline int32_t ulq_pdf_move(const UlqPdfDeltas& deltas, int32_t index, int dir) {
  return index + deltas.offset[dir];
}

enum class UlqTraceMode {
  kListAndMark,  // start, q2..qk, start; then the marking and the row fill (ulq_edgetrace)
  kListOnly,     // q1..qk, the pixels each move reaches; the images are left as traced
};

struct UlqPdfOptions {
  int connectivity = 8;
  UlqTraceMode mode = UlqTraceMode::kListAndMark;
  // Columns the trace may enter, cut to the image (the default: the whole row). An empty range
  // (first > last) refuses every start.
  UlqRowRange range = {0, INT32_MAX};
};

// The follower: traces the contour through start with the given connectivity, mode and row
// range. Results as ulq_edgetrace; in list-only mode the count is the number of moves k (1 with
// the start alone for a pixel without neighbours), and neither the object's marks nor the fill
// are made. When chain is not null it receives the codes of the moves.
int ulq_pdf_function(ULQIMAGE* object, ULQIMAGE* scratch, int32_t* list, int32_t capacity,
                     int32_t* count, int32_t start, const UlqPdfOptions& options,
                     std::vector<unsigned char>* chain = nullptr);

// Chain code to list in list-only form: the k pixels the moves reach (q1..qk). Returns k.
int32_t ulq_pdf_prmt_1(const UlqPdfDeltas& deltas, int32_t start, const unsigned char* chain,
                       int32_t moves, int32_t* list);

// Perimeter estimate of a chain code: 1 per move along an axis, sqrt(2) per diagonal move
// (every move of a 4-connected chain is along an axis).
float ulq_pdf_peri(const UlqPdfDeltas& deltas, const unsigned char* chain, int32_t moves);

// Within the box x0..x1, y0..y1 of the scratch image: each row scanned left to right from
// state 0; a 128 pixel sets state 1; in state 1 a 255 pixel sets state 0 and any other value
// state 2; state 2 holds until a 128 pixel; every 255 or 128 pixel whose new state is not 0
// becomes 128.
void ulq_pdf_area_ps(ULQIMAGE* scratch, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Rows first..last (clamped to the image): every pixel holding from becomes to.
void ulq_pdf_clear(ULQIMAGE* image, int32_t first, int32_t last, unsigned char from,
                   unsigned char to);

// Paints the start and every pixel the chain's moves reach with value.
void ulq_pdf_reset(ULQIMAGE* image, const UlqPdfDeltas& deltas, int32_t start,
                   const unsigned char* chain, int32_t moves, unsigned char value);

// Listed positions whose column lies within margin of either end of the row range (x <= first +
// margin or x >= last - margin).
int32_t ulq_pdf_roi(const int32_t* list, int32_t count, int32_t width, UlqRowRange range,
                    int32_t margin);

}  // namespace drl::vision

#endif
