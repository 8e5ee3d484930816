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

void holeTemplate(const float* features, float* out) {
  for (int i = 0; i < 9; ++i) out[i] = features[kFeatHoleCount + i];
  out[9] = 0.0f;
  out[10] = 0.0f;
}


}  // namespace

float ulq_hole_term(const float* stored_features, const float* measured_features) {
  float stored[11], measured[11];
  holeTemplate(stored_features, stored);
  holeTemplate(measured_features, measured);
  float r = 0.0f;
  ulq_template_correlate(11, stored, measured, &r);
  return r == 0.0f ? 0.0f : 1.0f - r;
}

float ulq_network_output(const float* features) {
  for (int i = 0; i < kNetInputs; ++i) input_feature_sets[0][i] = features[kFeatMoments + i];
  ulq_forward(0);
  return (outpt[0][0] + outpt[0][1] + outpt[0][2]) / 3.0f;
}

void ulq_add_result(const char* name, float score) {
  if (nt >= kMaxResultRows) throw DrlFatalException("ulq_add_result", "Result table full.");
  std::strncpy(t_class[nt], name, kUlqNameRow - 1);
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
  UlqNetScope net;
  nt = 0;
  thread_local UlqCorrelator profile;
  profile.prepare(n_radial, radial);
  for (int c = 0; c < kBuiltinClassCount; ++c) {
    float stored[kFeatureCount];
    drl_read_feature_set_mem(c, stored);
    const float p1 = ulq_hole_term(stored, features);
    float n_stored = 0.0f, n_measured = 0.0f;
    drl_feature_recognition_mem(c, stored, &n_stored);
    drl_feature_recognition_mem(c, features, &n_measured);
    const float p2 = std::fabs(n_stored - n_measured) * 100.0f;
    const float p3 = 1.0f - profile.correlate(radialProfilePtrs[c]);
    ulq_add_result(trainedList[c], p1 + p2 + p3);
  }
  ulq_list_sort(t_results, t_class, nt);
}

}  // namespace drl::vision
