/*
 * Checks that a profile measured with fewer than 360 radial samples can still be compared with the
 * stored 360-sample ones. The first test drives the resampler directly; the others measure painted
 * silhouettes and pass them to drl_recognize_from_memory. That call leaves its ranking in the
 * globals nt, t_class and t_results, best match at index 0, so results must be checked before the
 * next call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/vision/silhouette_measure.h"
#include "tools/vision_tables/silhouettes.h"
#include "vision/builtin_classes.h"
#include "vision/measure.h"
#include "vision/network.h"
#include "vision/recognizer.h"
#include "vision/ulq_arrays.h"

namespace drl::vision {
namespace {

namespace sil = silhouettes;

// A stored profile seen at fewer samples.
TEST(RadialResample, IdentityAt360AndEvenSpacingBelow) {
  float out[kMaxRadialSamples];
  for (int c = 0; c < kBuiltinClassCount; ++c) {
    ulq_resample_profile(radialProfilePtrs[c], kMaxRadialSamples, out);
    // At the full count the profile must come back bit for bit, with no smoothing or rescaling
    // applied.
    EXPECT_EQ(0, std::memcmp(out, radialProfilePtrs[c], sizeof out));
  }
  std::vector<float> flat(kMaxRadialSamples, 1.0f / kMaxRadialSamples);
  // The flat profile sums to 1 and must do so again at n samples, hence 1 / n each. 360 is not
  // divisible by 7 or 359, so those counts need positions between stored samples.
  for (int n : {1, 7, 36, 90, 359}) {
    ulq_resample_profile(flat.data(), n, out);
    for (int k = 0; k < n; ++k) ASSERT_NEAR(out[k], 1.0f / n, 1e-6f) << n;
  }
  // A ramp over the closed profile: sample k of 36 lies at stored position 10 k, smoothed as
  // measurement smooths.
  std::vector<float> ramp(kMaxRadialSamples);
  for (int i = 0; i < kMaxRadialSamples; ++i) ramp[i] = static_cast<float>(i);
  ulq_resample_profile(ramp.data(), 36, out);
  std::vector<float> expected(36);
  for (int k = 0; k < 36; ++k) expected[k] = 10.0f * k;
  // The order matters: pick the samples, smooth them cyclically, then divide by the sum of the
  // smoothed values.
  ulq_lowpass_average(expected.data(), 36, kRadialSmoothingWindow);
  float sum = 0;
  for (float v : expected) sum += v;
  for (int k = 0; k < 36; ++k) EXPECT_NEAR(out[k], expected[k] / sum, 1e-6f) << k;
}

// Varies angle, scale and position together, keeping the scale within 0.8 to 1.16. For c = 1 and
// variant 2 the angle grows by 89, the scale is 0.8 + 0.09 * 3 = 1.07 and the centre is (168,
// 148).
test::MeasuredSilhouette measureUnseen(int c, int variant, int n_radial) {
  sil::Pose pose = sil::canonicalPose(c);
  pose.angle += 41.0 * variant + 7;
  pose.scale = 0.8 + 0.09 * ((variant + c) % 5);
  pose.centre_x = 150 + 9 * variant;
  pose.centre_y = 125 + (11 * variant + c) % 30;
  test::MeasuredSilhouette m = test::measureSilhouette(c, pose, n_radial);
  EXPECT_EQ(m.status, 0);
  return m;
}

// Silhouettes the tables were not made from, at several sample counts: fewer samples are compared
// with the stored profile at their own spacing, so they rank as well as 360 do.
TEST(RadialResample, UnseenSilhouettesAreNamedAtEverySampleCount) {
  for (int n_radial : {36, 90, 360}) {
    int right = 0, tried = 0;
    for (int c = 0; c < kBuiltinClassCount; ++c) {
      for (int variant = 0; variant < 6; ++variant) {
        const test::MeasuredSilhouette m = measureUnseen(c, variant, n_radial);
        drl_recognize_from_memory(m.features.data(), m.radial.data(), n_radial);
        ++tried;
        if (std::strcmp(t_class[0], trainedList[c]) == 0) {
          ++right;
        } else {
          ADD_FAILURE() << n_radial << " samples: " << trainedList[c] << " variant " << variant
                        << " taken for " << t_class[0];
        }
      }
    }
    // No miss is tolerated at any sample count.
    EXPECT_EQ(right, tried) << n_radial;
  }
}

// At 360 samples the scores are those of the plain comparison with the stored profile, bit for bit.
TEST(RadialResample, ScoresAt360AreUnchanged) {
  for (int c = 0; c < kBuiltinClassCount; ++c) {
    for (int variant = 0; variant < 3; ++variant) {
      const test::MeasuredSilhouette m = measureUnseen(c, variant, kMaxRadialSamples);
      float scores[kBuiltinClassCount];
      char names[kBuiltinClassCount][kUlqNameRow] = {};
      {
        UlqNetScope net;
        for (int k = 0; k < kBuiltinClassCount; ++k) {
          float stored[kFeatureCount];
          drl_read_feature_set_mem(k, stored);
          float ns = 0, nm = 0;
          drl_feature_recognition_mem(k, stored, &ns);
          drl_feature_recognition_mem(k, m.features.data(), &nm);
          float r3 = 0;
          ulq_template_correlate(kMaxRadialSamples, radialProfilePtrs[k], m.radial.data(), &r3);
          // Lower is better. A network difference of 0.01 costs 1, as much as a profile with no
          // correlation at all. Keep the order of the additions, since the comparison below is
          // exact to the bit.
          scores[k] = ulq_hole_term(stored, m.features.data()) + std::fabs(ns - nm) * 100.0f +
                      (1.0f - r3);
          std::strcpy(names[k], trainedList[k]);
        }
      }
      // Sorting carries the names along, so both the order and the scores can be compared with the
      // recognizer's tables.
      ulq_list_sort(scores, names, kBuiltinClassCount);
      drl_recognize_from_memory(m.features.data(), m.radial.data(), kMaxRadialSamples);
      ASSERT_EQ(nt, kBuiltinClassCount);
      EXPECT_EQ(0, std::memcmp(scores, t_results, sizeof scores)) << c << " " << variant;
      for (int k = 0; k < kBuiltinClassCount; ++k) EXPECT_STREQ(names[k], t_class[k]);
    }
  }
}

}  // namespace
}  // namespace drl::vision
