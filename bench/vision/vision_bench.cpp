// Per-stage and end-to-end cost of the vision recognizer on camera-sized synthetic scenes.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/console.h"
#include "bench/vision/frame.h"

namespace {

namespace dv = drl::vision;
namespace sil = drl::vision::silhouettes;

using drl::vision::bench::Frame;
constexpr float kMinFraction = Frame::kMinFraction;

// kIsRate divides a counter by the measured seconds and kInvert turns the result over, so the
// factor 1e-3 gives milliseconds per iteration. For 200 iterations in 0.5 s: 200 * 1e-3 / 0.5 =
// 0.4, inverted 2.5 ms.
void perFrame(benchmark::State& state, int objects) {
  state.counters["ms_per_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // With no objects the rate would be 0 and its inverse meaningless, so the per-object figure is
  // left out.
  if (objects > 0) {
    state.counters["ms_per_object"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * objects * 1e-3,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
  state.counters["objects"] = objects;
}

void BM_RankFilter3x3(benchmark::State& state) {
  Frame f(5);
  f.segment(0);
  dv::UlqImagePtr grey = dv::allocate_ulq(sil::kSceneWidth, sil::kSceneHeight, 1);
  // Takes the first byte of each three-byte colour pixel as the one-channel input.
  for (int i = 0; i < grey->pixel_count; ++i) grey->pixels[i] = f.colour->pixels[3 * i];
  for (auto _ : state) {
    dv::ulq_median_filter(grey.get(), f.work.get(), 3, 3);
    benchmark::DoNotOptimize(f.work->pixels.get());
  }
  perFrame(state, 0);
}
BENCHMARK(BM_RankFilter3x3)->Unit(benchmark::kMillisecond);

void BM_BackgroundFit(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  Frame f(5);
  dv::UlqImagePtr grey = dv::allocate_ulq(sil::kSceneWidth, sil::kSceneHeight, 1);
  for (int i = 0; i < grey->pixel_count; ++i) grey->pixels[i] = f.colour->pixels[3 * i];
  const int n = dv::ulq_poly_terms(order);
  // The scratch space grows with the number of terms n: for n = 6 it is 36 + 12 = 48 floats and 18
  // pivots. It is allocated before the loop, so the timing covers the fit alone.
  std::vector<float> work(static_cast<std::size_t>(n * n + 2 * n));
  std::vector<int> pivots(static_cast<std::size_t>(3 * n));
  float coefficients[20][20];
  for (auto _ : state) {
    benchmark::DoNotOptimize(dv::ulq_polynomial_fit(1, order, work.data(), pivots.data(), coefficients,
                                                    grey.get(), f.work.get()));
  }
  perFrame(state, 0);
}
BENCHMARK(BM_BackgroundFit)->Arg(0)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

// Whole segmentation: grey, rank filter, stretch, fit, threshold, clutter removal.
void BM_Segment(benchmark::State& state) {
  Frame f(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(f.segment(static_cast<int>(state.range(1))));
  perFrame(state, static_cast<int>(state.range(0)));
}
// Four object counts crossed with three arguments for segment give 12 runs.
BENCHMARK(BM_Segment)->ArgsProduct({{0, 1, 5, 20}, {0, 2, 5}})->Unit(benchmark::kMillisecond);

void BM_Extract(benchmark::State& state) {
  Frame f(static_cast<int>(state.range(0)));
  f.segment(2);
  dv::UlqImagePtr segmented = dv::allocate_ulq(sil::kSceneWidth, sil::kSceneHeight, 1);
  dv::drl_copy_ulq(f.binary.get(), segmented.get());
  int found = 0;
  for (auto _ : state) {
    // Puts the saved segmentation back, so that an iteration does not depend on what the previous
    // one left in f.binary. The copy is inside the timed loop and counts towards the result.
    dv::drl_copy_ulq(segmented.get(), f.binary.get());
    found = f.objects(360, false, false);
  }
  // Divides by the number of objects found in the last iteration, not by the number painted.
  perFrame(state, found);
}
BENCHMARK(BM_Extract)->Arg(0)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_ExtractMeasure(benchmark::State& state) {
  Frame f(static_cast<int>(state.range(0)));
  f.segment(2);
  dv::UlqImagePtr segmented = dv::allocate_ulq(sil::kSceneWidth, sil::kSceneHeight, 1);
  dv::drl_copy_ulq(f.binary.get(), segmented.get());
  int found = 0;
  for (auto _ : state) {
    dv::drl_copy_ulq(segmented.get(), f.binary.get());
    // At 360 the one difference from BM_Extract is the first flag, so subtracting the two times
    // gives the cost of what that flag turns on.
    found = f.objects(static_cast<int>(state.range(1)), true, false);
  }
  perFrame(state, found);
}
BENCHMARK(BM_ExtractMeasure)->ArgsProduct({{1, 5, 20}, {36, 360}})->Unit(benchmark::kMillisecond);

// Extracts and measures one object once, outside the loop, so that the timing covers recognition
// alone. n_radial must not exceed dv::kMaxRadialSamples, the size of the radial array.
void BM_Recognize(benchmark::State& state) {
  const int n_radial = static_cast<int>(state.range(0));
  Frame f(1);
  f.segment(2);
  float features[dv::kFeatureCount];
  float radial[dv::kMaxRadialSamples];
  int32_t a, x0, y0, x1, y1;
  float cx, cy;
  // Fills in the area, box and centre values that the measuring call below takes as input, so the
  // two calls cannot be swapped.
  dv::ulq_extract_object(kMinFraction, f.queue, f.binary.get(), f.object.get(), &a, &x0, &y0, &x1, &y1, &cx, &cy);
  dv::drl_measure_features(f.object.get(), f.contour.get(), a, x0, y0, x1, y1, cx, cy, features, n_radial, radial);
  for (auto _ : state) dv::drl_recognize_from_memory(features, radial, n_radial);
  perFrame(state, 1);
}
BENCHMARK(BM_Recognize)->Arg(36)->Arg(360)->Unit(benchmark::kMillisecond);

// What Vision.extractCognits does natively per frame: segment, then extract, measure and score
// every object.
void BM_EndToEnd(benchmark::State& state) {
  Frame f(static_cast<int>(state.range(0)));
  int found = 0;
  for (auto _ : state) {
    // Segments anew in each iteration, so no saved copy of f.binary has to be restored as in
    // BM_Extract.
    f.segment(static_cast<int>(state.range(1)));
    found = f.objects(static_cast<int>(state.range(2)), true, true);
  }
  perFrame(state, found);
}
BENCHMARK(BM_EndToEnd)->ArgsProduct({{0, 1, 5, 20}, {0, 2, 5}, {36, 360}})->Unit(benchmark::kMillisecond);

}  // namespace

DRL_BENCHMARK_MAIN()
