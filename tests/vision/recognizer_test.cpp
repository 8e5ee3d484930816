/*
 * Checks the small network and the class ranking built on it, from the random numbers and training
 * up to naming whole silhouettes. The code under test works through shared globals: tests write
 * input_feature_sets, output_value and iterations before a training run, and read the rates,
 * outpt, nt, t_class and t_results after a call. A test that builds a net therefore calls
 * ulq_feature_setup first and ulq_free_net at the end. The ranking tests pass stored or freshly
 * measured features and radial profiles to drl_recognize_from_memory, then compare names and
 * scores, in places with values worked out again here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/DrlFatalException.h"
#include "tests/vision/silhouette_measure.h"
#include "tests/vision/vision_test_util.h"
#include "tools/vision_tables/silhouettes.h"
#include "vision/builtin_classes.h"
#include "vision/measure.h"
#include "vision/network.h"
#include "vision/recognizer.h"
#include "vision/segment.h"
#include "vision/ulq_ops.h"

namespace drl::vision {
namespace {

namespace sil = silhouettes;

// Setup puts randseed back to a fixed value, so the five draws are the same whatever ran before in
// this process.
TEST(VisionNetwork, Random0Sequence) {
  ulq_feature_setup();
  EXPECT_EQ(randseed, 568731u);
  std::vector<int> got;
  for (int i = 0; i < 5; ++i) got.push_back(random0());
  EXPECT_EQ(got, (std::vector<int>{4524, 12798, 847, 31877, 16983}));
}

TEST(VisionNetwork, ZeroWeightsGiveOneHalf) {
  ulq_feature_setup();
  ulq_build_net();
  std::vector<double> state(kNetStateSize, 0.0);
  ulq_set_state(state.data());
  float features[kFeatureCount] = {};
  // The inputs run from 0 to 1.8, yet with an all-zero state they cannot move the output off one
  // half.
  for (int i = 0; i < 7; ++i) features[kFeatMoments + i] = 0.3f * i;
  EXPECT_EQ(ulq_network_output(features), 0.5f);
  ulq_free_net();
  ulq_free_net();  // safe twice
  EXPECT_THROW(ulq_forward(0), DrlFatalException);
}

// The lambda goes through a whole life cycle, from setup to release. The second run can match the
// first only if setup and weight initialization undo whatever the first run left in the globals.
TEST(VisionNetwork, TrainingReachesTheTargetAndIsRepeatable) {
  auto train = [] {
    ulq_feature_setup();
    ulq_build_net();
    ulq_initialize_weights();
    float features[kFeatureCount] = {};
    features[kFeatMoments] = 0.17f;
    features[kFeatMoments + 1] = 0.01f;
    for (int i = 0; i < 7; ++i) input_feature_sets[0][i] = features[kFeatMoments + i];
    for (int j = 0; j < 3; ++j) output_value[0][j] = 1.0f;
    iterations = 60000;
    ulq_initialize_weights();
    ulq_network();
    // State and outputs are copied out while the net still exists, because ulq_free_net follows.
    std::vector<double> state(kNetStateSize);
    ulq_get_state(state.data());
    const float out = (outpt[0][0] + outpt[0][1] + outpt[0][2]) / 3.0f;
    ulq_free_net();
    return std::make_pair(state, out);
  };
  const auto a = train();
  const auto b = train();
  // The comparison is by bytes, stricter than ==, which would let 0.0 match -0.0.
  EXPECT_EQ(0, std::memcmp(a.first.data(), b.first.data(), sizeof(double) * kNetStateSize));
  EXPECT_GT(a.second, 0.998f);
  EXPECT_EQ(a.first[kNetWeights + 7], 1.0);       // bias output of layer 0
  EXPECT_EQ(a.first[kNetWeights + 8 + 28], 1.0);  // bias output of layer 1
}

TEST(VisionBuiltinTables, Shape) {
  const std::vector<std::string> names = {"block", "ball-on-stick", "can", "baseball-bat", "egg",
                                          "spool", "peg", "bottle", "star-asymmetric", "star"};
  for (int c = 0; c < kBuiltinClassCount; ++c) {
    EXPECT_EQ(names[c], trainedList[c]);
    // A profile is stored as shares of a whole: the samples are positive and add up to 1. The
    // tolerance leaves room for the rounding of the stored floats.
    double sum = 0;
    for (int i = 0; i < kMaxRadialSamples; ++i) {
      EXPECT_GT(radialProfilePtrs[c][i], 0.0f);
      sum += radialProfilePtrs[c][i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-4) << names[c];
    for (int i = kFeatHoleCount; i <= kFeatHoleMoments + 6; ++i) EXPECT_EQ(featurePtrs[c][i], 0.0f);
    EXPECT_EQ(trainStatePtrs[c][kNetWeights + 7], 1.0);
    EXPECT_EQ(trainStatePtrs[c][kNetWeights + 8 + 28], 1.0);
  }
  // The block is a square of about 69 pixels, turned.
  EXPECT_NEAR(featurePtrs[0][kFeatArea], 4800.0f, 150.0f);
  // An area of 4800 gives a side of 69.3. Upright, such a square would span about 69 pixels and at
  // 45 degrees about 98, so a span of 90 means it is turned roughly 22 degrees from an axis.
  EXPECT_NEAR(featurePtrs[0][kFeatXMax] - featurePtrs[0][kFeatXMin], 90.0f, 4.0f);
}

TEST(VisionRecognize, StoredDataScoresZeroAndOrderIsStable) {
  float features[kFeatureCount];
  drl_read_feature_set_mem(4, features);
  // Features and profile both come from entry 4, the egg, so nothing differs and its score must be
  // 0. Results are sorted upwards: the best match has the lowest score and stands at index 0.
  drl_recognize_from_memory(features, radialProfilePtrs[4], kMaxRadialSamples);
  ASSERT_EQ(nt, 10);
  EXPECT_STREQ(t_class[0], "egg");
  EXPECT_NEAR(t_results[0], 0.0f, 1e-6);
  for (int i = 1; i < nt; ++i) EXPECT_LE(t_results[i - 1], t_results[i]);
  // The features are left as measured.
  float again[kFeatureCount];
  drl_read_feature_set_mem(4, again);
  EXPECT_EQ(0, std::memcmp(features, again, sizeof features));
  // A reversed, shifted profile scores the same.
  std::vector<float> turned(kMaxRadialSamples);
  // Sample 0 takes stored sample 140, sample 140 takes 0 and sample 141 takes 359, so the profile
  // runs backwards from a new start. 500 - i stays positive up to i = 359, which keeps the
  // remainder a valid index.
  for (int i = 0; i < kMaxRadialSamples; ++i) turned[i] = radialProfilePtrs[4][(500 - i) % 360];
  drl_recognize_from_memory(features, turned.data(), kMaxRadialSamples);
  EXPECT_STREQ(t_class[0], "egg");
  EXPECT_NEAR(t_results[0], 0.0f, 1e-6);
  // A zero profile (a one-pixel object) gives every class the profile term 1, and no NaN.
  std::vector<float> zero(36, 0.0f);
  // Fewer samples than the 360 stored are accepted. The calls at the end of the test pin the
  // limits, with 361 and 0 refused.
  drl_recognize_from_memory(features, zero.data(), 36);
  for (int i = 0; i < nt; ++i) EXPECT_TRUE(std::isfinite(t_results[i]));
  EXPECT_THROW(drl_recognize_from_memory(features, zero.data(), 361), DrlFatalException);
  EXPECT_THROW(drl_recognize_from_memory(features, zero.data(), 0), DrlFatalException);
}

// Extracts the first object of a binary image and measures it with 360 radial samples.
void extractAndMeasure(ULQIMAGE* binary, float* f, float* radial) {
  UlqImagePtr object = allocate_ulq(binary->width, binary->height, 1);
  UlqImagePtr contour = allocate_ulq(binary->width, binary->height, 1);
  std::vector<int32_t> queue(static_cast<std::size_t>(binary->pixel_count));
  int32_t a, x0, y0, x1, y1;
  float cx, cy;
  ulq_extract_object(0.01f, queue, binary, object.get(), &a, &x0, &y0, &x1, &y1, &cx, &cy);
  ASSERT_GT(a, 0);
  ASSERT_EQ(drl_measure_features(object.get(), contour.get(), a, x0, y0, x1, y1, cx, cy, f,
                                 kMaxRadialSamples, radial), 0);
}

// Results are ordered by score, not by class index, so a class has to be looked up by name. If it
// is absent, the failure is recorded and NAN returned, which also fails a later EXPECT_NEAR.
float scoreOf(const char* name) {
  for (int i = 0; i < nt; ++i) {
    if (std::strcmp(t_class[i], name) == 0) return t_results[i];
  }
  ADD_FAILURE() << name << " not in the results";
  return NAN;
}

// Outputs of 0.998 and 0.993 for class c give a term of 0.5. The caller must have built a net
// before calling this.
float networkTerm(int c, const float* stored, const float* measured) {
  float a = 0.0f, b = 0.0f;
  drl_feature_recognition_mem(c, stored, &a);
  drl_feature_recognition_mem(c, measured, &b);
  return std::fabs(a - b) * 100.0f;
}

// Each class's score is the hole term, 100 times the network difference and the profile term,
// checked one by one: a measured "can" with one moment changed and its own profile scores the
// network term alone, the others add their profile term.
TEST(VisionRecognize, ScoreTermByTerm) {
  float measured[kFeatureCount];
  drl_read_feature_set_mem(2, measured);
  // Two moments are overwritten and the rest stays as stored, so for the can the only difference
  // is in what the network sees.
  measured[kFeatMoments] = 0.6f;
  measured[kFeatMoments + 1] = 0.2f;
  const float* profile = radialProfilePtrs[2];
  drl_recognize_from_memory(measured, profile, kMaxRadialSamples);
  ASSERT_EQ(nt, 10);
  // From here networkTerm is called directly, so a net is built first. It is released only after
  // canNet has been worked out.
  ulq_feature_setup();
  ulq_build_net();
  std::vector<float> expected(kBuiltinClassCount);
  for (int c = 0; c < kBuiltinClassCount; ++c) {
    float stored[kFeatureCount];
    drl_read_feature_set_mem(c, stored);
    float r3 = 0.0f;
    // Equal profiles correlate to 1, so the term 1 - r3 vanishes for the can.
    ulq_template_correlate(kMaxRadialSamples, radialProfilePtrs[c], profile, &r3);
    expected[c] = ulq_hole_term(stored, measured) + networkTerm(c, stored, measured) + (1.0f - r3);
  }
  const float canNet = networkTerm(2, featurePtrs[2], measured);
  ulq_free_net();
  EXPECT_GT(canNet, 0.01f) << "the moments moved the network output";
  EXPECT_NEAR(expected[2], canNet, 1e-5f) << "no hole or profile term for the can";
  for (int c = 0; c < kBuiltinClassCount; ++c) {
    // The tolerance is relative above 1: a score of 40 may be off by 4e-4, while one below 1 gets
    // 1e-5.
    EXPECT_NEAR(scoreOf(trainedList[c]), expected[c], 1e-5f * std::max(1.0f, expected[c])) << trainedList[c];
  }
}

// The hole term is 1 - r of the two hole templates, and 0 when r is exactly 0, which the
// built-in classes (no holes) give for every object.
TEST(VisionRecognize, HoleTerm) {
  float a[kFeatureCount] = {}, b[kFeatureCount] = {}, none[kFeatureCount] = {};
  a[kFeatHoleCount] = 0.01f;
  a[kFeatHoleFraction] = 0.3f;
  for (int i = 0; i < 7; ++i) a[kFeatHoleMoments + i] = 0.1f * (i + 1);
  b[kFeatHoleCount] = 0.02f;
  b[kFeatHoleFraction] = 0.1f;
  for (int i = 0; i < 7; ++i) b[kFeatHoleMoments + i] = i % 2 == 0 ? 0.5f : -0.2f;
  EXPECT_EQ(ulq_hole_term(none, a), 0.0f) << "r = 0";
  EXPECT_EQ(ulq_hole_term(a, none), 0.0f);
  EXPECT_NEAR(ulq_hole_term(a, a), 0.0f, 1e-6f);
  // The hole count, hole fraction and seven hole moments fill entries 0 to 8. The last two entries
  // stay 0 but are still passed, as the correlation runs over a length of 11.
  float ta[11] = {}, tb[11] = {};
  for (int i = 0; i < 9; ++i) {
    ta[i] = a[kFeatHoleCount + i];
    tb[i] = b[kFeatHoleCount + i];
  }
  float r = 0.0f;
  ulq_template_correlate(11, ta, tb, &r);
  // The check below needs this: at r = 0 the hole term is 0, not 1 - r = 1.
  ASSERT_NE(r, 0.0f);
  EXPECT_FLOAT_EQ(ulq_hole_term(a, b), 1.0f - r);
}

// A ring: one hole, feature 24 = 0.01; against the built-in classes its hole term is 0, so its
// scores are those of the same object without the hole features.
TEST(VisionRecognize, RingAgainstTheBuiltinClasses) {
  // With radii 40 and 18 the hole takes about 18 * 18 / (40 * 40) = 0.2 of the filled disk, well
  // above the 0.1 asked for below.
  UlqImagePtr binary = test::mask(120, 120, [](int x, int y) {
    const int dx = x - 60, dy = y - 60, d2 = dx * dx + dy * dy;
    return d2 <= 40 * 40 && d2 >= 18 * 18;
  });
  float f[kFeatureCount], radial[kMaxRadialSamples];
  ASSERT_NO_FATAL_FAILURE(extractAndMeasure(binary.get(), f, radial));
  EXPECT_FLOAT_EQ(f[kFeatHoleCount], 0.01f);
  EXPECT_GT(f[kFeatHoleFraction], 0.1f);
  drl_recognize_from_memory(f, radial, kMaxRadialSamples);
  ASSERT_EQ(nt, 10);
  // Names and scores are copied because the second recognition overwrites t_class and t_results.
  std::vector<std::pair<std::string, float>> withHole;
  for (int i = 0; i < nt; ++i) {
    EXPECT_TRUE(std::isfinite(t_results[i]));
    if (i > 0) {
      EXPECT_LE(t_results[i - 1], t_results[i]);
    }
    withHole.emplace_back(t_class[i], t_results[i]);
  }
  for (int i = kFeatHoleCount; i <= kFeatHoleMoments + 6; ++i) f[i] = 0.0f;
  drl_recognize_from_memory(f, radial, kMaxRadialSamples);
  for (int i = 0; i < nt; ++i) {
    EXPECT_EQ(withHole[static_cast<std::size_t>(i)].first, t_class[i]);
    // Exact equality is right here: a hole term of 0 adds nothing, so the sums must agree to the
    // last bit.
    EXPECT_EQ(withHole[static_cast<std::size_t>(i)].second, t_results[i]);
  }
}

// Training stops as soon as the system error is small enough, leaving the rates alone; run to
// its limit it switches the rates at 0.9 of the iterations (0.02, 0.01) and halves them at 0.95.
TEST(VisionNetwork, TrainingEarlyStopAndRateSwitches) {
  // Each run starts again from rates of 0.25 and 0.125, even after a run that ended with lower
  // ones.
  auto train = [](int limit, float allowedError) {
    ulq_feature_setup();
    ulq_build_net();
    ulq_initialize_weights();
    for (int i = 0; i < 7; ++i) input_feature_sets[0][i] = 0.05f * (i + 1);
    for (int j = 0; j < 3; ++j) output_value[0][j] = 1.0f;
    iterations = limit;
    max_allowed_system_error = allowedError;
    ulq_network();
    std::vector<double> state(kNetStateSize);
    ulq_get_state(state.data());
    ulq_free_net();
    return state;
  };
  // An allowed error of 10 is met by the first cycle, so the limit of 60000 plays no part and the
  // state must equal that of a run limited to one cycle.
  const std::vector<double> stoppedAtOnce = train(60000, 10.0f);
  EXPECT_EQ(training_rate, 0.25f);
  EXPECT_EQ(momentum_rate, 0.125f);
  const std::vector<double> oneCycle = train(1, 0.0f);
  EXPECT_EQ(stoppedAtOnce, oneCycle) << "the early stop came after the first update";
  train(100, 0.0f);
  EXPECT_EQ(training_rate, 0.01f) << "0.02 from cycle 90, halved at cycle 95";
  EXPECT_EQ(momentum_rate, 0.005f);
  // 0.9 * 94 is 84.6, which no cycle number equals, so that switch is passed over. 0.95 * 94 is
  // 89.3, and the halving still happens at 89, taking 0.25 to 0.125.
  train(94, 0.0f);
  EXPECT_EQ(training_rate, 0.125f) << "0.9 of 94 is no whole cycle: only the halving at cycle 89";
  EXPECT_EQ(momentum_rate, 0.0625f);
}

// Raw moments count a coordinate of 0 as 1: an object in column 0 and row 0, checked against
// the moment formulas worked by hand.
TEST(VisionMeasure, ExactMomentsOfAnObjectInColumnZero) {
  // With 0 counted as 1, the x sum of these five pixels is 5 instead of 1 and the y sum 9 instead
  // of 8. The centre passed in stays the true mean, so the central moments shift too.
  const std::vector<std::pair<int, int>> pixels = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {0, 3}};
  UlqImagePtr object = test::mask(6, 6, [&](int x, int y) {
    return std::find(pixels.begin(), pixels.end(), std::make_pair(x, y)) != pixels.end();
  });
  UlqImagePtr contour = allocate_ulq(6, 6, 1);
  std::memset(contour->pixels.get(), 0, 36);
  const float cx = 0.2f, cy = 1.6f;  // the true mean of the pixels
  float f[kFeatureCount] = {};
  ulq_features(f, object.get(), contour.get(), 0, 0, 1, 3, cx, cy);
  auto phiOf = [&](bool zeroCountsAsOne) {
    double M[4][4] = {};
    for (auto [x, y] : pixels) {
      const double fx = (zeroCountsAsOne && x == 0) ? 1.0 : x;
      const double fy = (zeroCountsAsOne && y == 0) ? 1.0 : y;
      for (int p = 0; p < 4; ++p) {
        // std::pow(0, 0) is 1, so M[0][0] is the pixel count, 5, under both rules.
        for (int q = 0; q < 4; ++q) M[p][q] += std::pow(fx, p) * std::pow(fy, q);
      }
    }
    const double xm = cx, ym = cy;
    const double mu20 = M[2][0] - xm * M[1][0], mu02 = M[0][2] - ym * M[0][1], mu11 = M[1][1] - ym * M[1][0];
    const double mu30 = M[3][0] - 3 * xm * M[2][0] + 2 * xm * xm * M[1][0];
    const double mu03 = M[0][3] - 3 * ym * M[0][2] + 2 * ym * ym * M[0][1];
    const double mu21 = M[2][1] - 2 * xm * M[1][1] - ym * M[2][0] + 2 * xm * xm * M[0][1];
    const double mu12 = M[1][2] - 2 * ym * M[1][1] - xm * M[0][2] + 2 * ym * ym * M[1][0];
    // The divisor is the area to the power order / 2 + 1: 5 squared, or 25, for the second order
    // and 5 to the 2.5 for the third.
    auto eta = [&](double mu, int order) { return mu / std::exp((order * 0.5 + 1) * std::log(M[0][0])); };
    const double e20 = eta(mu20, 2), e02 = eta(mu02, 2), e11 = eta(mu11, 2);
    const double e30 = eta(mu30, 3), e03 = eta(mu03, 3), e21 = eta(mu21, 3), e12 = eta(mu12, 3);
    const double s = e30 + e12, t = e21 + e03;
    return std::vector<double>{
        e20 + e02,
        (e20 - e02) * (e20 - e02) + 4 * e11 * e11,
        (e30 - 3 * e12) * (e30 - 3 * e12) + (3 * e21 - e03) * (3 * e21 - e03),
        s * s + t * t,
        (e30 - 3 * e12) * s * (s * s - 3 * t * t) + (3 * e21 - e03) * t * (3 * s * s - t * t),
        (e20 - e02) * (s * s - t * t) + 4 * e11 * s * t,
        (3 * e21 - e30) * s * (s * s - 3 * t * t) + (3 * e12 - e30) * t * (3 * s * s - t * t)};
  };
  const std::vector<double> phi = phiOf(true);
  const std::vector<double> plain = phiOf(false);
  for (int i = 0; i < 7; ++i) {
    // The features hold absolute values, so the sign is dropped before comparing.
    const double want = std::fabs(phi[static_cast<std::size_t>(i)]);
    EXPECT_NEAR(f[kFeatMoments + i], want, 1e-6 * std::max(1.0, want) + 1e-12) << "phi" << i + 1;
  }
  // Worked through, phi1 is (4 + 4.6) / 25 = 0.344 with the rule and (0.8 + 5.2) / 25 = 0.24
  // without it, far more than the margin.
  EXPECT_GT(std::fabs(std::fabs(plain[0]) - f[kFeatMoments]), 1e-3) << "the rule changes phi1";
}

// Unseen synthetic instances: shifted, turned and scaled copies of each silhouette.
TEST(VisionRecognize, NamesUnseenInstancesOfEveryClass) {
  const double turns[] = {0, 33, 90, 160, 255};
  const double scales[] = {0.8, 1.0, 1.3};
  int tried = 0;
  for (int c = 0; c < kBuiltinClassCount; ++c) {
    for (std::size_t t = 0; t < std::size(turns); ++t) {
      sil::Pose pose = sil::canonicalPose(c);
      pose.angle += turns[t];
      // Adding c and t steps through the scales, so each class meets all three within its five
      // turns, and the pairing of turn and scale changes from class to class.
      pose.scale = scales[(c + t) % 3];
      pose.centre_x = 150 + 13 * t;
      // The remainder binds before the sum, so the centre's y runs from 128 to 153 and starts
      // again at class 6.
      pose.centre_y = 128 + 5 * c % 30;
      const test::MeasuredSilhouette m = test::measureSilhouette(c, pose, kMaxRadialSamples);
      ASSERT_EQ(m.status, 0);
      drl_recognize_from_memory(m.features.data(), m.radial.data(), kMaxRadialSamples);
      EXPECT_STREQ(t_class[0], trainedList[c]) << "turn " << turns[t] << " scale " << pose.scale;
      ++tried;
    }
  }
  EXPECT_EQ(tried, 50);
}

}  // namespace
}  // namespace drl::vision
