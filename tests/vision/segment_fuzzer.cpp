// Segmentation, extraction, measurement and recognition of small random images with random
// settings: nothing may crash, read out of bounds or produce non-finite profiles.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/DrlFatalException.h"
#include "vision/measure.h"
#include "vision/recognizer.h"
#include "vision/segment.h"
#include "vision/ulq_ops.h"

namespace dv = drl::vision;

namespace {

// Hands out the input one byte at a time without owning it. Once the input is used up it returns
// 0, so short inputs still give a complete set of settings and pixels.
struct Reader {
  const uint8_t* data;
  std::size_t size;
  uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const int width = 1 + in.byte() % 48;
  const int height = 1 + in.byte() % 48;
  const int order = in.byte() % 7 - 1;
  const int invert = (in.byte() & 1) ? -1 : 0;
  // Runs from -4 to just under 4, so negative factors are tried too.
  const float k = (static_cast<int>(in.byte()) - 128) / 32.0f;
  // Each weight can reach almost 4, so weighted sums may go far beyond 255.
  const float w0 = in.byte() / 64.0f, w1 = in.byte() / 64.0f, w2 = in.byte() / 64.0f;
  const int32_t min_size = in.byte() % 16;
  // Never below min_size, so the size range cannot be reversed.
  const int32_t max_size = min_size + in.byte() * 8;
  const float fraction = in.byte() / 2048.0f;
  // The remainder plus 1 keeps the count within 1 to 360, the range recognition accepts.
  const int n_radial = 1 + (in.byte() * 256 + in.byte()) % dv::kMaxRadialSamples;
  dv::UlqImagePtr colour = dv::allocate_ulq(width, height, 3);
  for (std::size_t i = 0; i < dv::ulq_byte_count(*colour); ++i) colour->pixels[i] = in.byte();
  dv::UlqImagePtr binary = dv::allocate_ulq(width, height, 1);
  // A nonzero status is an allowed outcome for odd settings, so the input is simply dropped.
  if (dv::drl_segment_image(colour.get(), binary.get(), invert, order, k, w0, w1, w2, min_size,
                            max_size) != 0) {
    return 0;
  }
  dv::UlqImagePtr object = dv::allocate_ulq(width, height, 1);
  dv::UlqImagePtr contour = dv::allocate_ulq(width, height, 1);
  std::vector<int32_t> queue(static_cast<std::size_t>(width) * height);
  std::vector<float> radial(static_cast<std::size_t>(n_radial));
  // Extraction moves on to another object with each call; the cap of eight bounds the time spent
  // on one input.
  for (int objects = 0; objects < 8; ++objects) {
    int32_t area = 0, x0, y0, x1, y1;
    float cx, cy;
    dv::ulq_extract_object(fraction, queue, binary.get(), object.get(), &area, &x0, &y0, &x1, &y1, &cx, &cy);
    // An area of 0 means no object is left, and the box and centre are not used.
    if (area == 0) break;
    float features[dv::kFeatureCount];
    dv::drl_measure_features(object.get(), contour.get(), area, x0, y0, x1, y1, cx, cy, features,
                             n_radial, radial.data());
    for (float r : radial) {
      // The trap kills the process, which makes the fuzzer report the input.
      if (!std::isfinite(r)) __builtin_trap();
    }
    dv::drl_recognize_from_memory(features, radial.data(), n_radial);
  }
  return 0;
}
