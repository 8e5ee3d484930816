// Kept member IDs: a member asks the VM for its ID until a lookup succeeds and never again
// afterwards, for the class object it was found on; what is missing fails the same way each time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jace/JFieldHelper.h"
#include "jace/JMethod.h"
#include "jace/JNIException.h"
#include "lumoraLib/proxies/Lumora.h"
#include "lumoraLib/proxies/Pod.h"
#include "tests/jace/layer_fixture.h"

namespace drl::jacetest {
namespace {

using jace::proxy::java::lang::String;
using jace::proxy::types::JInt;
using namespace jace::proxy::com::dralo::lumora;

// A pod proxy with a second class object for the pod's Java class. Not enlisted: the registry keeps
// the first factory of a name, which must stay the pod proxy's.
class PodAgain : public jace::proxy::com::dralo::lumora::Pod {
 public:
  explicit PodAgain(jobject object) : JACE_OBJECT_BASES, Pod(object) {}
  const jace::JClass* getJavaJniClass() const override {
    static jace::JClassImpl again("com/dralo/lumora/Pod");
    return &again;
  }
};

using MemberIdTest = LayerTest;

// Members of the pod's Java class with IDs kept in these functions alone.
JInt podId(const jace::proxy::JObject& pod) {
  static jace::JMethod<JInt> method("getId");
  return method.invoke(pod);
}
JInt podIdTakingAnInt(const jace::proxy::JObject& pod) {
  static jace::JMethod<JInt> method("getId");
  return method.invoke(pod, JInt(1));
}
JInt lumoraHandleField() {
  static jace::JStaticField<JInt> field("nextHandleCount");
  return field.read(Lumora::staticGetJavaJniClass());
}

TEST_F(MemberIdTest, WhatIsMissingIsLookedUpAndFailsAtEveryCall) {
  Pod pod = made<Pod>("com.dralo.lumora.Pod");
  NotThere absent(pod.getJavaJniObject());  // any object: the class lookup fails first
  CountedLookups counted(probe());
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(failureText([&] { podIdTakingAnInt(pod); }),
              "JMethod::getMethodID\nUnable to find method <getId> with signature <(I)I>");
    EXPECT_EQ(failureText([] { lumoraHandleField(); }),
              "JFieldHelper::getFieldID\nUnable to find field <nextHandleCount> with signature <I>");
    EXPECT_EQ(counted.lookups(), 2 * round);
    EXPECT_EQ(failureText([&] { absent.count(); }),
              "JClass::getClass - Unable to find the class <drl/lumoratest/NotThere>");
    EXPECT_FALSE(env->ExceptionCheck());
  }
  EXPECT_EQ(callCount(), 0);
}

TEST_F(MemberIdTest, AnIdIsKeptForTheClassObjectItWasFoundOn) {
  Pod pod = made<Pod>("com.dralo.lumora.Pod");
  PodAgain again(pod.getJavaJniObject());
  ASSERT_NE(pod.getJavaJniClass(), again.getJavaJniClass());
  CountedLookups counted(probe());
  EXPECT_EQ(podId(pod).get(), javaHash("Pod.getId"));
  EXPECT_EQ(counted.lookups(), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(podId(pod).get(), javaHash("Pod.getId"));
    EXPECT_EQ(podId(again).get(), javaHash("Pod.getId"));  // another class object: asks again
  }
  EXPECT_EQ(counted.lookups(), 4);
  EXPECT_EQ(callCount(), 7);
}

// Sixteen threads make the first call of one member at once; every call reaches it, and afterwards
// the member asks the VM no more.
TEST_F(MemberIdTest, SixteenThreadsMakeTheFirstCallOfAMemberAtOnce) {
  static jace::JMethod<JInt> runMainLines("runMainLines");
  Pod pod = made<Pod>("com.dralo.lumora.Pod");
  std::vector<int> results(16, 0);
  onThreads(16, [&](int i) {
    try {
      results[static_cast<size_t>(i)] = runMainLines.invoke(pod, JInt(i), JInt(-i)).get();
    } catch (const std::exception&) {
    }
  });
  for (int result : results) EXPECT_EQ(result, javaHash("Pod.runMainLines"));
  CountedLookups counted(probe());
  onThreads(16, [&](int i) { runMainLines.invoke(pod, JInt(i), JInt(i)); });
  EXPECT_EQ(counted.lookups(), 0);
  EXPECT_EQ(callCount(), 32);
}

}  // namespace
}  // namespace drl::jacetest
