// One sensor read through the C API (drlSensor_getValue: root lookup of the pod, the pod's sensor
// lookup, the sensor's value, each a Java call with its method looked up again), beside its floor,
// a bare JNI call of the same Java method on a sensor object held by the benchmark. The VM is
// started by the library, over the demo's stand-in robot API.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "lumoraLib/include/drlLumoraLib.h"

namespace {

int gPod = 0;
JNIEnv* gEnv = nullptr;
jobject gSensor = nullptr;
jmethodID gGetValue = nullptr;

void fail(const char* what, int code) {
  std::fprintf(stderr, "%s: %d\n", what, code);
  std::exit(1);
}

// The demo hub's first pod, through the C API.
void startAndFindPod() {
  int code;
  if ((code = drlLib_setJvm(DRL_LIBJVM)) != 0) fail("drlLib_setJvm", code);
  if ((code = drlLib_setJvmClassPath(DEMO_CLASSES)) != 0) fail("drlLib_setJvmClassPath", code);
  if ((code = drlLib_initJvm("Sensor bench")) != 0) fail("drlLib_initJvm", code);
  int connection = 0, bolvi = 0;
  if ((code = drlLumora_createMorvekConnection("testhub", &connection)) != 0) fail("create", code);
  if ((code = drlMorvekConnection_connect(connection)) != 0) fail("connect", code);
  if ((code = drlMorvekConnection_getBolviByIndex(connection, 0, &bolvi)) != 0) fail("bolvi", code);
  if ((code = drlBolvi_getPod(bolvi, 0, &gPod)) != 0) fail("pod", code);
}

// A sensor object of the same kind for the floor, made through JNI alone (JNI reaches the demo
// classes' package-private constructor).
void makeFloorSensor() {
  using Enumerate = jint (*)(JavaVM**, jsize, jsize*);
  auto enumerate = reinterpret_cast<Enumerate>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
  JavaVM* vm = nullptr;
  jsize found = 0;
  if (enumerate == nullptr || enumerate(&vm, 1, &found) != JNI_OK || found != 1) fail("no VM", 0);
  if (vm->GetEnv(reinterpret_cast<void**>(&gEnv), JNI_VERSION_1_8) != JNI_OK) fail("GetEnv", 0);
  JNIEnv* env = gEnv;
  jclass connectionClass = env->FindClass("com/dralo/lumora/MorvekConnection");
  jobject connection = env->NewObject(connectionClass, env->GetMethodID(connectionClass, "<init>", "(Ljava/lang/String;)V"),
                                      env->NewStringUTF("testhub"));
  env->CallVoidMethod(connection, env->GetMethodID(connectionClass, "connect", "()V"));
  jobject bolvi = env->CallObjectMethod(
      connection, env->GetMethodID(connectionClass, "getBolviByIndex", "(I)Lcom/dralo/lumora/Bolvi;"), 0);
  jclass bolviClass = env->FindClass("com/dralo/lumora/Bolvi");
  jobject pod = env->CallObjectMethod(bolvi, env->GetMethodID(bolviClass, "getPod", "(I)Lcom/dralo/lumora/Pod;"), 0);
  jclass podClass = env->FindClass("com/dralo/lumora/Pod");
  jobject sensor = env->CallObjectMethod(pod, env->GetMethodID(podClass, "getSensor", "(I)Lcom/dralo/lumora/Sensor;"), 0);
  if (env->ExceptionCheck() || sensor == nullptr) fail("floor sensor", 0);
  jclass sensorClass = env->FindClass("com/dralo/lumora/Sensor");
  gGetValue = env->GetMethodID(sensorClass, "getValue", "()I");
  gSensor = env->NewGlobalRef(sensor);
}

void BM_CApiSensorRead(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) {
    if (drlSensor_getValue(gPod, 1, &value) != 0) state.SkipWithError("drlSensor_getValue failed");
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_CApiSensorRead);

void BM_BareJniSensorRead(benchmark::State& state) {
  for (auto _ : state) {
    jint value = gEnv->CallIntMethod(gSensor, gGetValue);
    if (gEnv->ExceptionCheck()) state.SkipWithError("Java exception");
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_BareJniSensorRead);

// Collects each benchmark's time per iteration to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
        ns_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  void report() const {
    auto c = ns_.find("BM_CApiSensorRead");
    auto j = ns_.find("BM_BareJniSensorRead");
    if (c == ns_.end() || j == ns_.end() || j->second <= 0) return;
    std::printf("\nC API sensor read: %.0f ns per call (goal: under 2000 ns); bare JNI floor: %.0f ns; ratio %.1f\n",
                c->second, j->second, c->second / j->second);
  }

 private:
  std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  startAndFindPod();
  makeFloorSensor();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.report();
  std::fflush(stdout);
  std::_Exit(0);  // the VM stays up to the end of the process
}
