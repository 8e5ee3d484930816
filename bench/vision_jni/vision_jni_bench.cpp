// Vision.extractCognits called from Java, beside the same pipeline called natively without JNI, on
// 352 x 288 scenes of 0, 1, 5 and 20 objects; prints the ratio (Java / native) per scene.
#include <benchmark/benchmark.h>
#include <jni.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/console.h"
#include "bench/vision/scenes.h"
#include "vision/cognit_pipeline.h"

namespace {

namespace dv = drl::vision;
namespace sil = drl::vision::silhouettes;

constexpr int kOrder = 2;
constexpr int kRadial = 360;

JavaVM* gVm = nullptr;
JNIEnv* gEnv = nullptr;
jclass gBench = nullptr;
jmethodID gFrame = nullptr;

void perFrame(benchmark::State& state, int found) {
  state.counters["ms_per_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 1e-3,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["objects"] = found;
}

// The native floor: the same request and copy of the image, results handed to a sink that keeps
// nothing.
class Discard : public dv::CognitSink {
 public:
  bool take(const dv::CognitObject& o) override {
    benchmark::DoNotOptimize(o.fit_count);
    return true;
  }
};

void BM_Native(benchmark::State& state) {
  const std::vector<unsigned char> rgb = drl::vision::bench::scene(static_cast<int>(state.range(0)));
  dv::CognitRequest r;
  r.width = sil::kSceneWidth;
  r.height = sil::kSceneHeight;
  r.order = kOrder;
  r.k = 0.5f;
  r.min_size = 100;
  r.max_size = 60000;
  r.min_fraction = 0.001f;
  r.n_radial = kRadial;
  r.fit_factor = 1.5f;
  r.max_fits = 3;
  int found = 0;
  for (auto _ : state) {
    dv::UlqImagePtr colour = dv::allocate_ulq(r.width, r.height, 3);
    std::memcpy(colour->pixels.get(), rgb.data(), rgb.size());
    struct Count : Discard {
      int n = 0;
      bool take(const dv::CognitObject& o) override {
        ++n;
        return Discard::take(o);
      }
    } sink;
    dv::extractCognitObjects(r, *colour, sink);
    found = sink.n;
  }
  perFrame(state, found);
}
BENCHMARK(BM_Native)->Arg(0)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_Java(benchmark::State& state) {
  const std::vector<unsigned char> rgb = drl::vision::bench::scene(static_cast<int>(state.range(0)));
  jbyteArray array = gEnv->NewByteArray(static_cast<jsize>(rgb.size()));
  gEnv->SetByteArrayRegion(array, 0, static_cast<jsize>(rgb.size()),
                           reinterpret_cast<const jbyte*>(rgb.data()));
  int found = 0;
  for (auto _ : state) {
    found = gEnv->CallStaticIntMethod(gBench, gFrame, array, sil::kSceneWidth, sil::kSceneHeight,
                                      kOrder, kRadial);
    if (gEnv->ExceptionCheck()) {
      gEnv->ExceptionDescribe();
      gEnv->ExceptionClear();
      state.SkipWithError("extractCognits threw");
      break;
    }
  }
  gEnv->DeleteLocalRef(array);
  perFrame(state, found);
}
BENCHMARK(BM_Java)->Arg(0)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// Keeps the console output and remembers each scene's time per frame: the median aggregate when
// the run has repetitions, else the median of its iteration runs (one without repetitions).
class RatioReporter : public drl::bench::Console {
 public:
  using Console::Console;
  void ReportRuns(const std::vector<Run>& runs) override {
    Console::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.run_name.function_name;
      Times& t = times_[std::atoi(run.run_name.args.c_str())][name];
      if (median) {
        t.median = run.GetAdjustedRealTime();
      } else {
        t.runs.push_back(run.GetAdjustedRealTime());
      }
    }
  }
  void printRatios() const {
    std::printf("\nJNI edge (BM_Java / BM_Native, ms per frame):\n");
    bool any = false;
    for (const auto& [objects, byKind] : times_) {
      const auto java = byKind.find("BM_Java"), native = byKind.find("BM_Native");
      if (java == byKind.end() || native == byKind.end()) continue;
      const double j = java->second.value(), n = native->second.value();
      if (j <= 0 || n <= 0) continue;
      std::printf("  scene of %2d: %.3f / %.3f = %.3f (%+.1f %%)\n", objects, j, n, j / n,
                  (j / n - 1.0) * 100.0);
      any = true;
    }
    if (!any) std::printf("  (no scene ran both BM_Java and BM_Native)\n");
  }

 private:
  struct Times {
    double median = 0;
    std::vector<double> runs;
    double value() const {
      if (median > 0 || runs.empty()) return median;
      std::vector<double> sorted(runs);
      std::sort(sorted.begin(), sorted.end());
      const std::size_t n = sorted.size();
      return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
  };
  std::map<int, std::map<std::string, Times>> times_;  // by the scene's object count
};

// The library scans usbfs when it loads; an empty tree of the program's own keeps it quiet (one
// the user names with USBFS_PATH is left as it is).
char gUsbfs[] = "/tmp/drl-vision-bench-usbfs.XXXXXX";
bool gMadeUsbfs = false;

bool startVm() {
  if (getenv("USBFS_PATH") == nullptr && mkdtemp(gUsbfs) != nullptr) {
    gMadeUsbfs = true;
    setenv("USBFS_PATH", gUsbfs, 1);
  }
  std::string cp = "-Djava.class.path=" DRL_BENCH_CLASS_PATH;
  std::string lp = "-Djava.library.path=" DRL_BENCH_LIBRARY_PATH;
  JavaVMOption options[2] = {{const_cast<char*>(cp.c_str()), nullptr},
                             {const_cast<char*>(lp.c_str()), nullptr}};
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = 2;
  args.options = options;
  if (JNI_CreateJavaVM(&gVm, reinterpret_cast<void**>(&gEnv), &args) != JNI_OK) return false;
  gBench = gEnv->FindClass("drl/bench/VisionBench");
  if (gBench != nullptr) gFrame = gEnv->GetStaticMethodID(gBench, "frame", "([BIIII)I");
  if (gFrame == nullptr) {
    gEnv->ExceptionDescribe();
    return false;
  }
  return true;
}

// Frames through Java until the VM's compiler has done its work: on a pinned core its threads
// would otherwise slow whichever benchmark runs first.
bool warmUp() {
  const std::vector<unsigned char> rgb = drl::vision::bench::scene(5);
  jbyteArray array = gEnv->NewByteArray(static_cast<jsize>(rgb.size()));
  if (array == nullptr) return false;
  gEnv->SetByteArrayRegion(array, 0, static_cast<jsize>(rgb.size()),
                           reinterpret_cast<const jbyte*>(rgb.data()));
  bool ok = true;
  for (int i = 0; i < 500 && ok; ++i) {
    gEnv->CallStaticIntMethod(gBench, gFrame, array, sil::kSceneWidth, sil::kSceneHeight, kOrder, kRadial);
    if (gEnv->ExceptionCheck()) {
      gEnv->ExceptionDescribe();
      gEnv->ExceptionClear();
      ok = false;
    }
  }
  gEnv->DeleteLocalRef(array);
  // Collect the warm-up's garbage now rather than during the native runs, on the same core.
  jclass system = gEnv->FindClass("java/lang/System");
  jmethodID gc = system != nullptr ? gEnv->GetStaticMethodID(system, "gc", "()V") : nullptr;
  if (gc != nullptr) gEnv->CallStaticVoidMethod(system, gc);
  if (system != nullptr) gEnv->DeleteLocalRef(system);
  return ok && !gEnv->ExceptionCheck();
}

}  // namespace

int main(int argc, char** argv) {
  const auto reporter = drl::bench::displayReporter<RatioReporter>(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!startVm()) {
    std::fprintf(stderr, "vision_jni_bench: no Java VM with drl.bench.VisionBench\n");
    return 2;
  }
  if (!warmUp()) {
    std::fprintf(stderr, "vision_jni_bench: extractCognits threw while warming up\n");
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks(reporter.get());
  if (reporter) reporter->printRatios();
  std::fflush(stdout);
  if (gMadeUsbfs) rmdir(gUsbfs);
  // Leave the VM up: destroying it waits for its own threads.
  std::_Exit(0);
}
