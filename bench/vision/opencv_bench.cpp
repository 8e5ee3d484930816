// The equivalent stages in OpenCV, as a speed reference for the same scenes (not an oracle: the
// filters and the connectivity rules differ in detail).
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/vision/scenes.h"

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
void BM_CvPipeline(benchmark::State& state) {
  cv::Mat grey = greyScene(static_cast<int>(state.range(0)));
  cv::Mat smooth, binary, labels, stats, centroids;
  std::vector<std::vector<cv::Point>> contours;
  for (auto _ : state) {
    cv::medianBlur(grey, smooth, 3);
    cv::threshold(smooth, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const int n = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8);
    cv::findContours(binary, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    double hu[7];
    for (const auto& c : contours) cv::HuMoments(cv::moments(c), hu);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(hu[0]);
  }
  perFrame(state);
  state.counters["objects"] = static_cast<double>(contours.size());
}
BENCHMARK(BM_CvPipeline)->Arg(0)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
