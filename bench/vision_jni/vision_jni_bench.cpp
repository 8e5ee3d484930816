// Vision.extractCognits called from Java, beside the same pipeline called natively without JNI, on
// 352 x 288 scenes of 0, 1, 5 and 20 objects; prints the ratio (Java / native) per scene.
#include <benchmark/benchmark.h>
#include <jni.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// The native floor: the same request and copy of the image, results handed to a sink that keeps
// nothing.
class Discard : public dv::CognitSink {
 public:
  bool take(const dv::CognitObject& o) override {
    benchmark::DoNotOptimize(o.fit_count);
    return true;
  }
};

// Size, order and radial count also go to the Java method as arguments; the remaining request
// values are fixed here and are not passed across.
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
    // The image is allocated and copied inside the timed loop, so the native time includes that
    // cost for each frame.
    dv::UlqImagePtr colour = dv::allocate_ulq(r.width, r.height, 3);
    std::memcpy(colour->pixels.get(), rgb.data(), rgb.size());
    // A new sink per iteration starts its count at 0, so found is the count of one frame and not a
    // running sum.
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
  // The Java array is made and filled before the loop, so the timing leaves this copy out.
  jbyteArray array = gEnv->NewByteArray(static_cast<jsize>(rgb.size()));
  gEnv->SetByteArrayRegion(array, 0, static_cast<jsize>(rgb.size()),
                           reinterpret_cast<const jbyte*>(rgb.data()));
  int found = 0;
  for (auto _ : state) {
    found = gEnv->CallStaticIntMethod(gBench, gFrame, array, sil::kSceneWidth, sil::kSceneHeight,
                                      kOrder, kRadial);
    // Few JNI calls are allowed while an exception is pending, so it is printed and cleared before
    // the array is released and later benchmarks call Java again. The run is marked as failed,
    // which keeps it out of the ratios.
    if (gEnv->ExceptionCheck()) {
      gEnv->ExceptionDescribe();
      gEnv->ExceptionClear();
      state.SkipWithError("extractCognits threw");
      break;
    }
  }
  // This thread does not return to Java, which would free local references, so the array is
  // released by hand. Otherwise each call of this function would keep another image alive.
  gEnv->DeleteLocalRef(array);
  perFrame(state, found);
}
BENCHMARK(BM_Java)->Arg(0)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// Keeps the console output and remembers each run's time per frame.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Failed runs and aggregates such as means are passed over; with repetitions, the last one
      // overwrites those before it.
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      const auto slash = name.find('/');
      if (slash == std::string::npos) continue;
      // Splits the name at the first slash: BM_Java/5 is stored as times_["5"]["BM_Java"]. The
      // time is per iteration in the benchmark's own unit, milliseconds for both kinds.
      times_[name.substr(slash + 1)][name.substr(0, slash)] = run.GetAdjustedRealTime();
    }
  }
  // With 2.1 ms for Java and 2.0 ms native it prints a ratio of 1.050 and +5.0 %. The keys are
  // strings, so 20 comes before 5.
  void printRatios() const {
    std::printf("\nJNI edge (BM_Java / BM_Native, ms per frame):\n");
    for (const auto& [objects, byKind] : times_) {
      const auto java = byKind.find("BM_Java"), native = byKind.find("BM_Native");
      // A filter or a failed run can leave one side without a time; such a scene is skipped, as is
      // a native time that cannot be a divisor.
      if (java == byKind.end() || native == byKind.end() || native->second <= 0) continue;
      std::printf("  %2s objects: %.3f / %.3f = %.3f (%+.1f %%)\n", objects.c_str(), java->second,
                  native->second, java->second / native->second,
                  (java->second / native->second - 1.0) * 100.0);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
};

bool startVm() {
  // The library scans usbfs when it loads; an empty tree keeps it quiet.
  static char usbfs[] = "/tmp/drl-vision-bench-usbfs.XXXXXX";
  // Must happen before the VM exists, so that the library sees the variable when it loads. A value
  // already in the environment is kept. mkdtemp writes the final name into the array, which is why
  // it is not a constant.
  if (getenv("USBFS_PATH") == nullptr && mkdtemp(usbfs) != nullptr) setenv("USBFS_PATH", usbfs, 1);
  std::string cp = "-Djava.class.path=" DRL_BENCH_CLASS_PATH;
  std::string lp = "-Djava.library.path=" DRL_BENCH_LIBRARY_PATH;
  // The options point into cp and lp, so both strings must live until JNI_CreateJavaVM has
  // returned.
  JavaVMOption options[2] = {{const_cast<char*>(cp.c_str()), nullptr},
                             {const_cast<char*>(lp.c_str()), nullptr}};
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = 2;
  args.options = options;
  if (JNI_CreateJavaVM(&gVm, reinterpret_cast<void**>(&gEnv), &args) != JNI_OK) return false;
  gBench = gEnv->FindClass("drl/bench/VisionBench");
  // The signature stands for a byte array and four ints, returning an int, and must agree with the
  // argument order in BM_Java. If the class is not found gFrame stays null, so the one check below
  // covers both lookups.
  if (gBench != nullptr) gFrame = gEnv->GetStaticMethodID(gBench, "frame", "([BIIII)I");
  if (gFrame == nullptr) {
    gEnv->ExceptionDescribe();
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!startVm()) {
    std::fprintf(stderr, "vision_jni_bench: no Java VM with drl.bench.VisionBench\n");
    return 2;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  // _Exit does not flush stdio buffers, so the ratios could be lost without this.
  std::fflush(stdout);
  rmdir(getenv("USBFS_PATH"));
  // Leave the VM up: destroying it waits for its own threads.
  std::_Exit(0);
}
