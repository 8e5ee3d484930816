/*
 * Holds one synthetic scene and its working buffers, allocated once so that timed frames reuse
 * them. Each frame calls segment(), which fills the binary image, and then objects(), which draws
 * objects from that image until none is left, so segment() has to run again before the next
 * objects() call.
 */
#ifndef DRL_BENCH_VISION_FRAME_H
#define DRL_BENCH_VISION_FRAME_H

#include <cstring>
#include <vector>

#include "bench/vision/scenes.h"
#include "vision/measure.h"
#include "vision/recognizer.h"
#include "vision/segment.h"
#include "vision/ulq_ops.h"

namespace drl::vision::bench {

// One scene with the images and the queue the pipeline works in, as Vision.extractCognits
// sets them up.
struct Frame {
  static constexpr float kMinFraction = 0.001f;
  UlqImagePtr colour, binary, work, object, contour;
  std::vector<int32_t> queue;
  explicit Frame(int objects) {
    const int w = silhouettes::kSceneWidth, h = silhouettes::kSceneHeight;
    const std::vector<unsigned char> rgb = scene(objects);
    colour = allocate_ulq(w, h, 3);
    std::memcpy(colour->pixels.get(), rgb.data(), rgb.size());
    binary = allocate_ulq(w, h, 1);
    work = allocate_ulq(w, h, 1);
    object = allocate_ulq(w, h, 1);
    contour = allocate_ulq(w, h, 1);
    // One entry per pixel, so the queue's size follows the scene's.
    queue.resize(static_cast<std::size_t>(binary->pixel_count));
  }
  int segment(int order) { return drl_segment_image(colour.get(), binary.get(), 0, order, 0.5f, 1, 1, 1, 100, 60000); }
  // Extracts, measures and (when recognise) scores every object; returns the object count.
  int objects(int n_radial, bool measure, bool recognise) {
    int count = 0;
    float features[kFeatureCount];
    // The buffer is fixed, so n_radial must not exceed kMaxRadialSamples.
    float radial[kMaxRadialSamples];
    for (;;) {
      int32_t a, x0, y0, x1, y1;
      float cx, cy;
      ulq_extract_object(kMinFraction, queue, binary.get(), object.get(), &a, &x0, &y0, &x1, &y1, &cx, &cy);
      // A zero area is the loop's only exit: with five objects, the sixth extraction ends it and 5
      // is returned.
      if (a == 0) return count;
      ++count;
      if (measure) {
        drl_measure_features(object.get(), contour.get(), a, x0, y0, x1, y1, cx, cy, features, n_radial, radial);
      }
      // Scoring reads the arrays that measuring fills, so recognise needs measure set too.
      if (recognise) drl_recognize_from_memory(features, radial, n_radial);
    }
  }
};

}  // namespace drl::vision::bench

#endif
