#ifndef DRL_VISION_CONTOUR_H
#define DRL_VISION_CONTOUR_H

#include <cstdint>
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

}  // namespace drl::vision

#endif
