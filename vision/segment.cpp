#include "vision/segment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "support/DrlFatalException.h"
#include "vision/ulq_ops.h"

namespace drl::vision {

namespace {

constexpr int kSegmentSlot = 2;

inline float clampPower(float v) {
  if (v > 1e10f) return 1e10f;
  if (v < -1e10f) return -1e10f;
  return v;
}


}  // namespace

int ulq_poly_terms(int order) { return (order + 1) * (order + 2) / 2; }

void ulq_2dft2(float x, float y, int order, float* terms) {
  int t = 0;
  for (int d = 0; d <= order; ++d) {
    for (int j = 0; j <= d; ++j) {
      float v = 1.0f;
      for (int a = 0; a < d - j; ++a) v = clampPower(v * x);
      for (int b = 0; b < j; ++b) v = clampPower(v * y);
      terms[t++] = v;
    }
  }
}

int ulq_2dftg(float* a, float* b, int n, int* pivots) {
  int* ipiv = pivots;
  int* indxr = pivots + n;
  int* indxc = pivots + 2 * n;
  for (int j = 0; j < n; ++j) ipiv[j] = 0;
  for (int i = 0; i < n; ++i) {
    float big = 0.0f;
    int irow = -1;
    int icol = -1;
    for (int j = 0; j < n; ++j) {
      if (ipiv[j] == 1) continue;
      for (int k = 0; k < n; ++k) {
        if (ipiv[k] == 0) {
          const float m = std::fabs(a[j * n + k]);
          if (m >= big) {
            big = m;
            irow = j;
            icol = k;
          }
        } else if (ipiv[k] > 1) {
          return -1;
        }
      }
    }
    if (icol < 0) return -1;
    if (++ipiv[icol] > 1) return -1;
    if (irow != icol) {
      for (int l = 0; l < n; ++l) std::swap(a[irow * n + l], a[icol * n + l]);
      std::swap(b[irow], b[icol]);
    }
    indxr[i] = irow;
    indxc[i] = icol;
    const float pivot = a[icol * n + icol];
    if (pivot == 0.0f || !std::isfinite(pivot)) return -1;
    const float inverse = 1.0f / pivot;
    a[icol * n + icol] = 1.0f;
    for (int l = 0; l < n; ++l) a[icol * n + l] *= inverse;
    b[icol] *= inverse;
    for (int ll = 0; ll < n; ++ll) {
      if (ll == icol) continue;
      const float dum = a[ll * n + icol];
      a[ll * n + icol] = 0.0f;
      for (int l = 0; l < n; ++l) a[ll * n + l] -= a[icol * n + l] * dum;
      b[ll] -= b[icol] * dum;
    }
  }
  return 0;
}

namespace {

template <int N>
inline void accumulateN(const float* terms, float count, float p, float* a, float* b) {
  for (int i = 0; i < N; ++i) {
    const float ti = terms[i] / count;
    float* row = a + i * N;
    for (int j = 0; j < N; ++j) row[j] += ti * terms[j];
    b[i] += ti * p;
  }
}

// A[i][j] += (t_i / N) t_j and b[i] += (t_i / N) p; fixed sizes for the orders segmentation uses.
inline void accumulate(int n, const float* terms, float count, float p, float* a, float* b) {
  switch (n) {
    case 1: return accumulateN<1>(terms, count, p, a, b);
    case 3: return accumulateN<3>(terms, count, p, a, b);
    case 6: return accumulateN<6>(terms, count, p, a, b);
    case 10: return accumulateN<10>(terms, count, p, a, b);
    case 15: return accumulateN<15>(terms, count, p, a, b);
    case 21: return accumulateN<21>(terms, count, p, a, b);
    default:
      for (int i = 0; i < n; ++i) {
        const float ti = terms[i] / count;
        float* row = a + i * n;
        for (int j = 0; j < n; ++j) row[j] += ti * terms[j];
        b[i] += ti * p;
      }
  }
}

// Builds and solves the normal equations (apply == false) or writes the surface (apply == true).
int ulq_2dft1(bool apply, int mode, int order, float* work, int* pivots, float* solution,
              const ULQIMAGE* source, ULQIMAGE* destination) {
  const int n = ulq_poly_terms(order);
  const int32_t width = source->width;
  const int32_t height = source->height;
  const unsigned char* s = source->pixels.get();
  float terms[ulq_poly_terms(kUlqMaxFitOrder)];
  // Column powers do not change from row to row: each term is x^a (built by repeated
  // multiplication) times y, b times, so the x part can be built once per column.
  std::vector<float> xpow(static_cast<std::size_t>(width) * (order + 1));
  {
    float x = -static_cast<float>(width - 1) * 0.5f;
    for (int32_t c = 0; c < width; ++c, x += 1.0f) {
      float v = 1.0f;
      for (int a = 0; a <= order; ++a) {
        xpow[static_cast<std::size_t>(c) * (order + 1) + a] = v;
        v = clampPower(v * x);
      }
    }
  }
  // The sums go to a local block (copied into work at the end), which the compiler can keep in
  // registers and apart from everything else it reads.
  constexpr int kLocalTerms = 21;  // order 5, the highest that segmentation uses
  float local[kLocalTerms * kLocalTerms + kLocalTerms] = {};
  std::vector<float> heap;
  float* a = local;
  if (!apply && n > kLocalTerms) {
    heap.assign(static_cast<std::size_t>(n * n + n), 0.0f);
    a = heap.data();
  }
  float* b = a + n * n;
  const float count = static_cast<float>(width) * static_cast<float>(height);
  unsigned char* d = destination->pixels.get();
  float y = -static_cast<float>(height - 1) * 0.5f;
  for (int32_t r = 0; r < height; ++r, y += 1.0f) {
    for (int32_t c = 0; c < width; ++c) {
      const float* xp = &xpow[static_cast<std::size_t>(c) * (order + 1)];
      int t = 0;
      for (int deg = 0; deg <= order; ++deg) {
        for (int j = 0; j <= deg; ++j) {
          float v = xp[deg - j];
          for (int k = 0; k < j; ++k) v = clampPower(v * y);
          terms[t++] = v;
        }
      }
      const std::size_t index = static_cast<std::size_t>(r) * width + c;
      const float p = s[index];
      if (!apply) {
        accumulate(n, terms, count, p, a, b);
      } else {
        float f = 0.0f;
        for (int i = 0; i < n; ++i) f += solution[i] * terms[i];
        float v = f;
        if (mode == 2) v = p - f + 128.5f;
        if (mode == 3) v = 2.0f * p - f + 0.5f;
        d[index] = ulq_to_byte(v);
      }
    }
  }
  if (apply) return 0;
  std::copy(a, a + n * n + n, work);
  return ulq_2dftg(work, work + n * n, n, pivots);
}

// Fit, copy the coefficients out, apply.
int ulq_2dft0(int mode, int order, float* work, int* pivots, float (*coefficients)[20],
              const ULQIMAGE* source, ULQIMAGE* destination) {
  const int n = ulq_poly_terms(order);
  const int status = ulq_2dft1(false, mode, order, work, pivots, nullptr, source, destination);
  if (status != 0) return status;
  float solution[ulq_poly_terms(kUlqMaxFitOrder)];
  std::memcpy(solution, work + n * n, sizeof(float) * static_cast<std::size_t>(n));
  int t = 0;
  for (int deg = 0; deg <= order; ++deg) {
    for (int j = 0; j <= deg; ++j) coefficients[deg - j][j] = solution[t++];
  }
  if (mode == 0) return 0;
  return ulq_2dft1(true, mode, order, work, pivots, solution, source, destination);
}

}  // namespace

int ulq_polynomial_fit(int mode, int order, float* work, int* pivots, float (*coefficients)[20],
                       const ULQIMAGE* source, ULQIMAGE* destination) {
  if (order > kUlqMaxFitOrder || mode > 3) return -2;
  if (order < 0 || mode < 0) return -2;
  ulq_check_image("ulq_polynomial_fit", source);
  ulq_copy_structure(source, destination);
  if (source->pixel_count == 0) return -3;
  return ulq_2dft0(mode, order, work, pivots, coefficients, source, destination);
}

int drl_segment_image(const ULQIMAGE* colour, ULQIMAGE* out, int invert, int order, float k,
                      float w0, float w1, float w2, int32_t min_size, int32_t max_size) {
  ulq_check_image("drl_segment_image", colour, 3);
  ulq_check_image("drl_segment_image", out, 1);
  if (out->width != colour->width || out->height != colour->height) {
    throw DrlFatalException("drl_segment_image", "Images of different sizes.");
  }
  const int32_t n = colour->pixel_count;
  const unsigned char* c = colour->pixels.get();
  unsigned char* o = out->pixels.get();
  for (int32_t i = 0; i < n; ++i) {
    const float g = (w0 * c[3 * i] + w1 * c[3 * i + 1] + w2 * c[3 * i + 2]) / 3.0f;
    const unsigned char v = ulq_to_byte(g);
    o[i] = invert < 0 ? static_cast<unsigned char>(255 - v) : v;
  }
  ULQIMAGE* smooth = ulq_allocate_structure(kSegmentSlot, out->width, out->height, 1);
  UlqSlotGuard guard(kSegmentSlot);
  ulq_median_filter(out, smooth, 3, 3);
  ulq_renormalize(0, smooth, 0.0f, 255.0f);

  if (order < 0) order = 0;
  if (order > 5) order = 5;
  const int terms = ulq_poly_terms(order);
  std::vector<float> work(static_cast<std::size_t>(terms * terms + 2 * terms));
  std::vector<int> pivots(static_cast<std::size_t>(3 * terms));
  float coefficients[20][20] = {};
  if (ulq_polynomial_fit(1, order, work.data(), pivots.data(), coefficients, smooth, out) < 0) {
    return kSegmentFitFailed;
  }
  const unsigned char* m = smooth->pixels.get();
  for (int32_t i = 0; i < n; ++i) o[i] = m[i] > o[i] ? static_cast<unsigned char>(m[i] - o[i]) : 0;
  ulq_renormalize(0, out, 0.0f, 255.0f);
  float minimum, maximum, mean, deviation;
  ulq_find_dynamic_range(0, out, out, &minimum, &maximum, &mean, &deviation, 0.0f);
  float t = k * deviation + mean;
  if (t > 255.0f) t = 255.0f;
  if (!(t > 0.0f)) t = 1.0f;
  for (int32_t i = 0; i < n; ++i) o[i] = static_cast<float>(o[i]) >= t ? 255 : 0;
  std::vector<int32_t> queue(static_cast<std::size_t>(n));
  ulq_remove_clutter(min_size, max_size, queue, out);
  return 0;
}

}  // namespace drl::vision
