#ifndef DRL_VISION_COGNIT_PIPELINE_H
#define DRL_VISION_COGNIT_PIPELINE_H

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "vision/builtin_classes.h"
#include "vision/ulq_image.h"

namespace drl::vision {

// One request of Vision.extractCognits: everything but the image bytes.
struct CognitRequest {
  int32_t width = 0;
  int32_t height = 0;
  bool polarity = true;  // true: objects brighter than the background
  int32_t order = 0;
  float k = 0.0f;
  float w0 = 1.0f, w1 = 1.0f, w2 = 1.0f;
  int32_t min_size = 0;
  int32_t max_size = 0;
  float min_fraction = 0.0f;
  int32_t n_radial = 0;
  float fit_factor = 1.0f;
  int32_t max_fits = 0;
};

// Largest image a request may name, in pixels (4096 x 4096): the working images and queues of one
// request then stay within a few hundred megabytes.
constexpr int64_t kCognitMaxPixels = int64_t{1} << 24;

// Why a request is refused, or null when it is acceptable.
const char* checkCognitRequest(const CognitRequest& request);

// Bytes of the colour image of an accepted request: width x height x 3.
std::size_t cognitImageBytes(const CognitRequest& request);

// The number of accepted fits among scores sorted best (lowest) first: rows are taken from the
// best while fewer than max_fits are taken, and only while a row's score is at most 1.0 and at most
// the cut-off best x fit_factor; a score that is not a number is never taken.
int acceptFits(const float* scores, int count, float fit_factor, int32_t max_fits);

struct CognitFit {
  const char* name;
  float score;
};

// One extracted object as the pipeline hands it out; valid during the call only.
struct CognitObject {
  const ULQIMAGE* mask;     // 0 background, 128 or 255 object
  const ULQIMAGE* contour;  // contour, axes, ellipse and sample points
  int32_t area;
  const float* features;    // the 48 features
  const float* radial;      // n_radial samples
  int32_t n_radial;
  const CognitFit* fits;    // best first
  int fit_count;
};

class CognitSink {
 public:
  virtual ~CognitSink() = default;
  // Returns false to end the extraction.
  virtual bool take(const CognitObject& object) = 0;
};

enum class CognitStatus { kOk, kSegmentFailed, kStopped };

// The recognizer's working state is process-wide; every user of it holds this lock.
std::mutex& visionStateLock();

// Segments the colour image (interleaved triples, the request's size), then extracts, measures and
// scores each object in raster order of its first pixel and hands it to the sink. Holds
// visionStateLock() throughout. The request must have passed checkCognitRequest.
CognitStatus extractCognitObjects(const CognitRequest& request, const ULQIMAGE& colour,
                                  CognitSink& sink);

}  // namespace drl::vision

#endif
