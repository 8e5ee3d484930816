#ifndef DRL_VISION_SEGMENT_H
#define DRL_VISION_SEGMENT_H

#include <cstdint>

#include "vision/ulq_image.h"

namespace drl::vision {

constexpr int kSegmentFitFailed = 300;
constexpr int kUlqMaxFitOrder = 19;

// Colour image (interleaved triples) to a binary image (0 / 255) of candidate objects in out
// (one byte per pixel, same size). Returns 0, or 300 when the background fit fails.
int drl_segment_image(const ULQIMAGE* colour, ULQIMAGE* out, int invert, int order, float k,
                      float w0, float w1, float w2, int32_t min_size, int32_t max_size);

// Number of terms of a surface of the given order: (order + 1)(order + 2) / 2.
int ulq_poly_terms(int order);

// Least-squares polynomial surface of the source's plane 0 over the whole image. work needs
// n * n + 2n floats and pivots 3n ints (n = ulq_poly_terms(order)); coefficients is a table of
// rows of 20 (x^i y^j at [i][j]). Mode 0 fits only, 1 writes the surface, 2 p - f + 128.5,
// 3 2p - f + 0.5. Returns 0, -1 for singular equations, -2 for an order above 19 or a mode
// above 3.
int ulq_polynomial_fit(int mode, int order, float* work, int* pivots, float (*coefficients)[20],
                       const ULQIMAGE* source, ULQIMAGE* destination);

// The fit's two passes. apply false: builds the normal equations of the source's plane 0 into
// work (n x n, then the right-hand side) and solves them (the solution replaces the right-hand
// side; 0 or -1 singular). apply true: writes the surface of solution per mode (1, 2 or 3) into
// the destination and returns 0.
int ulq_2dft1(bool apply, int mode, int order, float* work, int* pivots, const float* solution,
              const ULQIMAGE* source, ULQIMAGE* destination);

// Fit (ulq_2dft1), copy the coefficients into the table, then apply unless mode is 0. The
// destination must already hold the source's size (ulq_polynomial_fit copies the source there).
int ulq_2dft0(int mode, int order, float* work, int* pivots, float (*coefficients)[20],
              const ULQIMAGE* source, ULQIMAGE* destination);

// Gauss-Jordan elimination with full pivoting of the n x n system a (row-major) with right-hand
// side b, solved in place into b; pivots holds 3n ints. Returns 0 or -1 (singular).
int ulq_2dftg(float* a, float* b, int n, int* pivots);

// The n terms x^(d-j) y^j of one point, d = 0..order, j = 0..d.
void ulq_2dft2(float x, float y, int order, float* terms);

}  // namespace drl::vision

#endif
