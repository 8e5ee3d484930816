#include <gtest/gtest.h>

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
  for (int i = 0; i < 7; ++i) features[kFeatMoments + i] = 0.3f * i;
  EXPECT_EQ(ulq_network_output(features), 0.5f);
  ulq_free_net();
  ulq_free_net();  // safe twice
  EXPECT_THROW(ulq_forward(0), DrlFatalException);
}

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
    std::vector<double> state(kNetStateSize);
    ulq_get_state(state.data());
    const float out = (outpt[0][0] + outpt[0][1] + outpt[0][2]) / 3.0f;
    ulq_free_net();
    return std::make_pair(state, out);
  };
  const auto a = train();
  const auto b = train();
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
  EXPECT_NEAR(featurePtrs[0][kFeatXMax] - featurePtrs[0][kFeatXMin], 90.0f, 4.0f);
}

TEST(VisionRecognize, StoredDataScoresZeroAndOrderIsStable) {
  float features[kFeatureCount];
  drl_read_feature_set_mem(4, features);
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
  for (int i = 0; i < kMaxRadialSamples; ++i) turned[i] = radialProfilePtrs[4][(500 - i) % 360];
  drl_recognize_from_memory(features, turned.data(), kMaxRadialSamples);
  EXPECT_STREQ(t_class[0], "egg");
  EXPECT_NEAR(t_results[0], 0.0f, 1e-6);
  // A zero profile (a one-pixel object) gives every class the profile term 1, and no NaN.
  std::vector<float> zero(36, 0.0f);
  drl_recognize_from_memory(features, zero.data(), 36);
  for (int i = 0; i < nt; ++i) EXPECT_TRUE(std::isfinite(t_results[i]));
  EXPECT_THROW(drl_recognize_from_memory(features, zero.data(), 361), DrlFatalException);
  EXPECT_THROW(drl_recognize_from_memory(features, zero.data(), 0), DrlFatalException);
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
      pose.scale = scales[(c + t) % 3];
      pose.centre_x = 150 + 13 * t;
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
