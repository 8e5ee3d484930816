#ifndef DRL_VISION_RECOGNIZER_H
#define DRL_VISION_RECOGNIZER_H

#include "vision/ulq_arrays.h"

namespace drl::vision {

constexpr int kMaxResultRows = 1024;

// Results of the last recognition, best (lowest score) first. Process-wide, without a lock.
extern char t_class[kMaxResultRows][kUlqNameRow];
extern float t_results[kMaxResultRows];
extern int nt;

// Scores the measured object against the ten built-in classes; n_radial 1..360 (checked).
void drl_recognize_from_memory(const float* features, const float* radial, int n_radial);
void drl_read_feature_set_mem(int class_index, float* features);
void drl_read_in_training_mem(int class_index);
// Mean of the three outputs of the class network for features 17..23.
void drl_feature_recognition_mem(int class_index, const float* features, float* result);

// The hole term, shared with the file tool: 1 - correlation of the two 11-value hole templates,
// 0 when the correlation is exactly 0.
float ulq_hole_term(const float* stored_features, const float* measured_features);
// Network output for features 17..23 with the network as loaded.
float ulq_network_output(const float* features);
// A stored 360-sample profile as a measurement of n_radial (1..360) samples would see it: taken
// at n_radial evenly spaced points along the closed profile, smoothed as measurement smooths and
// scaled to sum 1. At 360 it is the stored profile unchanged.
void ulq_resample_profile(const float* stored, int n_radial, float* out);
// Appends a result row (name cut to 254 characters).
void ulq_add_result(const char* name, float score);

}  // namespace drl::vision

#endif
