#ifndef DRL_BENCH_VISION_SCENES_H
#define DRL_BENCH_VISION_SCENES_H

#include <vector>

#include "tools/vision_tables/silhouettes.h"

namespace drl::vision::bench {

// A 352 x 288 RGB scene: a sloped, slightly curved background and `objects` silhouettes of the
// built-in classes on a grid, turned and scaled to fit their cells.
inline std::vector<unsigned char> scene(int objects) {
  namespace sil = silhouettes;
  const int w = sil::kSceneWidth, h = sil::kSceneHeight;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int v = 30 + x / 8 + y / 10 + ((x - 176) * (x - 176)) / 4000;
      unsigned char* p = &rgb[3 * (static_cast<std::size_t>(y) * w + x)];
      p[0] = p[1] = p[2] = static_cast<unsigned char>(v);
    }
  }
  const int cols = objects <= 1 ? 1 : objects <= 6 ? 3 : 5;
  const int rows = objects <= 1 ? 1 : (objects + cols - 1) / cols;
  const double scale = objects <= 1 ? 1.0 : objects <= 6 ? 0.75 : 0.42;
  for (int i = 0; i < objects; ++i) {
    sil::Pose pose;
    pose.centre_x = (i % cols + 0.5) * w / cols;
    pose.centre_y = (i / cols + 0.5) * h / rows;
    pose.angle = 37.0 * i;
    pose.scale = scale;
    sil::paint(i % 10, pose, w, h, 210, &rgb);
  }
  return rgb;
}

}  // namespace drl::vision::bench

#endif
