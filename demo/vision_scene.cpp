// Writes the demo's camera-sized scene as a binary PPM: five of the kit's objects, turned and
// scaled, bright on a dark table.
#include <cstdio>
#include <vector>

#include "tools/vision_tables/silhouettes.h"

// Fills an RGB buffer with the dark level 40, paints each entry of the placed table over it at
// level 210 and writes the result to the file named by the single argument. Returns 2 on wrong
// usage, 1 when the file cannot be opened or completely written, and 0 otherwise.
int main(int argc, char** argv) {
  namespace sil = drl::vision::silhouettes;
  if (argc != 2) {
    std::fprintf(stderr, "usage: vision_demo_scene OUTPUT.ppm\n");
    return 2;
  }
  const int w = sil::kSceneWidth, h = sil::kSceneHeight;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3, 40);
  struct Placed {
    int klass;
    double x, y, angle, scale;
  } const placed[] = {
      {0, 70, 75, 20, 0.7}, {2, 180, 70, 80, 0.75}, {4, 290, 80, 35, 0.8},
      {7, 110, 210, 100, 0.7}, {9, 250, 205, 12, 0.8},
  };
  for (const Placed& p : placed) {
    sil::Pose pose;
    pose.centre_x = p.x;
    pose.centre_y = p.y;
    // The table's angle is a turn relative to the class's canonical pose, not an absolute one.
    pose.angle = sil::canonicalPose(p.klass).angle + p.angle;
    pose.scale = p.scale;
    sil::paint(p.klass, pose, w, h, 210, &rgb);
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "P6\n%d %d\n255\n", w, h);
  const bool ok = std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
  // fclose runs first, so the file is closed even after a short write; its result counts because
  // buffered bytes may fail only when flushed.
  return std::fclose(out) == 0 && ok ? 0 : 1;
}
