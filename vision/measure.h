#ifndef DRL_VISION_MEASURE_H
#define DRL_VISION_MEASURE_H

#include <cstdint>

#include "vision/ulq_image.h"

namespace drl::vision {

constexpr int kFeatureCount = 48;
constexpr int kMaxRadialSamples = 360;
// Width of the cyclic moving average measurement smooths the radial profile with.
constexpr int kRadialSmoothingWindow = 7;

// Feature indices.
enum FeatureIndex {
  kFeatXMin = 0, kFeatYMin = 1, kFeatXMax = 2, kFeatYMax = 3,
  kFeatCentreX = 4, kFeatCentreY = 5,
  kFeatContourEntries = 6, kFeatArea = 7, kFeatOrientation = 8,
  kFeatEllipseA = 13, kFeatEllipseB = 14, kFeatEccentricity = 15, kFeatCompactness = 16,
  kFeatMoments = 17,       // 17..23: |phi1|..|phi7|
  kFeatHoleCount = 24, kFeatHoleFraction = 25,
  kFeatHoleMoments = 26,   // 26..32: phi1..phi7 of the holes
};

// Measures one object that ulq_extract_object cut out: the 48 features and the radial profile of
// n_radial (1..360, checked) samples. The object mask gets the contour marks (0, 128, 255), the
// contour image the drawing of the contour, axes, ellipse and sample points. Returns 0. A trace
// that fails (only for masks that are not one extracted component: a chain longer than the image
// has pixels) is measured as the contour of the start pixel alone, closed to 2 entries.
int drl_measure_features(ULQIMAGE* object, ULQIMAGE* contour, int32_t area, int32_t x_min,
                         int32_t y_min, int32_t x_max, int32_t y_max, float centre_x,
                         float centre_y, float* features, int n_radial, float* radial);

// The same with a separate scratch image for the trace (the file tool's slot 4), so that the
// contour image receives only the contour and the drawings.
int drl_measure_features_scratch(ULQIMAGE* object, ULQIMAGE* contour, ULQIMAGE* scratch,
                                 int32_t area, int32_t x_min, int32_t y_min, int32_t x_max,
                                 int32_t y_max, float centre_x, float centre_y, float* features,
                                 int n_radial, float* radial);

// Features 0..5, 8..15 and 17..23; draws the axes and the ellipse into the contour image.
void ulq_features(float* features, const ULQIMAGE* object, ULQIMAGE* contour, int32_t x_min,
                  int32_t y_min, int32_t x_max, int32_t y_max, float centre_x, float centre_y);

void ulq_measure_rotation(const ULQIMAGE* object, float* angle, int32_t x_min, int32_t y_min,
                          int32_t x_max, int32_t y_max, float centre_x, float centre_y);

// phi1..phi7 (with their signs) of all nonzero pixels of the image about their mean.
void ulq_central_moments(const ULQIMAGE* image, float* invariants);

}  // namespace drl::vision

#endif
