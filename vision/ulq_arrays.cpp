#include "vision/ulq_arrays.h"

#include <cmath>
#include <cstring>

#include "support/DrlFatalException.h"
#include "vision/cpu_features.h"

namespace drl::vision {

void ulq_floatsort(float* values, int count) {
  for (int i = 1; i < count; ++i) {
    const float v = values[i];
    int j = i - 1;
    while (j >= 0 && values[j] > v) {
      values[j + 1] = values[j];
      --j;
    }
    values[j + 1] = v;
  }
}

void ulq_list_sort(float* scores, char (*names)[kUlqNameRow], int count) {
  // A score that is not a number goes last: compared plainly it would never move, and nothing
  // would sort past it.
  const auto after = [](float a, float b) { return (std::isnan(a) && !std::isnan(b)) || a > b; };
  char name[kUlqNameRow];
  for (int i = 1; i < count; ++i) {
    const float v = scores[i];
    std::memcpy(name, names[i], sizeof name);
    int j = i - 1;
    while (j >= 0 && after(scores[j], v)) {
      scores[j + 1] = scores[j];
      std::memcpy(names[j + 1], names[j], sizeof name);
      --j;
    }
    scores[j + 1] = v;
    std::memcpy(names[j + 1], name, sizeof name);
  }
}

void ulq_lowpass_average(float* values, int count, int window) {
  if (count <= 0) return;
  if (window < 0) throw DrlFatalException("ulq_lowpass_average", "Negative window.");
  const int h = window / 2;
  if (static_cast<long long>(count) + 2LL * h + 1 > kUlqLowpassWork) {
    throw DrlFatalException("ulq_lowpass_average", "Too many values for the work array.",
                            static_cast<uint32_t>(count));
  }
  float work[kUlqLowpassWork];
  for (int k = 0; k < count + 2 * h + 1; ++k) {
    work[k] = values[((k - h) % count + count) % count];
  }
  const float span = static_cast<float>(2 * h + 1);
  for (int i = 0; i < count; ++i) {
    float sum = 0.0f;
    for (int k = i; k <= i + 2 * h; ++k) sum += work[k];
    values[i] = sum / span;
  }
}

namespace {

// dot[s] and rdot[s] for the kBlocks vectors of shifts from s0 on, each sum over i in order from
// 0 as in a plain loop per shift; the sums of a block stay in registers while i runs. Every lane
// does the IEEE single-precision operations of the plain loop, whatever the vector width.
template <typename Vector, int kBlocks>
inline __attribute__((always_inline)) void dotBlock(int n, int s0, const float* ext, const float* reference,
                                                    float* dot, float* rdot) {
  constexpr int kWidth = sizeof(Vector) / sizeof(float);
  Vector forward[kBlocks] = {};
  Vector reverse[kBlocks] = {};
  for (int i = 0; i < n; ++i) {
    Vector rv;
    for (int k = 0; k < kWidth; ++k) rv[k] = reference[i];
    const float* fwd = ext + i + s0;
    const float* rev = ext + (n - 1 - i) + s0;
    for (int b = 0; b < kBlocks; ++b) {
      Vector v;
      std::memcpy(&v, fwd + b * kWidth, sizeof v);
      forward[b] += v * rv;
      std::memcpy(&v, rev + b * kWidth, sizeof v);
      reverse[b] += v * rv;
    }
  }
  std::memcpy(dot + s0, forward, sizeof forward);
  std::memcpy(rdot + s0, reverse, sizeof reverse);
}

typedef float Lanes4 __attribute__((vector_size(16)));
typedef float Lanes8 __attribute__((vector_size(32)));

// The shifts from s0 on in blocks of 16, then of 4; returns the first shift left.
int dotShifts(int n, int s0, const float* ext, const float* reference, float* dot, float* rdot) {
  for (; s0 + 16 <= n; s0 += 16) dotBlock<Lanes4, 4>(n, s0, ext, reference, dot, rdot);
  for (; s0 + 4 <= n; s0 += 4) dotBlock<Lanes4, 1>(n, s0, ext, reference, dot, rdot);
  return s0;
}

// The same eight lanes wide, where the processor has AVX.
DRL_VISION_TARGET("avx") int dotShiftsAvx(int n, int s0, const float* ext, const float* reference,
                                                float* dot, float* rdot) {
  for (; s0 + 32 <= n; s0 += 32) dotBlock<Lanes8, 4>(n, s0, ext, reference, dot, rdot);
  for (; s0 + 8 <= n; s0 += 8) dotBlock<Lanes8, 1>(n, s0, ext, reference, dot, rdot);
  return s0;
}

// pp[s] and rpp[s], the sums of squares of every shift and of its reversal, over i in order.
inline __attribute__((always_inline)) void squareSums(int n, const float* ext, float* pp, float* rpp) {
  for (int i = 0; i < n; ++i) {
    const float* fwd = ext + i;
    const float* rev = ext + (n - 1 - i);
    for (int s = 0; s < n; ++s) pp[s] += fwd[s] * fwd[s];
    for (int s = 0; s < n; ++s) rpp[s] += rev[s] * rev[s];
  }
}

DRL_VISION_TARGET("avx") void squareSumsAvx(int n, const float* ext, float* pp, float* rpp) {
  squareSums(n, ext, pp, rpp);
}

}  // namespace

void UlqCorrelator::prepare(int count, const float* values) {
  if (count > kUlqCorrelateMax) {
    throw DrlFatalException("ulq_template_correlate", "Too many values for the work array.",
                            static_cast<uint32_t>(count));
  }
  n_ = count < 0 ? 0 : count;
  const int n = n_;
  // values repeated twice: shift s reads ext[i + s], the reversal at shift s reads
  // ext[s + n - 1 - i]. Every shift's sums run over i in order, as a plain loop per shift would;
  // the loops over the shifts are the inner ones only so that they vectorise.
  for (int k = 0; k < 2 * n; ++k) ext_[k] = values[k < n ? k : k - n];
  for (int s = 0; s < n; ++s) pp_[s] = rpp_[s] = 0.0f;
  if (cpuHasAvx()) {
    squareSumsAvx(n, ext_, pp_, rpp_);
  } else {
    squareSums(n, ext_, pp_, rpp_);
  }
}

float UlqCorrelator::correlate(const float* reference) {
  const int n = n_;
  if (n <= 0) return 0.0f;
  float q = 0.0f;
  for (int i = 0; i < n; ++i) q += reference[i] * reference[i];
  float* dot = dot_;
  float* rdot = rdot_;
  int s0 = 0;
  if (cpuHasAvx()) s0 = dotShiftsAvx(n, s0, ext_, reference, dot, rdot);
  s0 = dotShifts(n, s0, ext_, reference, dot, rdot);
  for (int s = s0; s < n; ++s) {
    float d = 0.0f;
    float rd = 0.0f;
    for (int i = 0; i < n; ++i) {
      d += ext_[i + s] * reference[i];
      rd += ext_[n - 1 - i + s] * reference[i];
    }
    dot[s] = d;
    rdot[s] = rd;
  }
  float best = 0.0f;
  auto consider = [&](float d, float p) {
    if (p != 0.0f && q > 0.0f) {
      float c = d / std::sqrt(p * q);
      if (c > 1.0f) c = 1.0f;
      if (c > best) best = c;
    }
  };
  for (int s = 0; s < n; ++s) {
    consider(dot[s], pp_[s]);
    consider(rdot[s], rpp_[s]);
  }
  return best;
}

void ulq_template_correlate(int count, const float* reference, const float* values, float* result) {
  *result = 0.0f;
  if (count <= 0) return;
  thread_local UlqCorrelator correlator;
  correlator.prepare(count, values);
  *result = correlator.correlate(reference);
}

}  // namespace drl::vision
