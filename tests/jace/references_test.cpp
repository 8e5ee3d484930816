// The references the proxies hold, counted by the VM itself (its JNI roots, through the tool
// interface): nothing is left behind by field reads, copies and assignments, and within a call's
// scope the proxies hold global references as everywhere else.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <thread>

#include "jace/JFieldHelper.h"
#include "jace/CallScope.h"
#include "lumoraLib/proxies/Bolvi.h"
#include "lumoraLib/proxies/Digout.h"
#include "lumoraLib/proxies/DrlGhostException.h"
#include "lumoraLib/proxies/Lumora.h"
#include "lumoraLib/proxies/Pod.h"
#include "lumoraLib/proxies/Sensor.h"
#include "lumoraLib/proxies/Servo.h"
#include "lumoraLib/proxies/ServoProperty.h"
#include "tests/jace/layer_fixture.h"

namespace drl::jacetest {
namespace {

using jace::JFieldProxy;
using jace::proxy::java::lang::String;
using jace::proxy::types::JInt;
using namespace jace::proxy::com::dralo::lumora;

using ReferencesTest = LayerTest;

// Each loop below runs kRounds rounds: a reference left behind per round (or per call) shows as
// kRounds or more. The VM makes a few global references of its own meanwhile, whenever its
// compilers get to the code that runs (they keep some of their objects so): fewer than kVmOwn.
constexpr int kRounds = 1000;
constexpr long kVmOwn = 50;

jobjectRefType kindOf(JNIEnv* env, const jace::proxy::JObject& proxy) {
  return env->GetObjectRefType(proxy.getJavaJniObject());
}

// A field proxy keeps a class reference of its own, and an assignment over a proxy that holds an
// object lets go of that object: both are released, round after round.
TEST_F(ReferencesTest, FieldReadsCopiesAndAssignmentsLeaveNoGlobalReferenceBehind) {
  Pod pod = made<Pod>("com.dralo.lumora.Pod");
  Pod other = made<Pod>("com.dralo.lumora.Pod");
  jace::LocalRef javaDigout(env, make("com.dralo.lumora.Digout"));
  setResult("Pod.getDigout", javaDigout.get());
  auto round = [&] {
    JFieldProxy<JInt> handle = Lumora::nextHandle();
    JFieldProxy<String> version = Lumora::LUMORA_VER_STR();
    JFieldProxy<JInt> copy(handle);
    copy = ServoProperty::P0POS();  // over a field proxy that holds its class
    version = Lumora::LUMORA_VER_STR();
    EXPECT_EQ(copy.get(), javaHash("ServoProperty.P0POS"));
    Pod target(pod);
    target = other;  // over a proxy that holds an object
    Pod& alias = target;
    target = alias;
    Digout digout = pod.getDigout(JInt(1));
    digout = pod.getDigout(JInt(2));
    digout = Digout();
    Sensor::TYPE_ADC();
  };
  for (int i = 0; i < 20; ++i) round();  // classes found, IDs kept, lazily made objects made
  const long before = jniGlobalRoots();
  for (int i = 0; i < kRounds; ++i) round();
  EXPECT_LT(jniGlobalRoots() - before, kVmOwn) << "JNI global references after " << kRounds << " rounds";
}

// A call's scope keeps the thread's environment, nothing more: every proxy made, copied or
// assigned within it holds a global reference of its own, as a proxy may be kept past the scope.
TEST_F(ReferencesTest, ProxiesInACallScopeHoldGlobalReferences) {
  Pod pod = made<Pod>("com.dralo.lumora.Pod");
  Pod keptPastTheScope;
  jace::LocalRef javaServo(env, make("com.dralo.lumora.Servo"));
  setResult("Pod.getServo", javaServo.get());
  failWith("Pod.pause", "drl.lumoratest.VanishedPodException", "gone");
  EXPECT_FALSE(jace::CallScope::active());
  {
    jace::CallScope scope;
    EXPECT_TRUE(jace::CallScope::active());
    Servo servo = pod.getServo(JInt(1));
    Servo copy(servo);
    Pod podCopy(pod);
    String text("in the scope");
    JFieldProxy<String> version = Lumora::LUMORA_VER_STR();
    for (const jace::proxy::JObject* proxy :
         std::initializer_list<const jace::proxy::JObject*>{&servo, &copy, &podCopy, &text, &version}) {
      EXPECT_EQ(kindOf(env, *proxy), JNIGlobalRefType);
    }
    EXPECT_TRUE(env->IsSameObject(servo.getJavaJniObject(), javaServo.get()));
    EXPECT_EQ(version.getCString(), "Lumora.LUMORA_VER_STR");
    try {
      pod.pause();
      ADD_FAILURE() << "no exception";
    } catch (const jace::proxy::com::dralo::DrlGhostException& e) {
      EXPECT_EQ(kindOf(env, e), JNIGlobalRefType);
    }
    {
      jace::CallScope nested;
      EXPECT_EQ(kindOf(env, pod.getServo(JInt(2))), JNIGlobalRefType);
    }
    EXPECT_TRUE(jace::CallScope::active());
    keptPastTheScope = podCopy;
  }
  EXPECT_FALSE(jace::CallScope::active());
  ASSERT_EQ(kindOf(env, keptPastTheScope), JNIGlobalRefType);
  EXPECT_TRUE(env->IsSameObject(keptPastTheScope.getJavaJniObject(), pod.getJavaJniObject()));
}

// On a thread attached from C, which never returns to Java, nothing but the layer deletes the
// local references of its calls: every kind of result, copy, assignment and failure in a call's
// scope, many times over, leaves the thread's local references and the global ones as they were.
TEST_F(ReferencesTest, ScopedCallsOnACThreadLeaveNoReferenceBehind) {
  Pod pod = made<Pod>("com.dralo.lumora.Pod");
  jace::LocalRef javaServo(env, make("com.dralo.lumora.Servo"));
  setResult("Pod.getServo", javaServo.get());
  failWith("Pod.pause", "drl.lumoratest.VanishedPodException", "gone");
  auto round = [&](int i) {
    jace::CallScope scope;
    Servo servo = pod.getServo(JInt(i));
    Servo assigned;
    assigned = servo;
    assigned = pod.getServo(JInt(i + 1));
    EXPECT_EQ(assigned.getPort().get(), javaHash("Servo.getPort"));
    EXPECT_EQ(String("t\xC3\xBCr").getCString(), "t\xC3\xBCr");
    EXPECT_TRUE(pod.getBolvi().isNull());
    EXPECT_THROW(pod.pause(), jace::proxy::com::dralo::DrlGhostException);
    EXPECT_EQ(Lumora::LUMORA_VER_STR().getCString(), "Lumora.LUMORA_VER_STR");
  };
  long locals[2] = {-1, -1};
  long globals[2] = {-1, -1};
  std::thread([&] {
    for (int i = 0; i < 20; ++i) round(i);
    locals[0] = jniLocalRoots();
    globals[0] = jniGlobalRoots();
    for (int i = 0; i < kRounds; ++i) round(i);
    locals[1] = jniLocalRoots();
    globals[1] = jniGlobalRoots();
  }).join();
  EXPECT_EQ(locals[1], locals[0]) << "JNI local references after " << kRounds << " scoped rounds";
  EXPECT_LT(globals[1] - globals[0], kVmOwn) << "JNI global references after " << kRounds << " scoped rounds";
}

}  // namespace
}  // namespace drl::jacetest
