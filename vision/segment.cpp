#include "vision/segment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "support/DrlFatalException.h"
#include "vision/cpu_features.h"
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

// Four floats, one SSE register; every operation on it is the same IEEE single-precision
// operation lane by lane as on a float, so the sums are those of a plain loop per sum.
typedef float Lanes __attribute__((vector_size(16)));
constexpr int kLanes = 4;

// One pixel's share of the normal equations. The n + 1 sums of row i (A[i][0..n-1], then b[i])
// sit in the vectors of acc from i * vectors on (padding lanes add 0 * 0); right holds the
// pixel's terms, then its value, then zeros; left[i * step] = t_i / N.
inline void accumulatePixel(int n, int vectors, const float* left, std::size_t step,
                            const float* right, Lanes* acc) {
  Lanes r[8];
  const int loaded = vectors < 8 ? vectors : 8;
  for (int v = 0; v < loaded; ++v) std::memcpy(&r[v], right + v * kLanes, sizeof(Lanes));
  for (int i = 0; i < n; ++i) {
    const float li = left[i * step];
    const Lanes l = {li, li, li, li};
    Lanes* row = acc + i * vectors;
    for (int v = 0; v < loaded; ++v) row[v] += l * r[v];
    for (int v = loaded; v < vectors; ++v) {
      Lanes rv;
      std::memcpy(&rv, right + v * kLanes, sizeof(Lanes));
      row[v] += l * rv;
    }
  }
}

// f[c] = 0 + s_0 t_0[c] + s_1 t_1[c] + ... in term order, pixel by pixel; for a fixed number of
// terms the whole sum of a pixel stays in a register.
template <int N>
void surfaceRow(std::size_t width, const float* const* term, const float* solution, float* f) {
  for (std::size_t c = 0; c < width; ++c) {
    float v = 0.0f;
    for (int t = 0; t < N; ++t) v += solution[t] * term[t][c];
    f[c] = v;
  }
}

void surfaceRow(int n, std::size_t width, const float* const* term, const float* solution, float* f) {
  switch (n) {
    case 1: surfaceRow<1>(width, term, solution, f); return;
    case 3: surfaceRow<3>(width, term, solution, f); return;
    case 6: surfaceRow<6>(width, term, solution, f); return;
    case 10: surfaceRow<10>(width, term, solution, f); return;
    case 15: surfaceRow<15>(width, term, solution, f); return;
    case 21: surfaceRow<21>(width, term, solution, f); return;
    default:
      std::fill(f, f + width, 0.0f);
      for (int t = 0; t < n; ++t) {
        const float coefficient = solution[t];
        const float* tt = term[t];
        for (std::size_t c = 0; c < width; ++c) f[c] += coefficient * tt[c];
      }
  }
}

// The grey value of each pixel of a block: the weighted sum of its three bytes, over 3.
inline __attribute__((always_inline)) void greyBlock(const unsigned char* triple, int32_t size, float w0,
                                                     float w1, float w2, float* grey) {
  for (int32_t i = 0; i < size; ++i) {
    grey[i] = w0 * static_cast<float>(triple[3 * i]) + w1 * static_cast<float>(triple[3 * i + 1]) +
              w2 * static_cast<float>(triple[3 * i + 2]);
  }
  for (int32_t i = 0; i < size; ++i) grey[i] = grey[i] / 3.0f;
}

DRL_VISION_TARGET("avx2") void greyBlockAvx2(const unsigned char* triple, int32_t size, float w0, float w1,
                                                   float w2, float* grey) {
  greyBlock(triple, size, w0, w1, w2, grey);
}

// The sums A[i][j] of the normal equations (t_i / N) t_j depend on the image's size and the
// order alone; the last few are kept, so a stream of frames of one size sums only the right-hand
// side b[i], (t_i / N) p, per frame.
class NormalMatrices {
 public:
  std::shared_ptr<const std::vector<float>> find(int32_t width, int32_t height, int order) {
    std::lock_guard<std::mutex> hold(lock_);
    for (const Entry& e : entries_) {
      if (e.width == width && e.height == height && e.order == order) return e.sums;
    }
    return nullptr;
  }
  void keep(int32_t width, int32_t height, int order, std::vector<float> sums) {
    std::lock_guard<std::mutex> hold(lock_);
    if (entries_.size() == kKept) entries_.pop_back();
    entries_.push_front(Entry{width, height, order, std::make_shared<const std::vector<float>>(std::move(sums))});
  }

 private:
  static constexpr std::size_t kKept = 4;
  struct Entry {
    int32_t width, height;
    int order;
    std::shared_ptr<const std::vector<float>> sums;
  };
  std::mutex lock_;
  std::deque<Entry> entries_;
};

NormalMatrices& normalMatrices() {
  static NormalMatrices matrices;
  return matrices;
}

// b[i] += left[i * width + c] * p[c] for the pixels of one row in column order, N sums at once.
// Kept out of line: inlined, its N row pointers would compete for registers with the caller's.
template <int N>
__attribute__((noinline)) void accumulateValues(std::size_t width, const float* left, const unsigned char* p,
                                                float* b) {
  const float* rows[N];
  float local[N];
  for (int i = 0; i < N; ++i) {
    rows[i] = left + static_cast<std::size_t>(i) * width;
    local[i] = b[i];
  }
  for (std::size_t c = 0; c < width; ++c) {
    const float v = static_cast<float>(p[c]);
    for (int i = 0; i < N; ++i) local[i] += rows[i][c] * v;
  }
  for (int i = 0; i < N; ++i) b[i] = local[i];
}

void accumulateValues(int n, std::size_t width, const float* left, const unsigned char* p, float* b) {
  switch (n) {
    case 1: accumulateValues<1>(width, left, p, b); return;
    case 3: accumulateValues<3>(width, left, p, b); return;
    case 6: accumulateValues<6>(width, left, p, b); return;
    case 10: accumulateValues<10>(width, left, p, b); return;
    case 15: accumulateValues<15>(width, left, p, b); return;
    case 21: accumulateValues<21>(width, left, p, b); return;
    default:
      for (std::size_t c = 0; c < width; ++c) {
        const float v = static_cast<float>(p[c]);
        for (int i = 0; i < n; ++i) b[i] += left[static_cast<std::size_t>(i) * width + c] * v;
      }
  }
}

constexpr int vectorsFor(int n) { return (n + 1 + kLanes - 1) / kLanes; }

// The sums of one image row, pixel by pixel in column order (the order of a plain loop), for a
// fixed number of terms so that the sums can stay in registers through the row.
template <int N>
void accumulateRow(std::size_t width, const float* left, const float* right, Lanes* acc) {
  constexpr int kVectors = vectorsFor(N);
  Lanes local[N * kVectors];
  for (int k = 0; k < N * kVectors; ++k) local[k] = acc[k];
  for (std::size_t c = 0; c < width; ++c) {
    accumulatePixel(N, kVectors, left + c, width, right + c * kVectors * kLanes, local);
  }
  for (int k = 0; k < N * kVectors; ++k) acc[k] = local[k];
}

}  // namespace

// Builds and solves the normal equations (apply == false) or writes the surface (apply == true).
// Both passes work a row at a time: the terms of every pixel of the row first (each by the same
// repeated multiplications as a pixel-by-pixel loop), then the sums or the surface.
int ulq_2dft1(bool apply, int mode, int order, float* work, int* pivots, const float* solution,
              const ULQIMAGE* source, ULQIMAGE* destination) {
  const int n = ulq_poly_terms(order);
  const int32_t width = source->width;
  const int32_t height = source->height;
  const std::size_t w = static_cast<std::size_t>(width);
  const unsigned char* s = source->pixels.get();
  // Column powers x^a (by repeated multiplication) do not change from row to row; stored by
  // power, then column.
  std::vector<float> xpow(w * (order + 1));
  {
    float x = -static_cast<float>(width - 1) * 0.5f;
    for (int32_t c = 0; c < width; ++c, x += 1.0f) {
      float v = 1.0f;
      for (int a = 0; a <= order; ++a) {
        xpow[static_cast<std::size_t>(a) * w + c] = v;
        v = clampPower(v * x);
      }
    }
  }
  // Terms of the current row, by term, then column. A term of x alone (j = 0) is the same in
  // every row: it is read from xpow and not copied.
  std::vector<float> terms(w * n);
  std::vector<const float*> term(static_cast<std::size_t>(n));
  std::vector<bool> x_only(static_cast<std::size_t>(n));
  std::vector<bool> y_only(static_cast<std::size_t>(n));
  {
    int t = 0;
    for (int deg = 0; deg <= order; ++deg) {
      for (int j = 0; j <= deg; ++j, ++t) {
        x_only[t] = j == 0;
        y_only[t] = j == deg && j > 0;
        term[t] = j == 0 ? &xpow[static_cast<std::size_t>(deg) * w] : &terms[static_cast<std::size_t>(t) * w];
      }
    }
  }
  const auto rowTerms = [&](float y) {
    int t = 0;
    for (int deg = 0; deg <= order; ++deg) {
      for (int j = 0; j <= deg; ++j, ++t) {
        if (j == 0) continue;
        const float* xp = &xpow[static_cast<std::size_t>(deg - j) * w];
        float* out = &terms[static_cast<std::size_t>(t) * w];
        if (j == deg) {  // x^0 is 1 in every column: one value along the row
          float v = clampPower(1.0f * y);
          for (int k = 1; k < j; ++k) v = clampPower(v * y);
          std::fill(out, out + w, v);
          continue;
        }
        for (std::size_t c = 0; c < w; ++c) out[c] = clampPower(xp[c] * y);
        for (int k = 1; k < j; ++k) {
          for (std::size_t c = 0; c < w; ++c) out[c] = clampPower(out[c] * y);
        }
      }
    }
  };
  unsigned char* d = destination->pixels.get();
  float y = -static_cast<float>(height - 1) * 0.5f;

  if (apply) {
    std::vector<float> f(w);
    for (int32_t r = 0; r < height; ++r, y += 1.0f) {
      rowTerms(y);
      surfaceRow(n, w, term.data(), solution, f.data());
      const unsigned char* p = s + static_cast<std::size_t>(r) * w;
      unsigned char* out = d + static_cast<std::size_t>(r) * w;
      if (mode == 2) {
        for (std::size_t c = 0; c < w; ++c) f[c] = static_cast<float>(p[c]) - f[c] + 128.5f;
      } else if (mode == 3) {
        for (std::size_t c = 0; c < w; ++c) f[c] = 2.0f * static_cast<float>(p[c]) - f[c] + 0.5f;
      }
      ulq_to_bytes(f.data(), w, out);
    }
    return 0;
  }

  const float count = static_cast<float>(width) * static_cast<float>(height);
  std::vector<float> left(w * n);  // t_i / N by term, then column
  // The x-only entries never change; a term of y alone is one value along a row (x^0 is 1 in
  // every column), so it is divided once per row.
  for (int t = 0; t < n; ++t) {
    if (!x_only[t]) continue;
    for (std::size_t c = 0; c < w; ++c) left[static_cast<std::size_t>(t) * w + c] = term[t][c] / count;
  }
  const auto rowLeft = [&]() {
    for (int t = 0; t < n; ++t) {
      if (x_only[t]) continue;
      const float* tt = term[t];
      float* lt = &left[static_cast<std::size_t>(t) * w];
      if (y_only[t]) {
        std::fill(lt, lt + w, tt[0] / count);
      } else {
        for (std::size_t c = 0; c < w; ++c) lt[c] = tt[c] / count;
      }
    }
  };
  float* b = work + static_cast<std::size_t>(n) * n;
  const std::shared_ptr<const std::vector<float>> known = normalMatrices().find(width, height, order);
  if (known != nullptr) {
    std::fill(b, b + n, 0.0f);
    for (int32_t r = 0; r < height; ++r, y += 1.0f) {
      rowTerms(y);
      rowLeft();
      accumulateValues(n, w, left.data(), s + static_cast<std::size_t>(r) * w, b);
    }
    std::copy(known->begin(), known->end(), work);
    return ulq_2dftg(work, b, n, pivots);
  }

  const int vectors = vectorsFor(n);
  const Lanes zero = {0.0f, 0.0f, 0.0f, 0.0f};
  std::vector<Lanes> acc(static_cast<std::size_t>(n) * vectors, zero);
  const std::size_t stride = static_cast<std::size_t>(vectors) * kLanes;
  std::vector<float> right(w * stride, 0.0f);  // by column: terms, value, zeros
  for (int t = 0; t < n; ++t) {
    if (!x_only[t]) continue;
    for (std::size_t c = 0; c < w; ++c) right[c * stride + t] = term[t][c];
  }
  for (int32_t r = 0; r < height; ++r, y += 1.0f) {
    rowTerms(y);
    rowLeft();
    const unsigned char* p = s + static_cast<std::size_t>(r) * w;
    for (int t = 0; t < n; ++t) {
      if (x_only[t]) continue;
      const float* tt = term[t];
      for (std::size_t c = 0; c < w; ++c) right[c * stride + t] = tt[c];
    }
    for (std::size_t c = 0; c < w; ++c) right[c * stride + n] = p[c];
    switch (n) {
      case 1: accumulateRow<1>(w, left.data(), right.data(), acc.data()); break;
      case 3: accumulateRow<3>(w, left.data(), right.data(), acc.data()); break;
      case 6: accumulateRow<6>(w, left.data(), right.data(), acc.data()); break;
      case 10: accumulateRow<10>(w, left.data(), right.data(), acc.data()); break;
      case 15: accumulateRow<15>(w, left.data(), right.data(), acc.data()); break;
      case 21: accumulateRow<21>(w, left.data(), right.data(), acc.data()); break;
      default:
        for (std::size_t c = 0; c < w; ++c) {
          accumulatePixel(n, vectors, &left[c], w, &right[c * stride], acc.data());
        }
    }
  }
  for (int i = 0; i < n; ++i) {
    const Lanes* row = &acc[static_cast<std::size_t>(i) * vectors];
    for (int j = 0; j < n; ++j) work[static_cast<std::size_t>(i) * n + j] = row[j / kLanes][j % kLanes];
    b[i] = row[n / kLanes][n % kLanes];
  }
  normalMatrices().keep(width, height, order, std::vector<float>(work, work + static_cast<std::size_t>(n) * n));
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
  // The grey values go a block of pixels at a time so that the products, sums and the
  // division vectorise.
  constexpr int32_t kBlock = 256;
  float grey[kBlock];
  const bool avx2 = cpuHasAvx2();
  for (int32_t start = 0; start < n; start += kBlock) {
    const int32_t size = n - start < kBlock ? n - start : kBlock;
    const unsigned char* triple = c + 3 * static_cast<std::size_t>(start);
    if (avx2) {
      greyBlockAvx2(triple, size, w0, w1, w2, grey);
    } else {
      greyBlock(triple, size, w0, w1, w2, grey);
    }
    unsigned char* block = o + start;
    ulq_to_bytes(grey, static_cast<std::size_t>(size), block);
    if (invert < 0) {
      for (int32_t i = 0; i < size; ++i) block[i] = static_cast<unsigned char>(255 - block[i]);
    }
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
  // v >= t holds from the first byte value that reaches t on (the bytes grow with their value),
  // so a comparison of bytes replaces the table of v >= t.
  int first = 0;
  while (first < 256 && !(static_cast<float>(first) >= t)) ++first;
  if (first == 256) {
    std::memset(o, 0, static_cast<std::size_t>(n));
  } else {
    const unsigned char low = static_cast<unsigned char>(first);
    for (int32_t i = 0; i < n; ++i) o[i] = o[i] >= low ? 255 : 0;
  }
  std::vector<int32_t> queue(static_cast<std::size_t>(n));
  ulq_remove_clutter(min_size, max_size, queue, out);
  return 0;
}

}  // namespace drl::vision
