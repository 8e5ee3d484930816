/*
 * Turns one segmented object into a feature vector, a contour image with axes and ellipse drawn
 * in, and a normalised radial profile. drl_measure_features_scratch drives the work: it checks its
 * input, measures the holes, traces the contour into a list of pixel indices, lets ulq_features
 * compute rotation, ellipse and moments, and samples the list for the profile. The order matters,
 * because the ellipse is fitted while the contour image holds only traced pixels, and drawing
 * starts after that. Hole measuring fills image slots 5, 6 and 9, which a caller must not be using
 * meanwhile.
 */
#include "vision/measure.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "support/DrlFatalException.h"
#include "vision/contour.h"
#include "vision/ulq_arrays.h"
#include "vision/ulq_ops.h"

namespace drl::vision {

namespace {

constexpr int kHoleWindowSlot = 5;
constexpr int kHoleComponentSlot = 6;
constexpr int kHoleMaskSlot = 9;
constexpr float kPi = 3.141592654f;


// Points that do not convert or fall outside the image are dropped. The axes and the ellipse rely
// on this, as they can reach past the border.
void setPixel(ULQIMAGE* image, float x, float y) {
  int32_t ix, iy;
  if (!ulq_to_coord(x, &ix) || !ulq_to_coord(y, &iy)) return;
  if (ix < 0 || iy < 0 || ix >= image->width || iy >= image->height) return;
  image->pixels[static_cast<std::size_t>(iy) * image->width + ix] = 255;
}

// Raw moments M[p][q], p, q = 0..3, of the nonzero pixels of a window; a coordinate of 0 counts as
// 1. The sums are kept in double: in single precision the central moments below lose most of
// their digits to cancellation.
struct RawMoments {
  double m[4][4] = {};
};

// Both box ends are inclusive and must lie inside the image. The powers of x are summed per row
// and multiplied by the row's powers of y once: pixels at x = 2 and 3 in row 4 give sx = {2, 5,
// 13, 35} and add 5 * 4 = 20 to M[1][1].
RawMoments rawMoments(const ULQIMAGE* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  RawMoments r;
  const unsigned char* p = image->pixels.get();
  for (int32_t y = y0; y <= y1; ++y) {
    const double fy = y == 0 ? 1.0 : y;
    const double py[4] = {1.0, fy, fy * fy, fy * fy * fy};
    const unsigned char* row = p + static_cast<std::size_t>(y) * image->width;
    double sx[4] = {};
    for (int32_t x = x0; x <= x1; ++x) {
      if (row[x] == 0) continue;
      const double fx = x == 0 ? 1.0 : x;
      sx[0] += 1.0;
      sx[1] += fx;
      sx[2] += fx * fx;
      sx[3] += fx * fx * fx;
    }
    for (int a = 0; a < 4; ++a) {
      for (int b = 0; b < 4; ++b) r.m[a][b] += sx[a] * py[b];
    }
  }
  return r;
}

// Derives central moments from the raw ones, scales them by size and combines them in the manner
// of Hu's moment invariants. The short expansions suppose that xm and ym are the means: x = 2 and
// 4 give M[1][0] = 6, M[2][0] = 20 and mu20 = 20 - 3 * 6 = 2, the sum of the squared distances.
void invariants(const RawMoments& r, double xm, double ym, double* phi) {
  const auto& M = r.m;
  for (int i = 0; i < 7; ++i) phi[i] = 0.0;
  // Without pixels the logarithm and the divisions below have no meaning, so the seven values stay
  // 0.
  if (!(M[0][0] > 0.0)) return;
  const double mu20 = M[2][0] - xm * M[1][0];
  const double mu02 = M[0][2] - ym * M[0][1];
  const double mu11 = M[1][1] - ym * M[1][0];
  const double mu30 = M[3][0] - 3.0 * xm * M[2][0] + 2.0 * xm * xm * M[1][0];
  const double mu03 = M[0][3] - 3.0 * ym * M[0][2] + 2.0 * ym * ym * M[0][1];
  const double mu21 = M[2][1] - 2.0 * xm * M[1][1] - ym * M[2][0] + 2.0 * xm * xm * M[0][1];
  const double mu12 = M[1][2] - 2.0 * ym * M[1][1] - xm * M[0][2] + 2.0 * ym * ym * M[1][0];
  const double lnm = std::log(M[0][0]);
  // n2 is M00 to the power 2 and n3 to the power 2.5, the usual scale factors for second and third
  // order. For 100 pixels they are 10000 and 100000.
  const double n2 = std::exp(2.0 * lnm);
  const double n3 = std::exp(2.5 * lnm);
  const double e20 = mu20 / n2, e02 = mu02 / n2, e11 = mu11 / n2;
  const double e30 = mu30 / n3, e03 = mu03 / n3, e21 = mu21 / n3, e12 = mu12 / n3;
  const double a = e30 + e12;
  const double b = e21 + e03;
  phi[0] = e20 + e02;
  phi[1] = (e20 - e02) * (e20 - e02) + 4.0 * e11 * e11;
  phi[2] = (e30 - 3.0 * e12) * (e30 - 3.0 * e12) + (3.0 * e21 - e03) * (3.0 * e21 - e03);
  phi[3] = a * a + b * b;
  phi[4] = (e30 - 3.0 * e12) * a * (a * a - 3.0 * b * b) + (3.0 * e21 - e03) * b * (3.0 * a * a - b * b);
  phi[5] = (e20 - e02) * (a * a - b * b) + 4.0 * e11 * a * b;
  // The first factor is (3 eta21 - eta30): the class data were computed this way.
  phi[6] = (3.0 * e21 - e30) * a * (a * a - 3.0 * b * b) + (3.0 * e12 - e30) * b * (3.0 * a * a - b * b);
}

// The ellipse is drawn at the same 3600 angles for every object (from 0 in steps of 0.0017453,
// summed in float): their cosines and sines are computed once.
struct EllipseAngles {
  std::vector<float> cosine, sine;
  EllipseAngles() {
    for (float alpha = 0.0f; alpha < 6.2831855f; alpha += 0.0017453f) {
      cosine.push_back(std::cos(alpha));
      sine.push_back(std::sin(alpha));
    }
  }
};

const EllipseAngles& ellipseAngles() {
  // Built at the first ellipse drawn and shared, read-only, from then on.
  static const EllipseAngles angles;
  return angles;
}

// A box wholly outside the image ends up with its start beyond its end, so the inclusive loops
// over it do nothing.
void clipBox(const ULQIMAGE* image, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
  if (*x0 < 0) *x0 = 0;
  if (*y0 < 0) *y0 = 0;
  if (*x1 > image->width - 1) *x1 = image->width - 1;
  if (*y1 > image->height - 1) *y1 = image->height - 1;
}

// Counts the holes of the object inside its bounding box; their pixels go to slot 9.
void measureHoles(const ULQIMAGE* object, int32_t x_min, int32_t y_min, int32_t x_max,
                  int32_t y_max, float* features) {
  ulq_groi(x_max - x_min, y_max - y_min, (x_max + x_min) / 2, (y_max + y_min) / 2, object,
           kHoleWindowSlot);
  UlqSlotGuard window_guard(kHoleWindowSlot);
  ULQIMAGE* window = ulq_slot(kHoleWindowSlot);
  ULQIMAGE* component = ulq_allocate_structure(kHoleComponentSlot, window->width, window->height, 1);
  UlqSlotGuard component_guard(kHoleComponentSlot);
  ULQIMAGE* holes = ulq_allocate_structure(kHoleMaskSlot, window->width, window->height, 1);
  UlqSlotGuard holes_guard(kHoleMaskSlot);
  const std::size_t n = static_cast<std::size_t>(window->pixel_count);
  // Inverting turns the background into the foreground, so holes and the surroundings become
  // components that the extraction can find.
  for (std::size_t i = 0; i < n; ++i) window->pixels[i] = static_cast<unsigned char>(255 - window->pixels[i]);
  std::vector<int32_t> queue(n);
  int32_t hole_count = 0;
  int32_t hole_area = 0;
  for (;;) {
    int32_t area = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float cx = 0.0f, cy = 0.0f;
    // The loop relies on each call taking the component it reports out of the window; area 0 means
    // none is left.
    ulq_extract_object(0.0001f, queue, window, component, &area, &x0, &y0, &x1, &y1, &cx, &cy);
    if (area == 0) break;
    // A component that comes within two pixels of the window border counts as surroundings, and
    // one below 6 pixels as too small. In a window 20 wide a hole must lie within columns 2 to 17.
    if (x0 < 2 || y0 < 2 || x1 > window->width - 3 || y1 > window->height - 3 || area < 6) continue;
    ++hole_count;
    hole_area += area;
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * window->width + x;
        // Accepted holes are gathered in one mask, so the hole moments describe them together and
        // not one by one.
        if (component->pixels[i] != 0) holes->pixels[i] = 255;
      }
    }
  }
  // Without holes the seven values keep the zeros the driver wrote.
  if (hole_count > 0) ulq_central_moments(holes, features + kFeatHoleMoments);
  // Read from the vector, so the driver has to store the area before it calls this.
  const float object_area = features[kFeatArea];
  // 3 holes give 0.03, and 100 or more give 1.
  features[kFeatHoleCount] = hole_count > 100 ? 1.0f : static_cast<float>(hole_count) / 100.0f;
  // The share of the filled shape that is hole: 20 hole pixels in an object of 80 give 0.2.
  features[kFeatHoleFraction] =
      hole_count > 0 ? static_cast<float>(hole_area) / (object_area + static_cast<float>(hole_area)) : 0.0f;
}

}  // namespace

// Finds the axis along which the pixels spread most and returns its angle in degrees, from -90 to
// 90. An axis has no head, so opposite directions give the same angle. No pixels in the box gives
// 0.
void ulq_measure_rotation(const ULQIMAGE* object, float* angle, int32_t x_min, int32_t y_min,
                          int32_t x_max, int32_t y_max, float centre_x, float centre_y) {
  clipBox(object, &x_min, &y_min, &x_max, &y_max);
  float sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
  int32_t count = 0;
  for (int32_t y = y_min; y <= y_max; ++y) {
    const unsigned char* row = object->pixels.get() + static_cast<std::size_t>(y) * object->width;
    const float dy = static_cast<float>(y) - centre_y;
    for (int32_t x = x_min; x <= x_max; ++x) {
      if (row[x] == 0) continue;
      const float dx = static_cast<float>(x) - centre_x;
      sxx += dx * dx;
      syy += dy * dy;
      sxy += dx * dy;
      ++count;
    }
  }
  if (count == 0) {
    *angle = 0.0f;
    return;
  }
  const float nf = static_cast<float>(count);
  const float mxx = sxx / nf, myy = syy / nf, mxy = sxy / nf;
  float t = mxx != myy ? mxy / (mxx - myy) : 0.0f;
  if (mxy != 0.0f) {
    // The slope of a principal axis, as a root of mxy * t * t + (mxx - myy) * t - mxy = 0. With
    // mxy = 0 the axes are parallel to the image and this would divide by zero, so t keeps the 0
    // from above. Pixels on the line x = y have equal mxx, myy and mxy, which gives t = 1 and 45
    // degrees.
    t = (std::sqrt(4.0f * mxy * mxy + (mxx - myy) * (mxx - myy)) - (mxx - myy)) * 0.5f / mxy;
  }
  // Switches to the perpendicular axis so that the slope stays within -1 to 1. Either axis will
  // do, because the comparison of variances below makes the choice.
  if (t * t > 1.0f) t = -1.0f / t;
  const float norm = std::sqrt(t * t + 1.0f);
  const float c = 1.0f / norm;
  const float s = t / norm;
  auto variance = [&](float ax, float ay) { return ax * ax * mxx + ay * ay * myy + 2.0f * ax * ay * mxy; };
  float ax = c, ay = s;
  if (variance(-s, c) > variance(c, s)) {
    ax = -s;
    ay = c;
  }
  float degrees = std::fabs(std::asin(ay)) * 180.0f / kPi;
  // asin of the magnitude loses the direction; differing signs mean a negative slope. The axis
  // (-0.6, 0.8) gives about -53.1 degrees.
  if (ax != 0.0f && ay != 0.0f && ((ax < 0.0f) != (ay < 0.0f))) degrees = -degrees;
  *angle = degrees;
}

void ulq_central_moments(const ULQIMAGE* image, float* out) {
  ulq_check_image("ulq_central_moments", image, 1);
  int64_t count = 0, sum_x = 0, sum_y = 0;
  for (int32_t y = 0; y < image->height; ++y) {
    const unsigned char* row = image->pixels.get() + static_cast<std::size_t>(y) * image->width;
    for (int32_t x = 0; x < image->width; ++x) {
      if (row[x] == 0) continue;
      ++count;
      sum_x += x;
      sum_y += y;
    }
  }
  double phi[7] = {};
  // Guards the two means against division by zero; an empty image gives seven zeros.
  if (count > 0) {
    const RawMoments r = rawMoments(image, 0, 0, image->width - 1, image->height - 1);
    invariants(r, static_cast<double>(sum_x) / count, static_cast<double>(sum_y) / count, phi);
  }
  for (int i = 0; i < 7; ++i) out[i] = static_cast<float>(phi[i]);
}

// Expects a contour image that holds only the traced pixels and leaves it with the axes and the
// ellipse added. The angle comes first, since the ellipse fit and the drawing both work in the
// rotated frame.
void ulq_features(float* features, const ULQIMAGE* object, ULQIMAGE* contour, int32_t x_min,
                  int32_t y_min, int32_t x_max, int32_t y_max, float centre_x, float centre_y) {
  features[kFeatXMin] = static_cast<float>(x_min);
  features[kFeatYMin] = static_cast<float>(y_min);
  features[kFeatXMax] = static_cast<float>(x_max);
  features[kFeatYMax] = static_cast<float>(y_max);
  features[kFeatCentreX] = centre_x;
  features[kFeatCentreY] = centre_y;
  float angle = 0.0f;
  ulq_measure_rotation(object, &angle, x_min, y_min, x_max, y_max, centre_x, centre_y);
  features[kFeatOrientation] = angle;
  const float r = angle / 180.0f * kPi;
  const float c = std::cos(r);
  const float s = std::sin(r);
  // Entries 9 to 12 are the rotation matrix, row by row, that turns an offset from the centre into
  // u and v below.
  features[9] = c;
  features[10] = s;
  features[11] = -s;
  features[12] = c;

  // Ellipse from the fourth moments of the contour pixels.
  float u2 = 0.0f, v2 = 0.0f, u4 = 0.0f, v4 = 0.0f, uv = 0.0f;
  int32_t count = 0;
  // The contour image holds only the traced contour here, which lies within the object's box.
  int32_t cx0 = x_min, cy0 = y_min, cx1 = x_max, cy1 = y_max;
  clipBox(contour, &cx0, &cy0, &cx1, &cy1);
  for (int32_t y = cy0; y <= cy1; ++y) {
    const unsigned char* row = contour->pixels.get() + static_cast<std::size_t>(y) * contour->width;
    const float dy = static_cast<float>(y) - centre_y;
    for (int32_t x = cx0; x <= cx1; ++x) {
      if (row[x] == 0) continue;
      const float dx = static_cast<float>(x) - centre_x;
      const float u = c * dx + s * dy;
      const float v = -s * dx + c * dy;
      u2 += u * u;
      v2 += v * v;
      u4 += u * u * u * u;
      v4 += v * v * v * v;
      uv += u * u * v * v;
      ++count;
    }
  }
  const float nf = count > 0 ? static_cast<float>(count) : 1.0f;
  u2 /= nf;
  v2 /= nf;
  u4 /= nf;
  v4 /= nf;
  uv /= nf;
  // Least squares fit of u*u/(a*a) + v*v/(b*b) = 1 to the contour: solving the two normal
  // equations gives 1/(a*a) = P/B and 1/(b*b) = Q/B. For the points (4, 0), (-4, 0), (0, 2) and
  // (0, -2), P = 64, B = 1024 and Q = 256, so a = 4 and b = 2.
  const float P = u2 * v4 - v2 * uv;
  const float B = u4 * v4 - uv * uv;
  const float Q = v2 * u4 - u2 * uv;
  float a = P != 0.0f ? std::sqrt(std::fabs(B)) / std::sqrt(std::fabs(P)) : 0.0f;
  float b = Q != 0.0f ? std::sqrt(std::fabs(B)) / std::sqrt(std::fabs(Q)) : 0.0f;
  // Written as a negated test so that a NaN becomes 1 too.
  if (!(a >= 1.0f)) a = 1.0f;
  if (!(b >= 1.0f)) b = 1.0f;
  // Only the stored values are scaled; a and b stay in pixels for the drawing.
  features[kFeatEllipseA] = a / 360.0f;
  features[kFeatEllipseB] = b / 360.0f;
  float e = 0.0f;
  if (a != b) {
    const float h = a > b ? a : b;
    const float l = a > b ? b : a;
    const float d = h * h - l * l;
    // Semi-axes 5 and 3 give sqrt(25 - 9) / 5 = 0.8.
    e = d < 0.0f ? 0.0f : std::sqrt(d) / h;
  }
  features[kFeatEccentricity] = e;

  int32_t bx0 = x_min, by0 = y_min, bx1 = x_max, by1 = y_max;
  clipBox(object, &bx0, &by0, &bx1, &by1);
  double phi[7];
  invariants(rawMoments(object, bx0, by0, bx1, by1), centre_x, centre_y, phi);
  // The object's moments are stored as magnitudes, while the hole moments keep their signs.
  for (int i = 0; i < 7; ++i) features[kFeatMoments + i] = static_cast<float>(std::fabs(phi[i]));

  // Axes.
  {
    // Drawing may start only now, after the fit has read the contour.
    const float dx = static_cast<float>((x_min + x_max) / 2) - centre_x;
    for (int32_t y = y_min; y <= y_max; ++y) {
      const float dy = static_cast<float>(y) - centre_y;
      setPixel(contour, s * dy + c * dx + centre_x, centre_y - (c * dy - s * dx));
    }
  }
  {
    const float dy = static_cast<float>((y_min + y_max) / 2) - centre_y;
    for (int32_t x = x_min; x <= x_max; ++x) {
      const float dx = static_cast<float>(x) - centre_x;
      setPixel(contour, c * dx + s * dy + centre_x, centre_y - (-s * dx + c * dy));
    }
  }
  // The formulas divide by e, so a circle gets no outline.
  if (e != 0.0f) {
    const float p = std::sqrt(b * b * (1.0f - e * e) / (4.0f * e * e));
    const float f = std::sqrt(std::fabs(a * a - b * b));
    const EllipseAngles& angles = ellipseAngles();
    for (std::size_t k = 0; k < angles.cosine.size(); ++k) {
      const float ca = angles.cosine[k];
      // Polar form about one focus; subtracting f moves it to the centre. With a = 5 and b = 3, e
      // = 0.8, f = 4 and 2 * e * p = 1.8: at angle 0 rho is 9 and u is 5, at half a turn rho is 1
      // and u is -5.
      const float rho = 2.0f * e * p / (1.0f - e * ca);
      const float u = rho * ca - f;
      const float v = rho * angles.sine[k];
      setPixel(contour, c * u + s * v + centre_x, centre_y - (-s * u + c * v));
    }
  }
}

int drl_measure_features_scratch(ULQIMAGE* object, ULQIMAGE* contour, ULQIMAGE* scratch,
                                 int32_t area, int32_t x_min, int32_t y_min, int32_t x_max,
                                 int32_t y_max, float centre_x, float centre_y, float* features,
                                 int n_radial, float* radial) {
  ulq_check_image("drl_measure_features", object, 1);
  ulq_check_image("drl_measure_features", contour, 1);
  if (contour->width != object->width || contour->height != object->height) {
    throw DrlFatalException("drl_measure_features", "Images of different sizes.");
  }
  if (n_radial < 1 || n_radial > kMaxRadialSamples) {
    throw DrlFatalException("drl_measure_features", "Number of radial samples out of range.",
                            static_cast<uint32_t>(n_radial));
  }
  if (x_min < 0 || y_min < 0 || x_max >= object->width || y_max >= object->height ||
      x_min > x_max || y_min > y_max) {
    throw DrlFatalException("drl_measure_features", "Bounding box outside the image.");
  }
  // Entries that no later step sets, such as the moments of absent holes, are left at 0.
  std::memset(features, 0, sizeof(float) * kFeatureCount);
  std::memset(radial, 0, sizeof(float) * static_cast<std::size_t>(n_radial));
  const int32_t n = object->pixel_count;
  // One entry more than the image has pixels: the trace may fill pixel_count entries and the list
  // is closed with one more.
  std::vector<int32_t> queue(static_cast<std::size_t>(n) + 1);

  // Has to precede measureHoles, which divides by a sum containing it.
  features[kFeatArea] = static_cast<float>(area);
  measureHoles(object, x_min, y_min, x_max, y_max, features);

  int32_t start = -1;
  for (int32_t i = 0; i < n; ++i) {
    // The first pixel in row order has no object pixel above it or to its left, so it lies on the
    // edge, where the trace must begin.
    if (object->pixels[i] != 0) {
      start = i;
      break;
    }
  }
  if (start < 0) throw DrlFatalException("drl_measure_features", "Object without pixels.");
  int32_t count = 0;
  // A failed trace is not an error: the contour shrinks to the start pixel.
  if (ulq_edgetrace(object, scratch, queue.data(), n, &count, start) != 0 || count <= 0) {
    queue[0] = start;
    count = 1;
  }
  // The scratch image may be this same one, so whatever the trace left is wiped before the contour
  // is drawn from the list.
  std::memset(contour->pixels.get(), 0, static_cast<std::size_t>(n));
  // Closes the list by repeating its first entry, which counts in the length: a lone pixel gives a
  // count of 2.
  queue[static_cast<std::size_t>(count)] = queue[0];
  ++count;
  for (int32_t i = 0; i < count; ++i) contour->pixels[queue[i]] = 255;
  features[kFeatContourEntries] = static_cast<float>(count);
  features[kFeatArea] = static_cast<float>(area);

  ulq_features(features, object, contour, x_min, y_min, x_max, y_max, centre_x, centre_y);
  // 4 * pi * area over the squared contour length, with list entries standing for length, divided
  // by 1.3. An area of 100 with 41 entries gives about 0.575.
  features[kFeatCompactness] = (static_cast<float>(area) * 12.566371f) /
                               (static_cast<float>(count) * static_cast<float>(count)) / 1.3f;

  const int32_t width = object->width;
  const float m = static_cast<float>(count);
  // Samples are spread evenly over the list and interpolated between neighbours: 90 entries and 36
  // samples give a step of 2.5, so sample 3 lies halfway between entries 7 and 8.
  const float step = m / static_cast<float>(n_radial);
  for (int k = 0; k < n_radial; ++k) {
    const float t = static_cast<float>(k) * step;
    // Keeps i inside the list should rounding push t up to the count.
    if (!(t < m)) break;
    const int32_t i = static_cast<int32_t>(t);
    const int32_t j = i + 1 < count ? i + 1 : 0;
    const float xi = static_cast<float>(queue[i] % width), yi = static_cast<float>(queue[i] / width);
    const float xj = static_cast<float>(queue[j] % width), yj = static_cast<float>(queue[j] / width);
    const float frac = t - static_cast<float>(i);
    float x = xi + (xj - xi) * frac;
    float y = yi + (yj - yi) * frac;
    if (static_cast<int32_t>(x) >= width) x = static_cast<float>(width - 1);
    if (static_cast<int32_t>(y) >= object->height) y = static_cast<float>(object->height - 1);
    radial[k] = std::sqrt((x - centre_x) * (x - centre_x) + (y - centre_y) * (y - centre_y));
    setPixel(contour, x, y);
  }
  // Smoothing comes before the division, so the final profile sums to 1 up to rounding and does
  // not depend on the object's size.
  ulq_lowpass_average(radial, n_radial, 7);
  float sum = 0.0f;
  for (int k = 0; k < n_radial; ++k) sum += radial[k];
  // A profile of zero length (a one-pixel object) stays all zeros.
  if (sum > 0.0f && std::isfinite(sum)) {
    for (int k = 0; k < n_radial; ++k) radial[k] /= sum;
  }
  return 0;
}

int drl_measure_features(ULQIMAGE* object, ULQIMAGE* contour, int32_t area, int32_t x_min,
                         int32_t y_min, int32_t x_max, int32_t y_max, float centre_x,
                         float centre_y, float* features, int n_radial, float* radial) {
  // The contour image doubles as scratch, which works because it is cleared after the trace and
  // before it is drawn.
  return drl_measure_features_scratch(object, contour, contour, area, x_min, y_min, x_max, y_max,
                                      centre_x, centre_y, features, n_radial, radial);
}

}  // namespace drl::vision
