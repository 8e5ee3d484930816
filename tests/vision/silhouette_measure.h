/*
 * Turns a class number and a pose into measured values for tests. The silhouette is rendered at
 * the tables' scene size, segmented to a binary image, and the first object taken from it is
 * measured. Extraction supplies the area, box and centre that the measurement needs, so the two
 * run in that order.
 */
#ifndef DRL_TESTS_VISION_SILHOUETTE_MEASURE_H
#define DRL_TESTS_VISION_SILHOUETTE_MEASURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/vision/vision_test_util.h"
#include "tools/vision_tables/silhouettes.h"
#include "vision/measure.h"
#include "vision/segment.h"
#include "vision/ulq_ops.h"

namespace drl::vision::test {

// The features and radial profile of silhouette c at pose, segmented with the tables' settings.
struct MeasuredSilhouette {
  std::vector<float> features;
  std::vector<float> radial;
  int status = -1;  // of drl_measure_features; -1 when segmentation found no object
};

inline MeasuredSilhouette measureSilhouette(int c, const silhouettes::Pose& pose, int n_radial) {
  namespace sil = silhouettes;
  const sil::SegmentSettings seg;
  const auto rgb = sil::render(c, pose, sil::kSceneWidth, sil::kSceneHeight);
  UlqImagePtr colour = colourFrom(rgb, sil::kSceneWidth, sil::kSceneHeight);
  UlqImagePtr binary = allocate_ulq(sil::kSceneWidth, sil::kSceneHeight, 1);
  // EXPECT_EQ records a failure and carries on; the fatal ASSERT_EQ would not compile in a
  // function that returns a value.
  EXPECT_EQ(drl_segment_image(colour.get(), binary.get(), seg.invert, seg.order, seg.k, seg.w0,
                              seg.w1, seg.w2, seg.min_size, seg.max_size), 0);
  UlqImagePtr object = allocate_ulq(sil::kSceneWidth, sil::kSceneHeight, 1);
  UlqImagePtr contour = allocate_ulq(sil::kSceneWidth, sil::kSceneHeight, 1);
  // One entry for each pixel of the scene: 352 x 288 = 101376.
  std::vector<int32_t> queue(static_cast<std::size_t>(binary->pixel_count));
  int32_t a = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float cx = 0, cy = 0;
  ulq_extract_object(0.01f, queue, binary.get(), object.get(), &a, &x0, &y0, &x1, &y1, &cx, &cy);
  MeasuredSilhouette m{std::vector<float>(kFeatureCount), std::vector<float>(n_radial)};
  // With no object the two vectors keep their full length and hold zeros, so a test must look at
  // status before it compares values.
  if (a > 0) {
    m.status = drl_measure_features(object.get(), contour.get(), a, x0, y0, x1, y1, cx, cy,
                                    m.features.data(), n_radial, m.radial.data());
  }
  return m;
}

}  // namespace drl::vision::test

#endif
