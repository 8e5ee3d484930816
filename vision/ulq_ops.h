#ifndef DRL_VISION_ULQ_OPS_H
#define DRL_VISION_ULQ_OPS_H

#include <cstdint>
#include <vector>

#include "vision/ulq_image.h"

namespace drl::vision {

// Marks the flood fills leave in a binary image.
constexpr unsigned char kUlqObject = 255;
constexpr unsigned char kUlqReached = 128;
constexpr unsigned char kUlqKept = 192;
constexpr unsigned char kUlqHandedOut = 254;

// Largest window of the rank filter, in pixels.
constexpr int kUlqMaxWindowPixels = 1024;

// Hands out the next 8-connected component of value 255 (raster order of its first pixel) whose
// pixel count is strictly greater than min_fraction * pixel_count; smaller ones met on the way are
// erased. The object gets 255 in `object` and 254 in `source`. *area = 0 when none is left (the
// other outputs are then untouched). queue must hold pixel_count entries.
void ulq_extract_object(float min_fraction, std::vector<int32_t>& queue, ULQIMAGE* source,
                        ULQIMAGE* object, int32_t* area, int32_t* x_min, int32_t* y_min,
                        int32_t* x_max, int32_t* y_max, float* centre_x, float* centre_y);

// Keeps the 8-connected components of min_size..max_size pixels (as 255), erases the others.
void ulq_remove_clutter(int32_t min_size, int32_t max_size, std::vector<int32_t>& queue,
                        ULQIMAGE* image);

// Rank filter of plane 0: each pixel at least the half window away from the border becomes the
// value at position trunc(n * 0.5 + 0.5) of its n sorted window values (the 6th of 9 for 3 x 3).
void ulq_median_filter(const ULQIMAGE* source, ULQIMAGE* destination, int window_width,
                       int window_height);

void ulq_renormalize(int plane, ULQIMAGE* image, float low, float high);

float ulq_find_dynamic_range(int plane, const ULQIMAGE* image, const ULQIMAGE* mask,
                             float* minimum, float* maximum, float* mean, float* deviation,
                             float floor);

void ulq_dilate(int passes, ULQIMAGE* image, ULQIMAGE* work);
void ulq_erode(int passes, ULQIMAGE* image, ULQIMAGE* work);

// Copies a window_width x window_height window centred on (centre_x, centre_y) into the slot;
// the part outside the source is 0.
void ulq_groi(int window_width, int window_height, int centre_x, int centre_y,
              const ULQIMAGE* source, int slot);

void ulq_zoom_image(int resize, float zoom_x, float zoom_y, const ULQIMAGE* source, int slot);

}  // namespace drl::vision

#endif
