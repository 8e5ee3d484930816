// One sensor read through the C API (drlSensor_getValue: the root object's getPodByHandle, the
// pod's getSensor, the sensor's getValue), beside its floor: the same three Java calls made with
// bare JNI, with method IDs looked up once, each result checked for an exception and the local
// references deleted, as any correct JNI caller does; and a second floor, the same sequence with
// each object result held through a global reference, as every proxy holds its object. The VM is
// started by the library, over the demo's stand-in robot API; the floors work on a root object of
// their own with its own pod handle.
//
// The three are measured interleaved, batch by batch within each iteration (their order rotating),
// so that the load of the (shared) machine weighs on all alike; the medians of the repetitions and
// their range are printed.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <jni.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/console.h"
#include "lumoraLib/include/drlLumoraLib.h"

namespace {

constexpr int kSensor = 1;
constexpr int kBatch = 64;  // calls of each kind between two clock readings

[[noreturn]] void fail(const char* what, int code) {
  std::fprintf(stderr, "%s: %d\n", what, code);
  std::exit(1);
}

void check(int code, const char* what) {
  if (code != 0) fail(what, code);
}

// The demo hub's first pod, through the C API.
int startAndFindPod() {
  check(drlLib_setJvm(DRL_LIBJVM), "drlLib_setJvm");
  check(drlLib_setJvmClassPath(DEMO_CLASSES), "drlLib_setJvmClassPath");
  check(drlLib_initJvm("Sensor bench"), "drlLib_initJvm");
  int connection = 0, bolvi = 0, pod = 0;
  check(drlLumora_createMorvekConnection("testhub", &connection), "create");
  check(drlMorvekConnection_connect(connection), "connect");
  check(drlMorvekConnection_getBolviByIndex(connection, 0, &bolvi), "bolvi");
  check(drlBolvi_getPod(bolvi, 0, &pod), "pod");
  return pod;
}

// The floor's own way to the same Java calls: its own root object, connected to the same hub, and
// the handle that root object gives the first pod.
class BareJni {
 public:
  BareJni() {
    using Enumerate = jint (*)(JavaVM**, jsize, jsize*);
    auto enumerate = reinterpret_cast<Enumerate>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
    JavaVM* vm = nullptr;
    jsize found = 0;
    if (enumerate == nullptr || enumerate(&vm, 1, &found) != JNI_OK || found != 1) fail("no VM", 0);
    if (vm->GetEnv(reinterpret_cast<void**>(&env_), JNI_VERSION_1_8) != JNI_OK) fail("GetEnv", 0);
    jclass lumoraClass = findClass("com/dralo/lumora/Lumora");
    jclass connectionClass = findClass("com/dralo/lumora/MorvekConnection");
    jclass bolviClass = findClass("com/dralo/lumora/Bolvi");
    jclass podClass = findClass("com/dralo/lumora/Pod");
    jclass sensorClass = findClass("com/dralo/lumora/Sensor");
    getPodByHandle_ = method(lumoraClass, "getPodByHandle", "(I)Lcom/dralo/lumora/Pod;");
    getSensor_ = method(podClass, "getSensor", "(I)Lcom/dralo/lumora/Sensor;");
    getValue_ = method(sensorClass, "getValue", "()I");

    jobject root = env_->NewObject(lumoraClass, method(lumoraClass, "<init>", "(Ljava/lang/String;)V"),
                                   env_->NewStringUTF("Sensor bench floor"));
    jobject connection = env_->CallObjectMethod(
        root, method(lumoraClass, "createMorvekConnection", "(Ljava/lang/String;)Lcom/dralo/lumora/MorvekConnection;"),
        env_->NewStringUTF("testhub"));
    env_->CallVoidMethod(connection, method(connectionClass, "connect", "()V"));
    jobject bolvi =
        env_->CallObjectMethod(connection, method(connectionClass, "getBolviByIndex", "(I)Lcom/dralo/lumora/Bolvi;"), 0);
    jobject pod = env_->CallObjectMethod(bolvi, method(bolviClass, "getPod", "(I)Lcom/dralo/lumora/Pod;"), 0);
    pod_ = env_->CallIntMethod(root, method(lumoraClass, "getPodHandle", "(Lcom/dralo/lumora/Pod;)I"), pod);
    if (env_->ExceptionCheck() || pod_ == 0) fail("floor pod", 0);
    root_ = env_->NewGlobalRef(root);
  }

  // The three calls of one read. A floor that fails ends the benchmark (its figures would mean
  // nothing), with the Java exception described on standard error.
  jint read() const {
    jobject pod = checked(env_->CallObjectMethod(root_, getPodByHandle_, pod_));
    jobject sensor = checked(env_->CallObjectMethod(pod, getSensor_, kSensor));
    const jint value = env_->CallIntMethod(sensor, getValue_);
    checked(nullptr);
    env_->DeleteLocalRef(sensor);
    env_->DeleteLocalRef(pod);
    return value;
  }

  // The same calls, each object result held through a global reference that replaces its local
  // one, as a proxy holds it.
  jint readHeldGlobally() const {
    jobject pod = global(checked(env_->CallObjectMethod(root_, getPodByHandle_, pod_)));
    jobject sensor = global(checked(env_->CallObjectMethod(pod, getSensor_, kSensor)));
    const jint value = env_->CallIntMethod(sensor, getValue_);
    checked(nullptr);
    env_->DeleteGlobalRef(sensor);
    env_->DeleteGlobalRef(pod);
    return value;
  }

 private:
  jobject checked(jobject result) const {
    if (env_->ExceptionCheck()) {
      env_->ExceptionDescribe();
      fail("Java exception in a floor's read", 0);
    }
    return result;
  }
  jobject global(jobject local) const {
    jobject held = env_->NewGlobalRef(local);
    env_->DeleteLocalRef(local);
    return held;
  }
  jclass findClass(const char* name) {
    jclass found = env_->FindClass(name);
    if (found == nullptr) fail(name, 0);
    return found;
  }
  jmethodID method(jclass cls, const char* name, const char* signature) {
    jmethodID id = env_->GetMethodID(cls, name, signature);
    if (id == nullptr) fail(name, 0);
    return id;
  }

  JNIEnv* env_ = nullptr;
  jobject root_ = nullptr;
  jint pod_ = 0;
  jmethodID getPodByHandle_ = nullptr;
  jmethodID getSensor_ = nullptr;
  jmethodID getValue_ = nullptr;
};

int gPod = 0;
const BareJni* gBare = nullptr;

void BM_SensorReadCApiBesideBareJni(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration spent[3]{};
  int value = 0;
  // False once a C API read failed (the benchmark then stops with the error).
  auto batch = [&](int kind) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      if (kind == 0) {
        if (drlSensor_getValue(gPod, kSensor, &value) != 0) return false;
      } else {
        value = kind == 1 ? gBare->read() : gBare->readHeldGlobally();
      }
      benchmark::DoNotOptimize(value);
    }
    spent[kind] += Clock::now() - start;
    return true;
  };
  int first = 0;
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) {
      if (!batch((first + k) % 3)) {
        state.SkipWithError("drlSensor_getValue failed");
        return;
      }
    }
    first = (first + 1) % 3;
  }
  const double reads = static_cast<double>(state.iterations()) * kBatch;
  auto perRead = [&](int kind) { return std::chrono::duration<double, std::nano>(spent[kind]).count() / reads; };
  const double capiNs = perRead(0), bareNs = perRead(1), heldNs = perRead(2);
  state.counters["capi_ns"] = capiNs;
  state.counters["bare_jni_ns"] = bareNs;
  state.counters["held_jni_ns"] = heldNs;
  state.counters["ratio"] = bareNs > 0 ? capiNs / bareNs : 0.0;
  state.counters["ratio_held"] = heldNs > 0 ? capiNs / heldNs : 0.0;
}
// min and max beside the library's statistics, so that the range reaches the reporter also when
// only aggregates are reported.
BENCHMARK(BM_SensorReadCApiBesideBareJni)
    ->Repetitions(10)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMicrosecond);

// Prints at the end each figure's median and range over the repetitions, from the aggregates
// (which come whether or not the repetitions are reported too).
class RatioReporter : public drl::bench::Console {
 public:
  using Console::Console;

  void ReportRuns(const std::vector<Run>& runs) override {
    Console::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.error_occurred) continue;
      Figures* figures = run.aggregate_name == "median" ? &median_
                         : run.aggregate_name == "min"  ? &min_
                         : run.aggregate_name == "max"  ? &max_
                                                        : nullptr;
      if (figures == nullptr) continue;
      for (std::size_t i = 0; i < kFigures; ++i) (*figures)[i] = run.counters.at(kNames[i]);
      repetitions_ = run.repetitions;
    }
  }

  // Prints nothing where no repetition gave figures (the library has said why).
  void report() const {
    if (repetitions_ == 0) return;
    std::printf("\nSensor read over %lld repetitions (median, range):\n", static_cast<long long>(repetitions_));
    static const char* const kLabels[kFigures] = {
        "C API drlSensor_getValue:      %.0f ns (%.0f to %.0f)\n",
        "bare JNI, same calls:          %.0f ns (%.0f to %.0f)\n",
        "bare JNI, results held global: %.0f ns (%.0f to %.0f)\n",
        "ratio to bare JNI:             %.2f (%.2f to %.2f)\n",
        "ratio to results held global:  %.2f (%.2f to %.2f)\n"};
    for (std::size_t i = 0; i < kFigures; ++i) {
      std::printf("  ");
      std::printf(kLabels[i], median_[i], min_[i], max_[i]);
    }
    std::printf("  the proxies' global references: %.0f ns per read\n", median_[2] - median_[1]);
  }

 private:
  static constexpr std::size_t kFigures = 5;
  static constexpr const char* kNames[kFigures] = {"capi_ns", "bare_jni_ns", "held_jni_ns", "ratio", "ratio_held"};
  using Figures = std::array<double, kFigures>;

  Figures median_{}, min_{}, max_{};
  std::int64_t repetitions_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const auto reporter = drl::bench::displayReporter<RatioReporter>(argc, argv);
  benchmark::Initialize(&argc, argv);
  gPod = startAndFindPod();
  static const BareJni bare;
  gBare = &bare;
  benchmark::RunSpecifiedBenchmarks(reporter.get());
  if (reporter) reporter->report();
  std::fflush(stdout);
  std::_Exit(0);  // the VM stays up to the end of the process
}
