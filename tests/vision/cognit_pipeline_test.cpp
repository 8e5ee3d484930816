/*
 * Checks object extraction from a colour image from end to end, beside two stand-alone rules:
 * which scores are accepted as fits and which requests are refused. The pipeline tests build a
 * request, pass it with an image to extractCognitObjects and receive the objects one at a time
 * through a Recorder, which copies them into Seen values and can ask for a stop. Those copies are
 * then compared with known geometry or with a second run. A request's width and height must match
 * the image passed beside it, so a test that changes one has to change the other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "tests/vision/vision_test_util.h"
#include "tools/vision_tables/silhouettes.h"
#include "vision/builtin_classes.h"
#include "vision/cognit_pipeline.h"
#include "vision/measure.h"

namespace drl::vision {
namespace {

namespace sil = silhouettes;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Scores come best first, lower being better. One is accepted while it is at most 1.0 and at most
// the factor times the first score, both limits inclusive: best 0.2 with factor 2.0 gives 0.4, so
// 0.2 and 0.3 pass and 0.5 does not. A best score of 0 keeps the cut-off at 0, so factor 0.5 still
// takes the two zeros in perfect. NaN as the factor or as the best score accepts nothing.
TEST(CognitFits, AcceptanceTable) {
  const float sorted[] = {0.2f, 0.3f, 0.5f, 0.9f, 1.0f, 1.2f, 1.5f, 2.0f, 3.0f, 9.0f};
  const float perfect[] = {0.0f, 0.0f, 0.4f, 0.6f, 1.1f, 2, 2, 2, 2, 2};
  const float worst[] = {1.01f, 1.2f, 2, 2, 2, 2, 2, 2, 2, 2};
  const float broken[] = {0.2f, kNaN, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
  const float lost[] = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  struct Case {
    const char* what;
    const float* scores;
    int count;
    float factor;
    int max_fits;
    int expected;
  } cases[] = {
      {"wide factor: every score up to 1.0", sorted, 10, 1e9f, 10, 5},
      {"cut-off 0.4", sorted, 10, 2.0f, 10, 2},
      {"factor 1: the best alone (equal to the cut-off)", sorted, 10, 1.0f, 10, 1},
      {"factor below 1", sorted, 10, 0.99f, 10, 0},
      {"factor below 1, best 0", perfect, 10, 0.5f, 10, 2},
      {"max fits caps", sorted, 10, 1e9f, 3, 3},
      {"max fits 0", sorted, 10, 1e9f, 0, 0},
      {"max fits negative", sorted, 10, 1e9f, -4, 0},
      {"best above 1", worst, 10, 1e9f, 10, 0},
      {"NaN factor", sorted, 10, kNaN, 10, 0},
      {"NaN score ends the list", broken, 10, 1e9f, 10, 1},
      {"NaN best", lost, 10, 1e9f, 10, 0},
      {"no rows", sorted, 0, 1e9f, 10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(acceptFits(c.scores, c.count, c.factor, c.max_fits), c.expected) << c.what;
  }
}

TEST(CognitRequestCheck, RefusesWhatCannotBeAnImage) {
  CognitRequest ok;
  ok.width = 352;
  ok.height = 288;
  ok.n_radial = 36;
  EXPECT_EQ(checkCognitRequest(ok), nullptr);
  EXPECT_EQ(cognitImageBytes(ok), 352u * 288u * 3u);
  struct Case {
    int32_t width, height, n_radial;
    const char* message;
  } cases[] = {
      {0, 288, 36, "Image width and height must be positive."},
      {352, -1, 36, "Image width and height must be positive."},
      {INT32_MIN, INT32_MIN, 36, "Image width and height must be positive."},
      {65536, 65536, 36, "Image too large: width x height must not exceed 16777216 pixels."},
      {INT32_MAX, 2, 36, "Image too large: width x height must not exceed 16777216 pixels."},
      {4097, 4096, 36, "Image too large: width x height must not exceed 16777216 pixels."},
      {352, 288, 0, "Number of radial samples must lie between 1 and 360."},
      {352, 288, 361, "Number of radial samples must lie between 1 and 360."},
      {352, 288, -5, "Number of radial samples must lie between 1 and 360."},
  };
  // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, so the size limit needs a wider product.
  // INT32_MIN squared is positive, so the sign must be tested on the sides, not on their product.
  // 4097 x 4096 is one column over the limit that the edge request below meets exactly.
  for (const Case& c : cases) {
    CognitRequest r = ok;
    r.width = c.width;
    r.height = c.height;
    r.n_radial = c.n_radial;
    ASSERT_NE(checkCognitRequest(r), nullptr) << c.width << "x" << c.height << " " << c.n_radial;
    EXPECT_STREQ(checkCognitRequest(r), c.message);
  }
  CognitRequest edge = ok;
  edge.width = 4096;
  edge.height = 4096;
  edge.n_radial = 1;
  EXPECT_EQ(checkCognitRequest(edge), nullptr);
  edge.n_radial = 360;
  EXPECT_EQ(checkCognitRequest(edge), nullptr);
}

// What a sink saw of one object.
struct Seen {
  int32_t area = 0;
  std::vector<unsigned char> mask;
  std::vector<float> features, radial;
  std::vector<std::string> names;
  std::vector<float> scores;
  // Floats are compared bit for bit, so equal NaN patterns match and the slightest numeric drift
  // counts as a difference. The names are compared before the scores; Recorder adds one score per
  // name, so equal names also mean equally long score lists. The radial length depends on the
  // request and is compared by itself.
  bool operator==(const Seen& o) const {
    return area == o.area && mask == o.mask && names == o.names &&
           std::memcmp(features.data(), o.features.data(), sizeof(float) * features.size()) == 0 &&
           radial.size() == o.radial.size() &&
           std::memcmp(radial.data(), o.radial.data(), sizeof(float) * radial.size()) == 0 &&
           std::memcmp(scores.data(), o.scores.data(), sizeof(float) * scores.size()) == 0;
  }
};

// Makes deep copies, so the tests can inspect objects after the extraction has returned. A
// negative stop_after never stops. Otherwise the object that reaches the limit is still recorded
// before take returns false: with 1, the first object is kept and ends the run.
class Recorder : public CognitSink {
 public:
  explicit Recorder(int stop_after = -1) : stop_after_(stop_after) {}
  bool take(const CognitObject& o) override {
    Seen s;
    s.area = o.area;
    s.mask.assign(o.mask->pixels.get(), o.mask->pixels.get() + ulq_byte_count(*o.mask));
    s.features.assign(o.features, o.features + kFeatureCount);
    s.radial.assign(o.radial, o.radial + o.n_radial);
    for (int i = 0; i < o.fit_count; ++i) {
      s.names.push_back(o.fits[i].name);
      s.scores.push_back(o.fits[i].score);
    }
    seen.push_back(s);
    return stop_after_ < 0 || static_cast<int>(seen.size()) < stop_after_;
  }
  std::vector<Seen> seen;

 private:
  int stop_after_;
};

constexpr int kW = 160, kH = 120;

// A dark scene with a square (top left), a bar (top right) and a disk (bottom).
UlqImagePtr threeShapes() {
  UlqImagePtr colour = allocate_ulq(kW, kH, 3);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool square = x >= 20 && x < 50 && y >= 15 && y < 45;
      const bool bar = x >= 90 && x < 150 && y >= 25 && y < 35;
      // Covers rows 67 to 103, well below the square (last row 44) and the bar (last row 34), so
      // the three shapes cannot merge into one object.
      const bool disk = (x - 70) * (x - 70) + (y - 85) * (y - 85) <= 18 * 18;
      unsigned char* p = &colour->pixels[3 * (static_cast<std::size_t>(y) * kW + x)];
      p[0] = p[1] = p[2] = (square || bar || disk) ? 220 : 30;
    }
  }
  return colour;
}

// Settings under which the three bright shapes of about 600 to 1018 pixels pass the size limits.
// The huge fit factor takes the relative cut-off out of play for any best score that is not
// practically 0, leaving the 1.0 limit and max_fits to bound the fits.
CognitRequest sceneRequest(int n_radial = 36) {
  CognitRequest r;
  r.width = kW;
  r.height = kH;
  r.polarity = true;
  r.order = 0;
  r.k = 0.0f;
  r.min_size = 20;
  r.max_size = 100000;
  r.min_fraction = 0.001f;
  r.n_radial = n_radial;
  r.fit_factor = 1e9f;
  r.max_fits = 10;
  return r;
}

TEST(CognitPipeline, ThreeShapesInRasterOrder) {
  const UlqImagePtr colour = threeShapes();
  Recorder rec;
  ASSERT_EQ(extractCognitObjects(sceneRequest(), *colour, rec), CognitStatus::kOk);
  ASSERT_EQ(rec.seen.size(), 3u);
  // Raster order of the first pixel: square (row 15), bar (row 25), disk (row 67).
  const int32_t areas[] = {30 * 30, 60 * 10, 0};
  // Square and bar have exact pixel counts, 900 and 600. The third entry is not read: the disk
  // gets a tolerance instead, since its pixel count only approximates 3.14159 * 324, about 1018.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(rec.seen[i].area, areas[i]);
  EXPECT_NEAR(rec.seen[2].area, 3.14159 * 18 * 18, 40);
  for (const Seen& s : rec.seen) {
    EXPECT_EQ(s.features[kFeatArea], static_cast<float>(s.area));
    int inside = 0;
    // The mask may hold marks of 128 beside 255, so a pixel belongs to the object when it is
    // non-zero; counting only 255 would miss the marked ones.
    for (unsigned char v : s.mask) {
      ASSERT_TRUE(v == 0 || v == 128 || v == 255);
      inside += v != 0;
    }
    EXPECT_EQ(inside, s.area);
    double sum = 0;
    for (float v : s.radial) sum += v;
    EXPECT_NEAR(sum, 1.0, 1e-4);
    EXPECT_LE(s.names.size(), 10u);
    for (float score : s.scores) EXPECT_LE(score, 1.0f);
  }
  EXPECT_LT(rec.seen[0].features[kFeatCentreX], rec.seen[1].features[kFeatCentreX]);
  EXPECT_GT(rec.seen[2].features[kFeatCentreY], 80.0f);
}

TEST(CognitPipeline, EmptySceneStopAndSegmentationFailure) {
  UlqImagePtr flat = allocate_ulq(kW, kH, 3);
  std::memset(flat->pixels.get(), 90, ulq_byte_count(*flat));
  Recorder none;
  // Finding nothing is a success with no calls to the sink, distinct from the segmentation failure
  // below.
  EXPECT_EQ(extractCognitObjects(sceneRequest(), *flat, none), CognitStatus::kOk);
  EXPECT_TRUE(none.seen.empty());

  const UlqImagePtr colour = threeShapes();
  Recorder one(1);
  EXPECT_EQ(extractCognitObjects(sceneRequest(), *colour, one), CognitStatus::kStopped);
  EXPECT_EQ(one.seen.size(), 1u);

  // A one-pixel-high image has one distinct row: the background fit of order 1 is singular.
  UlqImagePtr line = allocate_ulq(kW, 1, 3);
  CognitRequest r = sceneRequest();
  r.height = 1;
  r.order = 1;
  Recorder unused;
  EXPECT_EQ(extractCognitObjects(r, *line, unused), CognitStatus::kSegmentFailed);
}

// The scenes differ in class, angle and, by turns, in radial count (360 or 45), so working storage
// shared between calls would be likely to show up as a changed result. The sequential pass
// supplies the reference, and its ASSERTs can leave the test early only because no thread is
// running yet.
TEST(CognitPipeline, ConcurrentCallersGetTheSequentialResults) {
  std::vector<UlqImagePtr> scenes;
  std::vector<CognitRequest> requests;
  for (int c = 0; c < 4; ++c) {
    sil::Pose pose = sil::canonicalPose(c * 3);
    pose.angle += 20 * c;
    const auto rgb = sil::render(c * 3, pose, sil::kSceneWidth, sil::kSceneHeight);
    scenes.push_back(test::colourFrom(rgb, sil::kSceneWidth, sil::kSceneHeight));
    CognitRequest r = sceneRequest(c % 2 == 0 ? 360 : 45);
    r.width = sil::kSceneWidth;
    r.height = sil::kSceneHeight;
    r.min_size = 100;
    requests.push_back(r);
  }
  std::vector<std::vector<Seen>> sequential;
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    Recorder rec;
    ASSERT_EQ(extractCognitObjects(requests[i], *scenes[i], rec), CognitStatus::kOk);
    ASSERT_EQ(rec.seen.size(), 1u);
    sequential.push_back(rec.seen);
  }
  // Sized before the threads start, so each thread writes its own element and no lock is needed.
  // Growing the vector while they run would move the elements under them.
  std::vector<std::vector<Seen>> parallel(scenes.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    // The index is captured by value because the loop goes on changing it; the scenes and requests
    // are only read.
    threads.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round) {
        Recorder rec;
        extractCognitObjects(requests[i], *scenes[i], rec);
        if (round == 0 || !(rec.seen == parallel[i])) parallel[i] = rec.seen;
      }
    });
  }
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    ASSERT_EQ(parallel[i].size(), 1u) << i;
    EXPECT_TRUE(parallel[i][0] == sequential[i][0]) << i;
  }
}

}  // namespace
}  // namespace drl::vision
