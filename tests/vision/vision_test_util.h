/*
 * Builds small images for tests and reads single pixels back. Pixels lie row by row without gaps,
 * so (x, y) of a one-byte image is at y * width + x.
 */
#ifndef DRL_TESTS_VISION_VISION_TEST_UTIL_H
#define DRL_TESTS_VISION_VISION_TEST_UTIL_H

#include <cstring>
#include <functional>
#include <vector>

#include "vision/ulq_image.h"

namespace drl::vision::test {

// A one-byte image with 255 where inside(x, y) holds.
inline UlqImagePtr mask(int width, int height, const std::function<bool(int, int)>& inside) {
  UlqImagePtr image = allocate_ulq(width, height, 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image->pixels[static_cast<std::size_t>(y) * width + x] = inside(x, y) ? 255 : 0;
  }
  return image;
}

inline UlqImagePtr colourFrom(const std::vector<unsigned char>& rgb, int width, int height) {
  UlqImagePtr image = allocate_ulq(width, height, 3);
  // The length comes from rgb, so rgb has to hold width * height * 3 bytes: fewer leave the last
  // rows unset, more would run past the image.
  std::memcpy(image->pixels.get(), rgb.data(), rgb.size());
  return image;
}

inline unsigned char at(const ULQIMAGE& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

}  // namespace drl::vision::test

#endif
