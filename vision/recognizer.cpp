/*
 * Ranks the built-in classes by how far a measured object lies from each one's stored data. The
 * score of a class adds three differences: hole features, network output and radial profile. The
 * network from network.cpp is built once per recognition and loaded with each class's stored state
 * in turn, after which the rows are sorted. Results and network are shared by the whole process,
 * so a new recognition discards the previous rows.
 */
#include "vision/recognizer.h"

#include <cmath>
#include <cstring>

#include "support/DrlFatalException.h"
#include "vision/builtin_classes.h"
#include "vision/measure.h"
#include "vision/network.h"

namespace drl::vision {

char t_class[kMaxResultRows][kUlqNameRow] = {};
float t_results[kMaxResultRows] = {};
int nt = 0;

namespace {

void checkClass(const char* who, int class_index) {
  if (class_index < 0 || class_index >= kBuiltinClassCount) {
    throw DrlFatalException(who, "Class number out of range.", static_cast<uint32_t>(class_index));
  }
}

// Takes features 24 to 32, the hole count, hole fraction and seven hole moments, and fills the
// last two of the 11 template places with zeros.
void holeTemplate(const float* features, float* out) {
  for (int i = 0; i < 9; ++i) out[i] = features[kFeatHoleCount + i];
  out[9] = 0.0f;
  out[10] = 0.0f;
}

}  // namespace

void ulq_resample_profile(const float* stored, int n_radial, float* out) {
  if (n_radial < 1 || n_radial > kMaxRadialSamples) {
    throw DrlFatalException("ulq_resample_profile", "Number of radial samples out of range.",
                            static_cast<uint32_t>(n_radial));
  }
  // A full-length profile is copied as it is, skipping the smoothing and scaling below.
  if (n_radial == kMaxRadialSamples) {
    std::memcpy(out, stored, sizeof(float) * kMaxRadialSamples);
    return;
  }
  // The same spacing as measurement's: sample k lies at k * 360 / n along the closed profile.
  const float step = static_cast<float>(kMaxRadialSamples) / static_cast<float>(n_radial);
  for (int k = 0; k < n_radial; ++k) {
    const float t = static_cast<float>(k) * step;
    const int i = static_cast<int>(t) % kMaxRadialSamples;
    const int j = (i + 1) % kMaxRadialSamples;
    // For 100 samples the step is 3.6, so sample 1 lies at 3.6 and becomes 0.4 * stored[3] + 0.6 *
    // stored[4].
    out[k] = stored[i] + (stored[j] - stored[i]) * (t - static_cast<float>(static_cast<int>(t)));
  }
  ulq_lowpass_average(out, n_radial, kRadialSmoothingWindow);
  float sum = 0.0f;
  for (int k = 0; k < n_radial; ++k) sum += out[k];
  // A zero, negative or non-finite sum cannot serve as a divisor here, so such a profile stays
  // smoothed but unscaled.
  if (sum > 0.0f && std::isfinite(sum)) {
    for (int k = 0; k < n_radial; ++k) out[k] /= sum;
  }
}

float ulq_hole_term(const float* stored_features, const float* measured_features) {
  float stored[11], measured[11];
  holeTemplate(stored_features, stored);
  holeTemplate(measured_features, measured);
  float r = 0.0f;
  ulq_template_correlate(11, stored, measured, &r);
  return r == 0.0f ? 0.0f : 1.0f - r;
}

// Overwrites the inputs of sample 0 and needs a built network with the wanted class already
// loaded. The outputs are sigmoids, so their mean lies between 0 and 1.
float ulq_network_output(const float* features) {
  for (int i = 0; i < kNetInputs; ++i) input_feature_sets[0][i] = features[kFeatMoments + i];
  ulq_forward(0);
  return (outpt[0][0] + outpt[0][1] + outpt[0][2]) / 3.0f;
}

void ulq_add_result(const char* name, float score) {
  if (nt >= kMaxResultRows) throw DrlFatalException("ulq_add_result", "Result table full.");
  std::strncpy(t_class[nt], name, kUlqNameRow - 1);
  // strncpy leaves no terminator when the name fills the 254 copied characters, so the last byte
  // is set here.
  t_class[nt][kUlqNameRow - 1] = '\0';
  t_results[nt] = score;
  ++nt;
}

void drl_read_feature_set_mem(int class_index, float* features) {
  checkClass("drl_read_feature_set_mem", class_index);
  std::memcpy(features, featurePtrs[class_index], sizeof(float) * kFeatureCount);
}

void drl_read_in_training_mem(int class_index) {
  checkClass("drl_read_in_training_mem", class_index);
  ulq_set_state(trainStatePtrs[class_index]);
}

void drl_feature_recognition_mem(int class_index, const float* features, float* result_out) {
  drl_read_in_training_mem(class_index);
  *result_out = ulq_network_output(features);
}

void drl_recognize_from_memory(const float* features, const float* radial, int n_radial) {
  if (n_radial < 1 || n_radial > kMaxRadialSamples) {
    throw DrlFatalException("drl_recognize_from_memory", "Number of radial samples out of range.",
                            static_cast<uint32_t>(n_radial));
  }
  // The scope frees the network even when a class lookup or a full result table throws.
  UlqNetScope net;
  nt = 0;
  thread_local UlqCorrelator profile;
  profile.prepare(n_radial, radial);
  for (int c = 0; c < kBuiltinClassCount; ++c) {
    float stored[kFeatureCount];
    drl_read_feature_set_mem(c, stored);
    const float p1 = ulq_hole_term(stored, features);
    float n_stored = 0.0f, n_measured = 0.0f;
    // Stored and measured features go through the same class network, so the two outputs differ
    // only through their inputs.
    drl_feature_recognition_mem(c, stored, &n_stored);
    drl_feature_recognition_mem(c, features, &n_measured);
    // Outputs of 0.62 and 0.60 give a term of about 2, so even a small gap here can outweigh the
    // hole and profile terms.
    const float p2 = std::fabs(n_stored - n_measured) * 100.0f;
    // A measured profile of fewer samples spans the whole contour, so it is compared with the
    // stored profile taken at the same spacing and smoothed alike, not with its first samples.
    float resampled[kMaxRadialSamples];
    const float* reference = radialProfilePtrs[c];
    if (n_radial != kMaxRadialSamples) {
      ulq_resample_profile(radialProfilePtrs[c], n_radial, resampled);
      reference = resampled;
    }
    // A correlation of 1 adds nothing to the score, and 0.9 adds 0.1.
    const float p3 = 1.0f - profile.correlate(reference);
    ulq_add_result(trainedList[c], p1 + p2 + p3);
  }
  // Rows stand in class order until this call, so t_results[0] is the best match only afterwards.
  ulq_list_sort(t_results, t_class, nt);
}

}  // namespace drl::vision
