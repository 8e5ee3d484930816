// The equivalent stages in OpenCV, as a speed reference for the same scenes (not an oracle: the
// filters and the connectivity rules differ in detail), and the native pipeline timed against it
// frame by frame in one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/console.h"
#include "bench/side_by_side.h"
#include "bench/vision/frame.h"

namespace {

namespace sil = drl::vision::silhouettes;

cv::Mat greyScene(int objects) {
  const std::vector<unsigned char> rgb = drl::vision::bench::scene(objects);
  cv::Mat colour(sil::kSceneHeight, sil::kSceneWidth, CV_8UC3, const_cast<unsigned char*>(rgb.data()));
  cv::Mat grey;
  cv::cvtColor(colour, grey, cv::COLOR_RGB2GRAY);
  return grey;
}

void perFrame(benchmark::State& state) {
  state.counters["ms_per_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CvMedian3x3(benchmark::State& state) {
  cv::Mat grey = greyScene(5), out;
  for (auto _ : state) cv::medianBlur(grey, out, 3);
  perFrame(state);
}
BENCHMARK(BM_CvMedian3x3)->Unit(benchmark::kMillisecond);

// Median, Otsu threshold, connected components with statistics, outer contours and their
// moments: the counterpart of segmentation plus extraction and the shape measures.
struct CvPipeline {
  cv::Mat grey, smooth, binary, labels, stats, centroids;
  std::vector<std::vector<cv::Point>> contours;
  explicit CvPipeline(int objects) : grey(greyScene(objects)) {}
  void run() {
    cv::medianBlur(grey, smooth, 3);
    cv::threshold(smooth, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const int n = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8);
    cv::findContours(binary, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    double hu[7];
    for (const auto& c : contours) cv::HuMoments(cv::moments(c), hu);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(hu[0]);
  }
};

void BM_CvPipeline(benchmark::State& state) {
  CvPipeline reference(static_cast<int>(state.range(0)));
  for (auto _ : state) reference.run();
  perFrame(state);
  state.counters["objects"] = static_cast<double>(reference.contours.size());
}
BENCHMARK(BM_CvPipeline)->Arg(0)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// The native pipeline (segmentation of the given order, then extraction, measurement at the
// given number of radial samples and scoring of every object) and the OpenCV one on the same
// scene, one frame of each per iteration, so that both see the same load of the machine.
// native_ms and opencv_ms are the means per frame, ratio is their quotient.
void BM_NativeVsOpenCV(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  drl::vision::bench::Frame native(objects);
  CvPipeline reference(objects);
  using Clock = std::chrono::steady_clock;
  Clock::duration native_time{}, cv_time{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    native.segment(static_cast<int>(state.range(1)));
    native.objects(static_cast<int>(state.range(2)), true, true);
    const Clock::time_point t1 = Clock::now();
    reference.run();
    const Clock::time_point t2 = Clock::now();
    native_time += t1 - t0;
    cv_time += t2 - t1;
  }
  drl::bench::sideBySideMs(state, "native", native_time, "opencv", cv_time);
}
BENCHMARK(BM_NativeVsOpenCV)->Args({5, 2, 360})->Args({20, 2, 360})->Args({5, 2, 36})->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

DRL_BENCHMARK_MAIN()
