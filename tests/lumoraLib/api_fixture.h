// The object functions against the stand-in robot API: the VM started once for the process by
// the library itself, each test with the stand-in's probe reset (the layer tests' fixture).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "jace/LocalRef.h"
#include "lumoraLib/include/drlLumoraLib.h"
#include "tests/jace/layer_fixture.h"
#include "tests/lumoraLib/vm_probe.h"

namespace drl::lumora::test {

// Starts the VM through the library before the first test.
class LibraryVm : public ::testing::Environment {
 public:
  void SetUp() override {
    configureFromTestEnvironment(true);
    ASSERT_EQ(0, drlLib_initJvm("C API Tests"));
  }
};

// What a handle names, for the tables that run over the three kinds.
struct HandleKind {
  const char* lookup;     // the root object's member that resolves the handle
  const char* javaClass;  // the stand-in class of the object
  int badHandle;          // the code of a handle that names nothing
};

constexpr HandleKind kConnection{"Lumora.getMorvekConnectionByHandle", "com.dralo.lumora.MorvekConnection", 2009};
constexpr HandleKind kBolvi{"Lumora.getBolviByHandle", "com.dralo.lumora.Bolvi", 2010};
constexpr HandleKind kPod{"Lumora.getPodByHandle", "com.dralo.lumora.Pod", 1015};

constexpr int kSentinel = 0x5A5A5A5A;

class ApiTest : public drl::jacetest::LayerTest {
 protected:
  // From now on every handle of the kind names one (new) stand-in object.
  void give(const HandleKind& kind) { giveObject(kind.lookup, kind.javaClass); }

  // member answers a new object of javaClass.
  void giveObject(const std::string& member, const std::string& javaClass) {
    jace::LocalRef object(env, make(javaClass));
    setResult(member, object.get());
  }

  void setBoolResult(const std::string& member, bool value) {
    jace::LocalRef cls(env, env->FindClass("java/lang/Boolean"));
    auto c = static_cast<jclass>(cls.get());
    jace::LocalRef boxed(env, env->CallStaticObjectMethod(c, env->GetStaticMethodID(c, "valueOf", "(Z)Ljava/lang/Boolean;"),
                                                          value ? JNI_TRUE : JNI_FALSE));
    checkNoException();
    setResult(member, boxed.get());
  }

  void setTextResult(const std::string& member, const std::string& value) {
    jace::LocalRef javaText(env, text(value));
    setResult(member, javaText.get());
  }

  // Every call recorded since the last reset, one a line.
  std::string calls() { return probeCalls(); }
};

}  // namespace drl::lumora::test
