/*
 * Runs a request from colour image to scored objects. The request is checked, the image is
 * segmented once, and then each pass of a loop extracts an object, measures it, scores it against
 * the built-in classes and hands it to the sink. The loop ends when extraction reports an area of
 * 0 or the sink declines more. Scoring goes through process-wide result tables, so the lock is
 * held from segmentation to the last sink call.
 */
#include "vision/cognit_pipeline.h"

#include <vector>

#include "support/DrlFatalException.h"
#include "vision/measure.h"
#include "vision/recognizer.h"
#include "vision/segment.h"
#include "vision/ulq_ops.h"

namespace drl::vision {

const char* checkCognitRequest(const CognitRequest& request) {
  if (request.width <= 0 || request.height <= 0) return "Image width and height must be positive.";
  // Widened before multiplying: 65536 x 65536 is 2^32, which does not fit 32 bits. 4096 x 4096 is
  // exactly the limit and passes.
  if (static_cast<int64_t>(request.width) * request.height > kCognitMaxPixels) {
    return "Image too large: width x height must not exceed 16777216 pixels.";
  }
  if (request.n_radial < 1 || request.n_radial > kMaxRadialSamples) {
    return "Number of radial samples must lie between 1 and 360.";
  }
  return nullptr;
}

std::size_t cognitImageBytes(const CognitRequest& request) {
  return static_cast<std::size_t>(request.width) * static_cast<std::size_t>(request.height) * 3;
}

int acceptFits(const float* scores, int count, float fit_factor, int32_t max_fits) {
  if (count <= 0 || max_fits <= 0) return 0;
  // Scores 0.2, 0.25 and 0.5 with a factor of 1.5 give a cut-off of 0.3, so two are taken. With a
  // factor below 1 a positive best score exceeds its own cut-off and nothing is taken.
  const float cut_off = scores[0] * fit_factor;
  int taken = 0;
  while (taken < count && taken < max_fits) {
    const float score = scores[taken];
    // Written so that a NaN score or cut-off ends the list.
    if (!(score <= 1.0f && score <= cut_off)) break;
    ++taken;
  }
  return taken;
}

std::mutex& visionStateLock() {
  // A local static is built on the first call, and the language makes that first call thread-safe,
  // so no order of start-up matters.
  static std::mutex lock;
  return lock;
}

namespace {

// The binary image of the request's candidate objects (0 and 255), or null when segmentation
// fails. Uses the recognizer's working slots: the caller holds visionStateLock().
UlqImagePtr createSegmentedImage(const CognitRequest& request, const ULQIMAGE& colour) {
  UlqImagePtr segmented = allocate_ulq(request.width, request.height, 1);
  if (drl_segment_image(&colour, segmented.get(), request.polarity ? 0 : -1, request.order,
                        request.k, request.w0, request.w1, request.w2, request.min_size,
                        request.max_size) != 0) {
    return nullptr;
  }
  return segmented;
}

// Scores one measured object against the built-in classes and stores its accepted fits, best
// first, in fits (room for every class); returns their number. The names point into the result
// table, which the next recognition overwrites. The caller holds visionStateLock().
int recognizeObject(const float* features, const float* radial, int n_radial, float fit_factor,
                    int32_t max_fits, CognitFit* fits) {
  drl_recognize_from_memory(features, radial, n_radial);
  // fits has room for kBuiltinClassCount entries, so the smaller of that and nt bounds what is
  // copied.
  const int fit_count = acceptFits(t_results, nt < kBuiltinClassCount ? nt : kBuiltinClassCount,
                                   fit_factor, max_fits);
  for (int i = 0; i < fit_count; ++i) fits[i] = CognitFit{t_class[i], t_results[i]};
  return fit_count;
}

}  // namespace

CognitStatus extractCognitObjects(const CognitRequest& request, const ULQIMAGE& colour,
                                  CognitSink& sink) {
  // Checked before the allocations below, whose sizes come straight from the request.
  if (checkCognitRequest(request) != nullptr) {
    throw DrlFatalException("extractCognitObjects", "Request out of range.");
  }
  ulq_check_image("extractCognitObjects", &colour, 3);
  if (colour.width != request.width || colour.height != request.height) {
    throw DrlFatalException("extractCognitObjects", "Image of another size than the request's.");
  }
  const int32_t w = request.width, h = request.height;
  // These buffers serve every object of the request and are allocated before the lock is taken,
  // which keeps that work out of the locked stretch.
  UlqImagePtr object = allocate_ulq(w, h, 1);
  UlqImagePtr contour = allocate_ulq(w, h, 1);
  std::vector<int32_t> queue(static_cast<std::size_t>(object->pixel_count));
  std::vector<float> radial(static_cast<std::size_t>(request.n_radial));
  float features[kFeatureCount];
  CognitFit fits[kBuiltinClassCount];

  // The mutex is not recursive and stays held while the sink runs, so a sink must not take it or
  // call this function again on the same thread.
  std::lock_guard<std::mutex> hold(visionStateLock());
  const UlqImagePtr segmented = createSegmentedImage(request, colour);
  if (segmented == nullptr) return CognitStatus::kSegmentFailed;
  for (;;) {
    int32_t area = 0, x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    float centre_x = 0.0f, centre_y = 0.0f;
    // Each pass overwrites object, and the measuring and scoring below overwrite contour,
    // features, radial and fits, so a sink that wants to keep anything has to copy it.
    ulq_extract_object(request.min_fraction, queue, segmented.get(), object.get(), &area, &x_min,
                       &y_min, &x_max, &y_max, &centre_x, &centre_y);
    if (area == 0) return CognitStatus::kOk;
    drl_measure_features(object.get(), contour.get(), area, x_min, y_min, x_max, y_max, centre_x,
                         centre_y, features, request.n_radial, radial.data());
    const int fit_count = recognizeObject(features, radial.data(), request.n_radial,
                                          request.fit_factor, request.max_fits, fits);
    const CognitObject out{object.get(), contour.get(), area, features, radial.data(),
                           request.n_radial, fits, fit_count};
    // A sink that declines gets kStopped even if this was the last object.
    if (!sink.take(out)) return CognitStatus::kStopped;
  }
}

}  // namespace drl::vision
