// Calls through the layer from an atexit handler that was registered before the VM start, as a
// program does at the top of main: the handler runs after everything registered since, so it
// finds the class objects that the layer made only after the start (the primitive types', the
// arrays', the exception machinery's) just as they were, and it can still attach, call, look
// members up for the first time and receive Java exceptions as their proxies.
//
// The handler ends the process with the outcome: 0 when every call gave its result. A process that
// ends otherwise (status 3) has not run the handler to its end.
#include <jni.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "jace/JArray.h"
#include "jace/JMethod.h"
#include "jace/JNIHelper.h"
#include "jace/UnixVmLoader.h"
#include "jace/proxy/java/lang/IndexOutOfBoundsException.h"
#include "jace/proxy/java/lang/String.h"
#include "lumoraLib/proxies/Bolvi.h"
#include "lumoraLib/proxies/Cam.h"
#include "lumoraLib/proxies/Cognit.h"
#include "lumoraLib/proxies/Pod.h"
#include "tests/jace/test_options.h"

namespace {

using jace::JArray;
using jace::proxy::java::lang::String;
using jace::proxy::types::JInt;
using namespace jace::proxy::com::dralo::lumora;

int gWrong = 0;

void expect(bool right, const char* what) {
  if (right) return;
  ++gWrong;
  std::fprintf(stderr, "wrong: %s\n", what);
}

// A stand-in object of the class, made by the probe of the stand-in robot API.
jobject make(const char* className) {
  static jace::PermanentClass probe("drl/lumoratest/Probe");
  static jace::JMethod<jace::proxy::java::lang::Object> make("make");
  jace::proxy::java::lang::Object made = make.invokeStatic(&probe.get(), String(className));
  return jace::helper::newGlobalRef(jace::helper::attach(), made.getJavaJniObject());
}

jobject gBolvi = nullptr;
jobject gCam = nullptr;
jobject gPod = nullptr;

// Java's String.hashCode of a member's name: what the probe answers for its int result.
jint javaHash(const std::string& member) {
  std::uint32_t hash = 0;
  for (unsigned char c : member) hash = hash * 31u + c;  // the names are ASCII
  return static_cast<jint>(hash);
}

// Each kind of call; `first`: also the calls that nobody made before, whose members are looked up
// now through the class objects of their types.
void callAll(bool first) {
  try {
    Bolvi bolvi(gBolvi);
    Cam cam(gCam);
    Pod pod(gPod);
    expect(bolvi.getPodCount().get() == javaHash("Bolvi.getPodCount"), "an int result");
    expect(pod.isPaused().get() == ((javaHash("Pod.isPaused") & 1) != 0), "a boolean result");
    pod.pause();
    expect(String("gr\xC3\xBC\xC3\x9F").getCString() == "gr\xC3\xBC\xC3\x9F", "a text");
    expect(JArray<JInt>::staticGetJavaJniClass()->getNameAsType() == "[I", "the int array class");
    expect(JArray<Pod>::staticGetJavaJniClass()->getNameAsType() == "[Lcom/dralo/lumora/Pod;", "the pod array class");
    JArray<JInt> ints(std::vector<JInt>{1, 2, 3});
    expect(ints.get(2).get() == 3, "an int array's element");
    try {
      ints.get(3);
      expect(false, "no exception for an index out of the array");
    } catch (const jace::proxy::java::lang::IndexOutOfBoundsException& e) {
      expect(std::string(e.what()).find("ArrayIndexOutOfBoundsException") != std::string::npos, e.what());
    }
    if (first) {
      expect(bolvi.getPods().isNull(), "the controller's pods");
      expect(cam.getSegImageData(ints).isNull(), "the segmentation data");
      expect(cam.getCognits().isNull(), "the recognised objects");
      expect(Cognit().getAlpha().get() == static_cast<float>(javaHash("Cognit.getAlpha")) / 1000.0f, "a float result");
    }
  } catch (const std::exception& e) {
    expect(false, e.what());
  }
}

bool gStarted = false;

void handler() {
  expect(gStarted, "the start and the first calls did not finish");
  callAll(true);
  std::printf("exit calls through the layer: %s\n", gWrong == 0 ? "every call gave its result" : "FAILED");
  std::fflush(stdout);
  _exit(gWrong == 0 ? 0 : 1);
}

}  // namespace

int main() {
  if (std::atexit(handler) != 0) return 1;
  const char* libjvm = std::getenv("DRL_TEST_LIBJVM");
  if (libjvm == nullptr) return 1;
  try {
    jace::helper::createVm(jace::UnixVmLoader(libjvm, 0x00010004), drl::jacetest::vmOptionsOfTheTest(), true);
    gBolvi = make("com.dralo.lumora.Bolvi");
    gCam = make("com.dralo.lumora.Cam");
    gPod = make("com.dralo.lumora.Pod");
    callAll(false);  // makes the class objects of the kinds above, after the handler's registration
    gStarted = gWrong == 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::exit(3);
}
