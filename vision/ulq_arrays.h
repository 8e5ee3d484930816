#ifndef DRL_VISION_ULQ_ARRAYS_H
#define DRL_VISION_ULQ_ARRAYS_H

namespace drl::vision {

// Width of one class-name row of the result tables.
constexpr int kUlqNameRow = 255;
// Limits of the fixed work arrays.
constexpr int kUlqLowpassWork = 2048;
constexpr int kUlqCorrelateMax = 4096;

// Insertion sort, ascending; equal values keep their order.
void ulq_floatsort(float* values, int count);
// The same on scores, moving each score's name row along.
void ulq_list_sort(float* scores, char (*names)[kUlqNameRow], int count);
// Cyclic moving average of 2 * (window / 2) + 1 values centred on each value, in place.
// count + 2 * (window / 2) + 1 must not exceed 2048 (checked); short inputs wrap around as often
// as the window needs.
void ulq_lowpass_average(float* values, int count, int window);
// Best cosine similarity in [0, 1] of reference with every cyclic shift of values and of their
// reversal; count at most 4096 (checked), count <= 0 gives 0.
void ulq_template_correlate(int count, const float* reference, const float* values, float* result);

// ulq_template_correlate split in two, for one array of values compared with many references:
// prepare() does the work that depends on the values only. Results are those of
// ulq_template_correlate, bit for bit.
class UlqCorrelator {
 public:
  void prepare(int count, const float* values);
  float correlate(const float* reference);

 private:
  int n_ = 0;
  float ext_[2 * kUlqCorrelateMax];
  float pp_[kUlqCorrelateMax], rpp_[kUlqCorrelateMax];
  float dot_[kUlqCorrelateMax], rdot_[kUlqCorrelateMax];
};

}  // namespace drl::vision

#endif
