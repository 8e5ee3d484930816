/*
 * Defines ten test shapes as point tests and paints them into RGB images. A pixel is carried back
 * through the pose into the shape's own frame, where rectangles, ellipses and polygons decide
 * whether it is covered. render fills a background and calls paint, which asks inside for each
 * pixel, which in turn asks shape. Nothing is smoothed: a pixel is either painted or left alone.
 */
#include "tools/vision_tables/silhouettes.h"

#include <cmath>

namespace drl::vision::silhouettes {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Point {
  double u, v;
};

bool inRect(Point p, double u0, double v0, double u1, double v1) {
  return p.u >= u0 && p.u <= u1 && p.v >= v0 && p.v <= v1;
}

bool inEllipse(Point p, double cu, double cv, double ru, double rv) {
  const double a = (p.u - cu) / ru;
  const double b = (p.v - cv) / rv;
  return a * a + b * b <= 1.0;
}

// Even-odd rule.
bool inPolygon(Point p, const std::vector<Point>& poly) {
  bool in = false;
  // j trails i by one and starts at the last vertex, so the edge that closes the polygon is tested
  // too.
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point a = poly[i];
    const Point b = poly[j];
    // An edge counts only when its ends lie on different sides of the row, with an end exactly on
    // the row taken as not below it. A vertex shared by two edges is thus not counted twice in
    // passing, and a level edge never reaches the division by b.v - a.v.
    if ((a.v > p.v) != (b.v > p.v) && p.u < (b.u - a.u) * (p.v - a.v) / (b.v - a.v) + a.u) in = !in;
  }
  return in;
}

// Lists 2 * points vertices, outer and inner in turn, so outer must hold one radius for each
// point. The first vertex is straight up, as v grows downwards; with five points the step is 36
// degrees, so k = 1 is the inner vertex at -54 degrees.
std::vector<Point> star(const double* outer, int points, double inner) {
  std::vector<Point> poly;
  for (int k = 0; k < 2 * points; ++k) {
    const double angle = -kPi / 2 + k * kPi / points;
    const double r = (k % 2 == 0) ? outer[k / 2] : inner;
    poly.push_back({r * std::cos(angle), r * std::sin(angle)});
  }
  return poly;
}

const std::vector<Point>& regularStar() {
  static const double outer[5] = {58, 58, 58, 58, 58};
  static const std::vector<Point> poly = star(outer, 5, 24);
  return poly;
}

const std::vector<Point>& unevenStar() {
  // Five different radii leave the star without any mirror or turning symmetry.
  static const double outer[5] = {64, 40, 56, 33, 49};
  static const std::vector<Point> poly = star(outer, 5, 22);
  return poly;
}

const std::vector<Point>& batBody() {
  // The body widens from 8 units at u = -86 to 26 at u = 70, where the circle of radius 13 in
  // shape rounds it off.
  static const std::vector<Point> poly = {{-86, -4}, {70, -13}, {70, 13}, {-86, 4}};
  return poly;
}

const std::vector<Point>& bottleShoulder() {
  static const std::vector<Point> poly = {{-26, -5}, {26, -5}, {9, -30}, {-9, -30}};
  return poly;
}

const std::vector<Point>& pegShaft() {
  static const std::vector<Point> poly = {{-9, -48}, {9, -48}, {9, 40}, {0, 66}, {-9, 40}};
  return poly;
}

// Silhouettes in their own frame: u to the right, v downwards, about 1 unit per pixel.
bool shape(int c, Point p) {
  switch (c) {
    case 0:  // block
      // The half unit keeps the edges between pixels: unturned at a whole-numbered centre, columns
      // -34 to 34 are covered, 69 in all.
      return inRect(p, -34.5, -34.5, 34.5, 34.5);
    case 1:  // ball-on-stick
      return inEllipse(p, 0, -36, 27, 27) || inRect(p, -5, -12, 5, 62);
    case 2:  // can
      return inRect(p, -28, -40, 28, 40) || inEllipse(p, 0, 40, 28, 9) || inEllipse(p, 0, -40, 28, 9);
    case 3:  // baseball-bat
      return inPolygon(p, batBody()) || inEllipse(p, 70, 0, 13, 13) || inEllipse(p, -89, 0, 6, 8);
    case 4: {  // egg: wider towards the bottom
      // The half width follows v: 31.5 at v = -24, 35 at the middle and 38.5 at v = 24.
      const double half_width = 35.0 * (1.0 + 0.2 * p.v / 48.0);
      const double a = p.v / 48.0;
      const double b = p.u / half_width;
      return a * a + b * b <= 1.0;
    }
    case 5:  // spool
      return inRect(p, -40, -46, 40, -32) || inRect(p, -40, 32, 40, 46) || inRect(p, -22, -32, 22, 32);
    case 6:  // peg
      return inRect(p, -28, -62, 28, -48) || inPolygon(p, pegShaft());
    case 7:  // bottle
      return inRect(p, -26, -5, 26, 60) || inPolygon(p, bottleShoulder()) ||
             inRect(p, -9, -55, 9, -30) || inRect(p, -11, -60, 11, -53);
    case 8:  // star-asymmetric
      return inPolygon(p, unevenStar());
    case 9:  // star
      return inPolygon(p, regularStar());
    default:
      return false;
  }
}

}  // namespace

const std::vector<std::string>& classNames() {
  static const std::vector<std::string> names = {"block", "ball-on-stick", "can",     "baseball-bat",
                                                 "egg",   "spool",         "peg",     "bottle",
                                                 "star-asymmetric",        "star"};
  return names;
}

Pose canonicalPose(int c) {
  Pose pose;
  // The block's table row comes from a square turned by about 67 degrees, as the kit's own did.
  if (c == 0) pose.angle = 67.5;
  if (c == 3) pose.angle = -30.0;
  return pose;
}

bool inside(int c, const Pose& pose, double x, double y) {
  // The scale must not be zero, as both coordinates are divided by it. With an angle of 90 and
  // scale 1, a pixel 10 rows below the centre gives u = 10 and v = 0, so the shape's right side
  // points down the image.
  const double r = pose.angle * kPi / 180.0;
  const double dx = x - pose.centre_x;
  const double dy = y - pose.centre_y;
  // Undo the turn and the scale.
  const double u = (dx * std::cos(r) + dy * std::sin(r)) / pose.scale;
  const double v = (-dx * std::sin(r) + dy * std::cos(r)) / pose.scale;
  return shape(c, {u, v});
}

void paint(int c, const Pose& pose, int width, int height, unsigned char fg,
           std::vector<unsigned char>* rgb) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!inside(c, pose, x, y)) continue;
      // The buffer is indexed without a check and must already hold width * height * 3 bytes.
      unsigned char* p = &(*rgb)[3 * (static_cast<std::size_t>(y) * width + x)];
      p[0] = p[1] = p[2] = fg;
    }
  }
}

std::vector<unsigned char> render(int c, const Pose& pose, int width, int height,
                                  unsigned char fg, unsigned char bg) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3, bg);
  paint(c, pose, width, height, fg, &rgb);
  return rgb;
}

}  // namespace drl::vision::silhouettes
