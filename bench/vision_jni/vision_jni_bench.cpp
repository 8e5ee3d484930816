// Vision.extractCognits called from Java, beside the same pipeline called natively without JNI, on
// 352 x 288 scenes of 0, 1, 5 and 20 objects, each alone and both interleaved in one run; prints
// the interleaved ratio (Java / native) per scene.
#include <benchmark/benchmark.h>
#include <jni.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/console.h"
#include "bench/side_by_side.h"
#include "bench/vision/scenes.h"
#include "vision/cognit_pipeline.h"

namespace {

namespace dv = drl::vision;
namespace sil = drl::vision::silhouettes;

// Both sides use these two values, the native one in its request and the Java one as call
// arguments. A change here therefore keeps the comparison even.
constexpr int kOrder = 2;
constexpr int kRadial = 360;

// Set by startVm before the benchmarks run. A JNIEnv belongs to the thread it was made for, which
// is the main thread here, so these benchmarks must not be given several threads.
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

// One frame of a scene through the native floor: the same request and copy of the image as the
// Java path, results handed to a sink that keeps nothing but their count.
class NativeFrame {
 public:
  explicit NativeFrame(int objects) : rgb_(drl::vision::bench::scene(objects)) {
    r_.width = sil::kSceneWidth;
    r_.height = sil::kSceneHeight;
    r_.order = kOrder;
    r_.k = 0.5f;
    r_.min_size = 100;
    r_.max_size = 60000;
    r_.min_fraction = 0.001f;
    r_.n_radial = kRadial;
    r_.fit_factor = 1.5f;
    r_.max_fits = 3;
  }
  // The number of objects found.
  int run() const {
    dv::UlqImagePtr colour = dv::allocate_ulq(r_.width, r_.height, 3);
    std::memcpy(colour->pixels.get(), rgb_.data(), rgb_.size());
    struct Count : dv::CognitSink {
      int n = 0;
      bool take(const dv::CognitObject& o) override {
        benchmark::DoNotOptimize(o.fit_count);
        ++n;
        return true;
      }
    } sink;
    dv::extractCognitObjects(r_, *colour, sink);
    return sink.n;
  }

 private:
  std::vector<unsigned char> rgb_;
  dv::CognitRequest r_;
};

// One frame of a scene through Java, drl.bench.VisionBench.frame, on an array made once.
class JavaFrame {
 public:
  explicit JavaFrame(int objects) {
    const std::vector<unsigned char> rgb = drl::vision::bench::scene(objects);
    array_ = gEnv->NewByteArray(static_cast<jsize>(rgb.size()));
    if (array_ != nullptr) {
      gEnv->SetByteArrayRegion(array_, 0, static_cast<jsize>(rgb.size()), reinterpret_cast<const jbyte*>(rgb.data()));
    }
  }
  ~JavaFrame() {
    if (array_ != nullptr) gEnv->DeleteLocalRef(array_);
  }
  JavaFrame(const JavaFrame&) = delete;
  JavaFrame& operator=(const JavaFrame&) = delete;

  // The number of objects found, or -1 where the frame threw (described on standard error).
  int run() const {
    if (array_ == nullptr) return -1;
    const int found =
        gEnv->CallStaticIntMethod(gBench, gFrame, array_, sil::kSceneWidth, sil::kSceneHeight, kOrder, kRadial);
    if (gEnv->ExceptionCheck()) {
      gEnv->ExceptionDescribe();
      gEnv->ExceptionClear();
      return -1;
    }
    return found;
  }

 private:
  jbyteArray array_ = nullptr;
};

void BM_Native(benchmark::State& state) {
  const NativeFrame frame(static_cast<int>(state.range(0)));
  int found = 0;
  for (auto _ : state) found = frame.run();
  perFrame(state, found);
}
BENCHMARK(BM_Native)->Arg(0)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_Java(benchmark::State& state) {
  const JavaFrame frame(static_cast<int>(state.range(0)));
  int found = 0;
  for (auto _ : state) {
    found = frame.run();
    if (found < 0) {
      state.SkipWithError("extractCognits threw");
      break;
    }
  }
  perFrame(state, found);
}
BENCHMARK(BM_Java)->Arg(0)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// Both in one run: each iteration runs one frame through Java and one natively, each timed on its
// own and their order alternating, so that the machine's load, the caches and the VM's garbage
// collections fall on both alike (BM_Native and BM_Java of a scene run seconds apart). java_ms and
// native_ms are the means per frame, ratio = java_ms / native_ms.
void BM_JavaBesideNative(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const NativeFrame native(static_cast<int>(state.range(0)));
  const JavaFrame java(static_cast<int>(state.range(0)));
  Clock::duration javaTime{}, nativeTime{};
  int found[2] = {0, 0};  // by Java, natively
  bool javaFirst = true;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const bool inJava = (k == 0) == javaFirst;
      const Clock::time_point start = Clock::now();
      found[inJava ? 0 : 1] = inJava ? java.run() : native.run();
      (inJava ? javaTime : nativeTime) += Clock::now() - start;
    }
    if (found[0] != found[1]) {
      state.SkipWithError(found[0] < 0 ? "extractCognits threw" : "Java and native found different objects");
      return;
    }
    javaFirst = !javaFirst;
  }
  drl::bench::sideBySideMs(state, "java", javaTime, "native", nativeTime);
  state.counters["objects"] = found[1];
}
BENCHMARK(BM_JavaBesideNative)->Arg(0)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// Keeps the console output and remembers each scene's figures of BM_JavaBesideNative: the median
// aggregate's when the run has repetitions, else those of its one iteration run.
class EdgeReporter : public drl::bench::Console {
 public:
  using Console::Console;
  void ReportRuns(const std::vector<Run>& runs) override {
    Console::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_name.function_name != "BM_JavaBesideNative") continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!median && run.run_type != Run::RT_Iteration) continue;
      Edge& e = edges_[std::atoi(run.run_name.args.c_str())];
      if (e.median && !median) continue;
      e = {run.counters.at("java_ms"), run.counters.at("native_ms"), run.counters.at("ratio"), median};
    }
  }
  void printTable() const {
    std::printf("\nJNI edge (BM_JavaBesideNative: Java / native, frames interleaved, ms per frame):\n");
    for (const auto& [objects, e] : edges_) {
      std::printf("  scene of %2d: %.3f / %.3f, ratio %.3f (%+.1f %%)\n", objects, e.java, e.native, e.ratio,
                  (e.ratio - 1.0) * 100.0);
    }
    if (edges_.empty()) std::printf("  (BM_JavaBesideNative did not run)\n");
  }

 private:
  struct Edge {
    double java = 0, native = 0, ratio = 0;
    bool median = false;
  };
  std::map<int, Edge> edges_;  // by the scene's object count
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
  bool ok = true;
  {
    const JavaFrame frame(5);
    for (int i = 0; i < 500 && ok; ++i) ok = frame.run() >= 0;
  }
  // Collect the warm-up's garbage now rather than during the native runs, on the same core.
  jclass system = gEnv->FindClass("java/lang/System");
  jmethodID gc = system != nullptr ? gEnv->GetStaticMethodID(system, "gc", "()V") : nullptr;
  if (gc != nullptr) gEnv->CallStaticVoidMethod(system, gc);
  if (system != nullptr) gEnv->DeleteLocalRef(system);
  return ok && !gEnv->ExceptionCheck();
}

}  // namespace

int main(int argc, char** argv) {
  const auto reporter = drl::bench::displayReporter<EdgeReporter>(argc, argv);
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
  if (reporter) reporter->printTable();
  std::fflush(stdout);
  if (gMadeUsbfs) rmdir(gUsbfs);
  // Leave the VM up: destroying it waits for its own threads.
  std::_Exit(0);
}
