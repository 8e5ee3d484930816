// Prints a hash of every result of the vision pipeline over seeded random scenes: segmentation
// images, surface fits of orders 0..8 in every mode, each object's extraction, features,
// contour image and radial profile, and the scores with their class names. Two builds of the
// library that print the same lines compute the same bits.
//
//   vision_dump [scenes] [seed]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "tools/vision_tables/silhouettes.h"
#include "vision/measure.h"
#include "vision/recognizer.h"
#include "vision/segment.h"
#include "vision/ulq_ops.h"

namespace {

namespace dv = drl::vision;
namespace sil = drl::vision::silhouettes;

// Each byte is folded in by an xor and a multiplication that wraps modulo 2^64, so the order of
// bytes matters. Floats are hashed by their bits: 0.0f and -0.0f give different results although
// they compare equal.
uint64_t hash(const void* data, std::size_t size) {
  uint64_t h = 1469598103934665603ull;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

void line(int scene, const char* what, const void* data, std::size_t size) {
  std::printf("%d %s %016llx\n", scene, what, static_cast<unsigned long long>(hash(data, size)));
}

struct Scene {
  int width, height;
  std::vector<unsigned char> rgb;
};

// A background of random slope, curvature and noise with up to eight silhouettes on it.
Scene randomScene(std::mt19937& rng) {
  // Both helpers draw from the caller's generator, so adding, dropping or reordering a draw
  // changes the rest of this scene and the scenes after it. The standard fixes the numbers of
  // mt19937 but not those of the distributions, so builds to be compared need the same standard
  // library.
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Scene s;
  // Two of the three outcomes give the camera size; the third draws a width and height of its own.
  const bool camera = pick(0, 2) != 0;
  s.width = camera ? sil::kSceneWidth : pick(24, 400);
  s.height = camera ? sil::kSceneHeight : pick(24, 320);
  s.rgb.resize(static_cast<std::size_t>(s.width) * s.height * 3);
  const double base = uniform(0, 120), sx = uniform(-0.3, 0.3), sy = uniform(-0.3, 0.3);
  const double cxx = uniform(-0.002, 0.002), cyy = uniform(-0.002, 0.002), cxy = uniform(-0.001, 0.001);
  const int noise = pick(0, 12);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      // Offsets are taken from the image centre, so base is the grey value there before noise.
      const double dx = x - s.width / 2.0, dy = y - s.height / 2.0;
      double v = base + sx * dx + sy * dy + cxx * dx * dx + cyy * dy * dy + cxy * dx * dy;
      unsigned char* p = &s.rgb[3 * (static_cast<std::size_t>(y) * s.width + x)];
      for (int k = 0; k < 3; ++k) {
        // The noise is drawn for each channel, so the three bytes of a background pixel can
        // differ. With noise 0 nothing is drawn from the generator.
        const double n = v + (noise > 0 ? pick(-noise, noise) : 0);
        // The clamp comes before the cast because converting a double outside the range of
        // unsigned char is undefined. The fraction is cut off: 17.9 becomes 17.
        p[k] = static_cast<unsigned char>(n < 0 ? 0 : n > 255 ? 255 : n);
      }
    }
  }
  const int objects = pick(0, 8);
  for (int i = 0; i < objects; ++i) {
    sil::Pose pose;
    // The centre may fall close to the border, so silhouettes can be cut off by it, and a later
    // one paints over an earlier one.
    pose.centre_x = uniform(0, s.width);
    pose.centre_y = uniform(0, s.height);
    pose.angle = uniform(0, 360);
    // The size follows the image width: a draw of 0.6 in an image 176 wide gives 0.6 * 176 / 352 =
    // 0.3. The product is a double before the division, so no fraction is lost.
    pose.scale = uniform(0.15, 1.0) * s.width / sil::kSceneWidth;
    const int c = pick(0, 9);
    const int fg = pick(0, 255);
    sil::paint(c, pose, s.width, s.height, static_cast<unsigned char>(fg), &s.rgb);
  }
  return s;
}

void dumpFits(int index, std::mt19937& rng, const dv::ULQIMAGE* grey) {
  dv::UlqImagePtr out = dv::allocate_ulq(grey->width, grey->height, 1);
  // Each order twice: a size seen before may take another path through the fit.
  for (int k = 0; k < 18; ++k) {
    // Integer division pairs the passes: k = 6 and k = 7 both fit order 3. The mode is drawn
    // afresh, so the two passes may differ in it.
    const int order = k / 2;
    const int mode = std::uniform_int_distribution<int>(0, 3)(rng);
    const int n = dv::ulq_poly_terms(order);
    std::vector<float> work(static_cast<std::size_t>(n * n + 2 * n));
    std::vector<int> pivots(static_cast<std::size_t>(3 * n));
    // The hash covers all 400 floats whatever the order, so entries the fit does not write need a
    // fixed value.
    float coefficients[20][20] = {};
    const int status = dv::ulq_polynomial_fit(mode, order, work.data(), pivots.data(), coefficients, grey, out.get());
    line(index, "fit-status", &status, sizeof status);
    line(index, "fit-coefficients", coefficients, sizeof coefficients);
    line(index, "fit-work", work.data(), sizeof(float) * work.size());
    line(index, "fit-image", out->pixels.get(), static_cast<std::size_t>(out->pixel_count));
  }
}

void dumpScene(int index, std::mt19937& rng) {
  const Scene s = randomScene(rng);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  dv::UlqImagePtr colour = dv::allocate_ulq(s.width, s.height, 3);
  std::memcpy(colour->pixels.get(), s.rgb.data(), s.rgb.size());
  dv::UlqImagePtr grey = dv::allocate_ulq(s.width, s.height, 1);
  // The first channel alone serves as grey.
  for (int i = 0; i < grey->pixel_count; ++i) grey->pixels[i] = s.rgb[3 * static_cast<std::size_t>(i)];
  // Scenes 0, 4, 8 and so on run the fits, whose 18 mode draws also move the shared generator on.
  if (index % 4 == 0) dumpFits(index, rng, grey.get());

  dv::UlqImagePtr binary = dv::allocate_ulq(s.width, s.height, 1);
  dv::UlqImagePtr object = dv::allocate_ulq(s.width, s.height, 1);
  dv::UlqImagePtr contour = dv::allocate_ulq(s.width, s.height, 1);
  const int invert = pick(0, 3) == 0 ? -1 : 0;
  // Three outcomes in four use order 2; the fourth draws an order from 0 to 5.
  const int order = pick(0, 3) == 0 ? pick(0, 5) : 2;
  const float k = static_cast<float>(pick(0, 150)) / 100.0f;
  const float w0 = static_cast<float>(pick(1, 4)) / 2.0f;
  const int status = dv::drl_segment_image(colour.get(), binary.get(), invert, order, k, w0, 1.0f, 1.0f, 100, 60000);
  line(index, "segment-status", &status, sizeof status);
  line(index, "segment", binary->pixels.get(), static_cast<std::size_t>(binary->pixel_count));
  // Returning here also skips the draws below. If two builds disagree on this status, their
  // generators part and the later scenes differ as well.
  if (status != 0) return;
  std::vector<int32_t> queue(static_cast<std::size_t>(binary->pixel_count));
  // The third entry is drawn even when another is chosen, so the number of draws stays the same.
  const int choices[3] = {360, 36, pick(1, 360)};
  const int n_radial = choices[pick(0, 2)];
  // The bound ends the dump of a crowded scene after 40 objects; otherwise an area of 0 ends it.
  for (int found = 0; found < 40; ++found) {
    int32_t a = 0, box[4] = {};
    float centre[2] = {};
    dv::ulq_extract_object(0.001f, queue, binary.get(), object.get(), &a, &box[0], &box[1], &box[2], &box[3],
                           &centre[0], &centre[1]);
    line(index, "area", &a, sizeof a);
    if (a == 0) break;
    line(index, "box", box, sizeof box);
    line(index, "centre", centre, sizeof centre);
    float features[dv::kFeatureCount];
    float radial[dv::kMaxRadialSamples];
    const int measured = dv::drl_measure_features(object.get(), contour.get(), a, box[0], box[1], box[2], box[3],
                                                  centre[0], centre[1], features, n_radial, radial);
    line(index, "measure-status", &measured, sizeof measured);
    line(index, "features", features, sizeof features);
    // The array has room for the largest profile, but only the first n_radial entries are hashed
    // because the rest are never initialised here.
    line(index, "radial", radial, sizeof(float) * static_cast<std::size_t>(n_radial));
    line(index, "object", object->pixels.get(), static_cast<std::size_t>(object->pixel_count));
    line(index, "contour", contour->pixels.get(), static_cast<std::size_t>(contour->pixel_count));
    // The results arrive in the globals t_results, t_class and nt, so they are printed before the
    // next object replaces them.
    dv::drl_recognize_from_memory(features, radial, n_radial);
    line(index, "scores", dv::t_results, sizeof(float) * static_cast<std::size_t>(dv::nt));
    line(index, "classes", dv::t_class, sizeof(dv::t_class[0]) * static_cast<std::size_t>(dv::nt));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, and then no scene is printed.
  const int scenes = argc > 1 ? std::atoi(argv[1]) : 300;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
  std::mt19937 rng(seed);
  // One generator runs through all scenes, so scene 57 cannot be made alone: it takes a run of at
  // least 58 scenes with the same seed.
  for (int i = 0; i < scenes; ++i) dumpScene(i, rng);
  return 0;
}
