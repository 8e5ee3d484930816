// One 352 x 288 BA81 frame to RGB: our conversion, OpenCV's cvtColor (bilinear, its BGGR code)
// and libv4lconvert, in one run, each reported as ms per frame with its ratio to ours. Before
// timing, the OpenCV result is compared with ours: interior pixels must lie within 1 (OpenCV
// rounds its means, ours truncate); the border rules differ by design.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/console.h"
#include "camera/BayerToRgb24.h"

#ifdef DRL_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif
#ifdef DRL_BENCH_V4LCONVERT
#include <errno.h>
#include <libv4l-plugin.h>
#include <libv4lconvert.h>
#include <linux/videodev2.h>

#include <cstring>
#endif

namespace {

constexpr int kW = 352;
constexpr int kH = 288;
constexpr size_t kRgb = static_cast<size_t>(kW) * kH * 3;

// A smooth scene with sensor noise, so that no conversion profits from flat data.
const std::vector<uint8_t>& frame() {
  static const std::vector<uint8_t> raw = [] {
    std::vector<uint8_t> f(static_cast<size_t>(kW) * kH);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        int v = 40 + (x * 150) / kW + (y * 50) / kH + noise(rng);
        f[static_cast<size_t>(y) * kW + x] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    }
    return f;
  }();
  return raw;
}

void perFrame(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH);
}

void BM_Drl_BayerToRgb24(benchmark::State& state) {
  const std::vector<uint8_t>& raw = frame();
  std::vector<uint8_t> rgb(kRgb);
  for (auto _ : state) {
    bayerToRgb24(rgb.data(), raw.data(), kW, kH);
    benchmark::DoNotOptimize(rgb.data());
    benchmark::ClobberMemory();
  }
  perFrame(state);
}
BENCHMARK(BM_Drl_BayerToRgb24)->Unit(benchmark::kMicrosecond);

#ifdef DRL_BENCH_OPENCV
// OpenCV names a Bayer layout by the second row's second and third samples: a frame whose row 0
// is B G and row 1 G R is its "BayerRG"; "2RGB" keeps our byte order.
constexpr int kCvCode = cv::COLOR_BayerRG2RGB;

bool crossCheck(std::FILE* out) {
  const std::vector<uint8_t>& raw = frame();
  std::vector<uint8_t> ours(kRgb);
  bayerToRgb24(ours.data(), raw.data(), kW, kH);
  cv::Mat src(kH, kW, CV_8UC1, const_cast<uint8_t*>(raw.data())), dst;
  cv::cvtColor(src, dst, kCvCode);
  int worst = 0;
  long off = 0;
  for (int y = 1; y < kH - 1; ++y) {
    for (int x = 1; x < kW - 1; ++x) {
      for (int c = 0; c < 3; ++c) {
        int a = ours[(static_cast<size_t>(y) * kW + x) * 3 + c];
        int b = dst.at<cv::Vec3b>(y, x)[c];
        int d = a > b ? a - b : b - a;
        if (d > worst) worst = d;
        if (d > 1) ++off;
      }
    }
  }
  std::fprintf(out, "cross-check against OpenCV cvtColor (interior %dx%d): largest difference %d, %ld samples off by more than 1\n",
         kW - 2, kH - 2, worst, off);
  return worst <= 1;
}

void BM_OpenCV_cvtColor(benchmark::State& state) {
  const std::vector<uint8_t>& raw = frame();
  cv::Mat src(kH, kW, CV_8UC1, const_cast<uint8_t*>(raw.data()));
  cv::Mat dst(kH, kW, CV_8UC3);
  for (auto _ : state) {
    cv::cvtColor(src, dst, kCvCode);
    benchmark::DoNotOptimize(dst.data);
    benchmark::ClobberMemory();
  }
  perFrame(state);
}
BENCHMARK(BM_OpenCV_cvtColor)->Unit(benchmark::kMicrosecond);
#endif

#ifdef DRL_BENCH_V4LCONVERT
// libv4lconvert asks its device what it is; this one is a plain capture node and answers
// nothing else, so that no device-specific processing is switched on.
int fakeIoctl(void*, int, unsigned long request, void* arg) {
  if (request == VIDIOC_QUERYCAP) {
    auto* cap = static_cast<v4l2_capability*>(arg);
    memset(cap, 0, sizeof *cap);
    strcpy(reinterpret_cast<char*>(cap->driver), "bench");
    strcpy(reinterpret_cast<char*>(cap->card), "bench");
    cap->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    cap->device_caps = cap->capabilities;
    return 0;
  }
  errno = EINVAL;
  return -1;
}

void BM_libv4lconvert(benchmark::State& state) {
  const std::vector<uint8_t>& raw = frame();
  std::vector<uint8_t> rgb(kRgb);
  static libv4l_dev_ops ops = {};
  ops.ioctl = fakeIoctl;
  v4lconvert_data* data = v4lconvert_create_with_dev_ops(-1, nullptr, &ops);
  if (data == nullptr) {
    state.SkipWithError("v4lconvert_create failed");
    return;
  }
  v4l2_format srcFmt = {};
  srcFmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  srcFmt.fmt.pix.width = kW;
  srcFmt.fmt.pix.height = kH;
  srcFmt.fmt.pix.pixelformat = V4L2_PIX_FMT_SBGGR8;
  srcFmt.fmt.pix.bytesperline = kW;
  srcFmt.fmt.pix.sizeimage = kW * kH;
  srcFmt.fmt.pix.field = V4L2_FIELD_NONE;
  v4l2_format dstFmt = srcFmt;
  dstFmt.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
  dstFmt.fmt.pix.bytesperline = kW * 3;
  dstFmt.fmt.pix.sizeimage = static_cast<uint32_t>(kRgb);
  for (auto _ : state) {
    int n = v4lconvert_convert(data, &srcFmt, &dstFmt, const_cast<uint8_t*>(raw.data()), kW * kH,
                               rgb.data(), static_cast<int>(kRgb));
    if (n < 0) {
      state.SkipWithError(v4lconvert_get_error_message(data));
      break;
    }
    benchmark::DoNotOptimize(rgb.data());
    benchmark::ClobberMemory();
  }
  v4lconvert_destroy(data);
  perFrame(state);
}
BENCHMARK(BM_libv4lconvert)->Unit(benchmark::kMicrosecond);
#endif

// Prints each run's time per frame beside ours, with the ratio peer / ours.
class RatioReporter : public drl::bench::Console {
 public:
  using Console::Console;
  void ReportRuns(const std::vector<Run>& runs) override {
    Console::ReportRuns(runs);
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.error_occurred || (!median && r.run_type != Run::RT_Iteration)) continue;
      double ms = r.GetAdjustedRealTime() / 1000.0;  // microseconds per frame -> ms
      std::string name = r.run_name.function_name;
      if (name.rfind("BM_Drl_", 0) == 0) oursMs_ = ms;
      results_.push_back({name + (median ? " (median)" : ""), ms});
    }
  }
  void Finalize() override {
    Console::Finalize();
    printf("\n%-36s %10s %14s\n", "conversion of one 352x288 frame", "ms", "time vs ours");
    for (const auto& [name, ms] : results_) {
      printf("%-36s %10.4f %13.2fx\n", name.c_str(), ms, oursMs_ > 0 ? ms / oursMs_ : 0.0);
    }
  }

 private:
  double oursMs_ = 0;
  std::vector<std::pair<std::string, double>> results_;
};

}  // namespace

int main(int argc, char** argv) {
  const auto reporter = drl::bench::displayReporter<RatioReporter>(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Beside json or csv on standard output, the notes go to standard error.
  std::FILE* notes = reporter ? stdout : stderr;
  int status = 0;
#ifdef DRL_BENCH_OPENCV
  if (!crossCheck(notes)) status = 1;
#else
  std::fprintf(notes, "OpenCV not built in: no cross-check (bench/camera/run.sh installs it)\n");
#endif
#ifndef DRL_BENCH_V4LCONVERT
  std::fprintf(notes, "libv4lconvert not built in (bench/camera/run.sh installs it)\n");
#endif
  benchmark::RunSpecifiedBenchmarks(reporter.get());
  benchmark::Shutdown();
  return status;
}
