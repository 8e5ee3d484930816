#ifndef DRL_TOOLS_VISION_TABLES_SILHOUETTES_H
#define DRL_TOOLS_VISION_TABLES_SILHOUETTES_H

#include <string>
#include <vector>

namespace drl::vision::silhouettes {

// Placement of a silhouette in the image: centre in pixels, turn in degrees (positive from the
// x axis towards increasing rows), scale factor.
struct Pose {
  double centre_x = 176.0;
  double centre_y = 144.0;
  double angle = 0.0;
  double scale = 1.0;
};

// Scenes are camera-sized, segmented with these settings (objects brighter than a flat background,
// a constant background surface, threshold at the mean of what is left).
constexpr int kSceneWidth = 352;
constexpr int kSceneHeight = 288;
struct SegmentSettings {
  int invert = 0;
  int order = 0;
  float k = 0.0f;
  float w0 = 1.0f, w1 = 1.0f, w2 = 1.0f;
  int min_size = 100;
  int max_size = 60000;
};

// Names of the ten built-in classes, in their table order.
const std::vector<std::string>& classNames();

// The pose the built-in tables are made from, for class c.
Pose canonicalPose(int c);

// Whether pixel centre (x, y) lies inside silhouette c placed at pose.
bool inside(int c, const Pose& pose, double x, double y);

// Paints silhouette c with grey value fg into an interleaved RGB image of width x height
// (3 bytes per pixel), leaving the other pixels as they are.
void paint(int c, const Pose& pose, int width, int height, unsigned char fg,
           std::vector<unsigned char>* rgb);

// A width x height RGB image of grey value bg with silhouette c painted in fg.
std::vector<unsigned char> render(int c, const Pose& pose, int width, int height,
                                  unsigned char fg = 200, unsigned char bg = 40);

}  // namespace drl::vision::silhouettes

#endif
