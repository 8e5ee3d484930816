// Proxies of Java objects: one global reference each, copies and assignment, null results, strings,
// static fields, arrays, class objects, and calls from many threads.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "jace/JArray.h"
#include "jace/JMethod.h"
#include "jace/JNIException.h"
#include "jace/proxy/java/io/IOException.h"
#include "jace/proxy/java/lang/IndexOutOfBoundsException.h"
#include "lumoraLib/proxies/Bolvi.h"
#include "lumoraLib/proxies/Cam.h"
#include "lumoraLib/proxies/Cognit.h"
#include "lumoraLib/proxies/Digout.h"
#include "lumoraLib/proxies/DrlGhostException.h"
#include "lumoraLib/proxies/Lumora.h"
#include "lumoraLib/proxies/MorvekConnection.h"
#include "lumoraLib/proxies/Pod.h"
#include "lumoraLib/proxies/ScriptingInfo.h"
#include "lumoraLib/proxies/Sensor.h"
#include "lumoraLib/proxies/Servo.h"
#include "lumoraLib/proxies/ServoProperty.h"
#include "tests/jace/layer_fixture.h"

namespace drl::jacetest {
namespace {

using jace::JArray;
using jace::proxy::java::lang::String;
using jace::proxy::types::JBoolean;
using jace::proxy::types::JInt;
using jace::proxy::JObject;
using namespace jace::proxy::com::dralo::lumora;

class ObjectsTest : public LayerTest {
 protected:
  // A weak reference to object: cleared by a collection once no strong reference is left.
  jobject weakTo(jobject object) { return env->NewWeakGlobalRef(object); }

  // System.gc() is only a request, so it is repeated up to 20 times. A weak reference compares
  // equal to null once its object is gone; false means that the object survived every attempt,
  // most likely because a strong reference is left.
  bool collected(jobject weak) {
    for (int i = 0; i < 20; ++i) {
      jace::LocalRef system(env, env->FindClass("java/lang/System"));
      auto cls = static_cast<jclass>(system.get());
      env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, "gc", "()V"));
      if (env->IsSameObject(weak, nullptr)) return true;
    }
    return false;
  }
};

TEST_F(ObjectsTest, CopiesHoldReferencesOfTheirOwn) {
  jace::LocalRef object(env, make("com.dralo.lumora.Pod"));
  Pod original(object.get());
  EXPECT_FALSE(original.isNull());
  // The proxy must not keep the reference it was given: that one is local, so it ends with its
  // frame and is valid on this thread only.
  EXPECT_NE(original.getJavaJniObject(), object.get());
  EXPECT_EQ(env->GetObjectRefType(original.getJavaJniObject()), JNIGlobalRefType);
  {
    Pod copy(original);
    // Two references to one object: the handles differ, but IsSameObject sees the same Java
    // object. With a shared handle, the end of the copy would leave the original with a deleted
    // reference.
    EXPECT_NE(copy.getJavaJniObject(), original.getJavaJniObject());
    EXPECT_TRUE(env->IsSameObject(copy.getJavaJniObject(), original.getJavaJniObject()));
  }
  EXPECT_EQ(original.getId().get(), javaHash("Pod.getId"));  // still usable after the copy is gone

  Pod empty;
  Pod emptyCopy(empty);
  EXPECT_TRUE(emptyCopy.isNull());
  EXPECT_EQ(emptyCopy.getJavaJniObject(), nullptr);
}

TEST_F(ObjectsTest, AssignmentTakesTheNewReferenceBeforeReleasingTheOld) {
  Pod first = made<Pod>("com.dralo.lumora.Pod");
  Pod second = made<Pod>("com.dralo.lumora.Pod");
  Pod& alias = first;
  // If the old reference were released first, self-assignment would delete the one reference it is
  // about to copy.
  first = alias;  // self-assignment keeps the object
  EXPECT_EQ(first.getId().get(), javaHash("Pod.getId"));
  first = second;
  EXPECT_TRUE(env->IsSameObject(first.getJavaJniObject(), second.getJavaJniObject()));
  EXPECT_NE(first.getJavaJniObject(), second.getJavaJniObject());
  // Assigning an empty proxy also has to drop the reference held so far.
  first = Pod();
  EXPECT_TRUE(first.isNull());

  // The C API's pattern: an empty proxy, then the lookup's result assigned to it.
  Digout digout;
  EXPECT_TRUE(digout.isNull());
  jace::LocalRef javaDigout(env, make("com.dralo.lumora.Digout"));
  setResult("Pod.getDigout", javaDigout.get());
  digout = second.getDigout(JInt(2));
  EXPECT_TRUE(env->IsSameObject(digout.getJavaJniObject(), javaDigout.get()));
  EXPECT_EQ(digout.getValue().get(), javaHash("Digout.getValue"));
}

TEST_F(ObjectsTest, NoReferenceOutlivesItsProxies) {
  jace::LocalRef object(env, make("com.dralo.lumora.Servo"));
  // A weak reference does not keep the servo alive. The strong ones are the local reference, the
  // probe's stored result and those held by the proxies below.
  jobject weak = weakTo(object.get());
  setResult("Pod.getServo", object.get());
  {
    Pod pod = made<Pod>("com.dralo.lumora.Pod");
    std::vector<Servo> kept;
    for (int i = 0; i < 500; ++i) {
      Servo servo = pod.getServo(JInt(i));
      Servo copy(servo);
      Servo assigned;
      assigned = copy;
      // Keeps the proxies of i = 0, 100, 200, 300 and 400, so five outlive their round and are
      // released together at the end of the block.
      if (i % 100 == 0) kept.push_back(assigned);
    }
    EXPECT_EQ(kept.size(), 5u);
  }
  // The probe's hold and the local reference must both go before the check, or they alone would
  // keep the servo alive and hide what the proxies did.
  setResult("Pod.getServo", nullptr);
  env->DeleteLocalRef(object.release());
  EXPECT_TRUE(collected(weak));
  env->DeleteWeakGlobalRef(weak);
}

TEST_F(ObjectsTest, NullResultsGiveEmptyProxies) {
  Lumora lumora = made<Lumora>("com.dralo.lumora.Lumora");
  EXPECT_TRUE(lumora.getPodByHandle(JInt(99)).isNull());
  EXPECT_TRUE(lumora.getBolviByName(String("nobody")).isNull());
  EXPECT_TRUE(lumora.getMorvekConnections().isNull());
  Cam cam = made<Cam>("com.dralo.lumora.Cam");
  EXPECT_TRUE(cam.getSegImageData(JArray<JInt>()).isNull());
  EXPECT_EQ(lastCall(), "Cam.getSegImageData(null)");  // an empty argument reaches Java as null
  setNullText("Cam.getName");
  EXPECT_TRUE(cam.getName().isNull());
  ScriptingInfo info = made<ScriptingInfo>("com.dralo.lumora.ScriptingInfo");
  EXPECT_TRUE(info.createCopy().isNull());
  // Empty arguments reach Java as null; the proxies add no check of their own.
  EXPECT_EQ(lumora.getPodHandle(Pod()).get(), javaHash("Lumora.getPodHandle"));
  EXPECT_EQ(lastCall(), "Lumora.getPodHandle(null)");
  Pod pod = made<Pod>("com.dralo.lumora.Pod");
  // NO_OP makes an empty proxy without running a Java constructor, so Java receives null.
  pod.getScriptingInfo(ScriptingInfo(JObject::NO_OP));
  EXPECT_EQ(lastCall(), "Pod.getScriptingInfo(null)");
}

TEST_F(ObjectsTest, DefaultConstructorsAreEmptyOrJavaAsEachClassSays) {
  EXPECT_TRUE(Cam().isNull());
  EXPECT_TRUE(Digout().isNull());
  EXPECT_TRUE(MorvekConnection().isNull());
  // Checked before the Cognit below, whose default constructor does call Java.
  EXPECT_EQ(callCount(), 0);
  Cognit cognit;
  EXPECT_FALSE(cognit.isNull());
  EXPECT_EQ(lastCall(), "Cognit.<init>()");
  // Copying a proxy takes another reference to the same Java object; it does not construct a
  // second one.
  Cognit other(cognit);
  EXPECT_TRUE(env->IsSameObject(other.getJavaJniObject(), cognit.getJavaJniObject()));
}

TEST_F(ObjectsTest, TextCrossesAsUtf8BothWays) {
  Pod pod = made<Pod>("com.dralo.lumora.Pod");
  const std::string text = "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80";  // "grüß € 😀"
  pod.runQuickScript(String(text));
  EXPECT_EQ(lastCall(), "Pod.runQuickScript(" + text + ")");
  String javaText(text);
  // Four units for grüß, two for the spaces, one for € and a surrogate pair for 😀 make 9, although
  // the UTF-8 text has 15 bytes. JNI's own UTF functions use modified UTF-8, which has no
  // four-byte form for such a character.
  EXPECT_EQ(env->GetStringLength(static_cast<jstring>(javaText.getJavaJniObject())), 9);  // 😀 is two units
  EXPECT_EQ(javaText.getCString(), text);
  jace::LocalRef round(env, jace::newJavaString(env, text));
  setResult("Pod.getName", round.get());
  EXPECT_EQ(pod.getName().getCString(), text);
  // Malformed input becomes U+FFFD instead of reaching the VM.
  EXPECT_EQ(String("a\xFF" "b\xC3").getCString(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  // An empty text is still a Java string, unlike an empty proxy, for which getCString throws.
  EXPECT_EQ(String("").getCString(), "");
}

TEST_F(ObjectsTest, StaticFieldsAreReadAtEachCall) {
  jace::JFieldProxy<JInt> first = Lumora::nextHandle();
  EXPECT_EQ(first.get(), javaHash("Lumora.nextHandle"));
  jclass lumora = Lumora::staticGetJavaJniClass()->getClass();
  // Changes the field behind the layer's back. The proxy made before keeps the value it read,
  // while a new call of nextHandle() must see 4711.
  env->SetStaticIntField(lumora, env->GetStaticFieldID(lumora, "nextHandle", "I"), 4711);
  jace::JFieldProxy<JInt> second = Lumora::nextHandle();
  EXPECT_EQ(second.get(), 4711);
  EXPECT_EQ(first.get(), javaHash("Lumora.nextHandle"));
  // Each field proxy holds its own reference to the class, so the handles differ although the
  // class is the same.
  EXPECT_NE(first.getFieldClass(), second.getFieldClass());
  {
    jace::JFieldProxy<JInt> copy(first);
    EXPECT_TRUE(env->IsSameObject(copy.getFieldClass(), lumora));
  }
  // The copy is gone by now; its end must have released its own class reference and not this one.
  EXPECT_TRUE(env->IsSameObject(first.getFieldClass(), lumora));
  jace::JFieldProxy<String> version = Lumora::LUMORA_VER_STR();
  EXPECT_EQ(version.getCString(), "Lumora.LUMORA_VER_STR");
  EXPECT_EQ(ServoProperty::P0POS().get(), javaHash("ServoProperty.P0POS"));
  // Static fields live as long as the VM, which the tests share, so the value other tests expect
  // is put back.
  env->SetStaticIntField(lumora, env->GetStaticFieldID(lumora, "nextHandle", "I"), javaHash("Lumora.nextHandle"));
}

TEST_F(ObjectsTest, ArraysWrapTheirElements) {
  Bolvi bolvi = made<Bolvi>("com.dralo.lumora.Bolvi");
  jace::LocalRef pods(env, makeArray("com.dralo.lumora.Pod", 3));
  setResult("Bolvi.getPods", pods.get());
  JArray<Pod> array = bolvi.getPods();
  ASSERT_EQ(array.length(), 3);
  Pod second = array[1];
  jace::LocalRef javaSecond(env, env->GetObjectArrayElement(static_cast<jobjectArray>(pods.get()), 1));
  EXPECT_TRUE(env->IsSameObject(second.getJavaJniObject(), javaSecond.get()));
  // Index 3 is one past the end of three elements. Java's exception for it has no proxy of its own
  // and arrives as the nearest base.
  EXPECT_THROW(array.get(3), jace::proxy::java::lang::IndexOutOfBoundsException);
  EXPECT_EQ(JArray<Pod>::staticGetJavaJniClass()->getNameAsType(), "[Lcom/dralo/lumora/Pod;");
  EXPECT_EQ(JArray<JInt>::staticGetJavaJniClass()->getNameAsType(), "[I");

  Cam cam = made<Cam>("com.dralo.lumora.Cam");
  JArray<JInt> ints(std::vector<JInt>{-5, 0, 2147483647});
  EXPECT_EQ(ints.get(0).get(), -5);
  setResult("Cam.getSegImageData", ints.getJavaJniObject());
  JArray<JInt> back = cam.getSegImageData(ints);
  EXPECT_EQ(lastCall(), "Cam.getSegImageData([-5, 0, 2147483647])");
  EXPECT_EQ(back.get(2).get(), 2147483647);
}

TEST_F(ObjectsTest, ArraysOfBooleansAndFloatsUseTheirOwnKind) {
  using jace::proxy::types::JFloat;
  jace::LocalRef flags(env, env->NewBooleanArray(3));
  const jboolean javaFlags[] = {JNI_FALSE, JNI_TRUE, JNI_FALSE};
  env->SetBooleanArrayRegion(static_cast<jbooleanArray>(flags.get()), 0, 3, javaFlags);
  JArray<JBoolean> wrappedFlags(flags.get());
  ASSERT_EQ(wrappedFlags.length(), 3);
  EXPECT_TRUE(wrappedFlags.get(1).get());
  // The proxy wraps the existing Java array and does not copy it, so this write must be visible
  // through the raw reference read next.
  wrappedFlags.set(2, JBoolean(true));
  jboolean third = JNI_FALSE;
  env->GetBooleanArrayRegion(static_cast<jbooleanArray>(flags.get()), 2, 1, &third);
  EXPECT_EQ(third, JNI_TRUE);
  EXPECT_THROW(wrappedFlags.get(3), jace::proxy::java::lang::IndexOutOfBoundsException);

  JArray<JFloat> measures(std::vector<JFloat>{1.5f, -2.25f});
  EXPECT_EQ(env->GetObjectRefType(measures.getJavaJniObject()), JNIGlobalRefType);
  jace::LocalRef floatClass(env, env->FindClass("[F"));
  EXPECT_TRUE(env->IsInstanceOf(measures.getJavaJniObject(), static_cast<jclass>(floatClass.get())));
  // 1.5 and -2.25 are exact in binary floating point, so plain equality is correct here.
  EXPECT_EQ(measures.get(1).get(), -2.25f);
  EXPECT_EQ(JArray<JFloat>::staticGetJavaJniClass()->getNameAsType(), "[F");
  EXPECT_EQ(JArray<JBoolean>::staticGetJavaJniClass()->getNameAsType(), "[Z");
}

TEST_F(ObjectsTest, ClassObjectsKeepOneGlobalReference) {
  const jace::JClass* pod = Pod::staticGetJavaJniClass();
  EXPECT_EQ(pod, Pod::staticGetJavaJniClass());
  EXPECT_EQ(pod->getName(), "com/dralo/lumora/Pod");
  EXPECT_EQ(pod->getNameAsType(), "Lcom/dralo/lumora/Pod;");
  jclass first = pod->getClass();
  // The class is looked up once and kept. A global reference is needed because the handle is used
  // from other threads and outlives the local frame of the test that first asked for it.
  EXPECT_EQ(pod->getClass(), first);
  EXPECT_EQ(env->GetObjectRefType(first), JNIGlobalRefType);
  EXPECT_EQ(Pod(JObject::NO_OP).getJavaJniClass(), pod);
  EXPECT_EQ(JInt::staticGetJavaJniClass()->getNameAsType(), "I");
  // Registered under the dotted name; the registry's create() wraps with a reference of its own.
  jace::JFactory* factory = jace::helper::getFactory("com.dralo.lumora.Pod");
  ASSERT_NE(factory, nullptr);
  for (const char* name : {"com.dralo.lumora.Lumora", "com.dralo.lumora.MorvekConnection", "com.dralo.lumora.Bolvi",
                           "com.dralo.lumora.Servo", "com.dralo.lumora.Digout", "com.dralo.lumora.Sensor",
                           "com.dralo.lumora.Cam", "com.dralo.lumora.Cognit", "com.dralo.lumora.ScriptingInfo",
                           "com.dralo.lumora.PodAction", "com.dralo.lumora.ServoProperty", "com.dralo.DrlException",
                           "com.dralo.DrlGhostException", "com.dralo.DrlUnsupportedVersionException",
                           "java.lang.Throwable", "java.io.FileNotFoundException", "java.net.UnknownHostException"}) {
    EXPECT_NE(jace::helper::getFactory(name), nullptr) << name;
  }
  jace::LocalRef object(env, make("com.dralo.lumora.Pod"));
  jvalue value{};
  // create() takes a jvalue, and an object travels in its l member. The result is a pointer to a
  // base type, so the cast below shows that the factory built a Pod.
  value.l = object.get();
  auto created = factory->create(value);
  auto* asPod = dynamic_cast<Pod*>(created.get());
  ASSERT_NE(asPod, nullptr);
  EXPECT_TRUE(env->IsSameObject(asPod->getJavaJniObject(), object.get()));
  // A second factory under a known name does not replace the first.
  {
    jace::JEnlister<Servo> second;
    EXPECT_NE(jace::helper::getFactory("com.dralo.lumora.Servo"), &second);
  }
  // Asked again after the second enlister is destroyed: its end must not remove the entry of the
  // first.
  EXPECT_EQ(jace::helper::getFactory("com.dralo.lumora.Servo"), &Servo::enlister);
}

TEST_F(ObjectsTest, ThreadsCallingFromCAreAttachedAndDetachedAgain) {
  Pod pod = made<Pod>("com.dralo.lumora.Pod");
  jace::LocalRef bolvi(env, make("com.dralo.lumora.Bolvi"));
  setResult("Pod.getBolvi", bolvi.get());
  // The count includes attached native threads, so a worker that stayed attached after its end
  // would raise it.
  const int before = javaThreadCount();
  std::atomic<int> good{0};
  for (int round = 0; round < 10; ++round) {
    onThreads(20, [&](int i) {
      try {
        // Enough object results to overflow the local reference capacity if any were kept.
        for (int k = 0; k < 40; ++k) pod.getBolvi();
        if (pod.runMainLines(JInt(i), JInt(round)).get() == javaHash("Pod.runMainLines")) ++good;
      } catch (const std::exception&) {
      }
    });
  }
  // 10 rounds of 20 threads give 200. An exception in a worker is swallowed there and shows up
  // here as a missing count.
  EXPECT_EQ(good.load(), 200);
  EXPECT_EQ(javaThreadCount(), before);
}

// Threads attached from C never return to Java, so nothing but the layer frees their local
// references: every kind of call, its failures included, runs on such a thread more often than the
// VM's local capacity allows (-Xcheck:jni reports an excess).
TEST_F(ObjectsTest, EveryKindOfCallFromACThreadReleasesItsLocalReferences) {
  Pod pod = made<Pod>("com.dralo.lumora.Pod");
  Bolvi bolvi = made<Bolvi>("com.dralo.lumora.Bolvi");
  jace::LocalRef pods(env, makeArray("com.dralo.lumora.Pod", 3));
  setResult("Bolvi.getPods", pods.get());
  // The faults stay armed for the whole test, so the rows that use these members fail in each of
  // their 50 rounds.
  failWith("Pod.pause", "drl.lumoratest.VanishedPodException", "gone");
  failWith("Pod.getId", "java.lang.Error", "deep");
  failWith("Lumora.<init>", "java.io.IOException", "no hub");
  // The rows capture the proxies by reference and run on other threads. That works because proxies
  // hold global references, whereas a JNIEnv or a local reference of this thread must not be used
  // there.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"exception to its proxy", [&] { EXPECT_THROW(pod.pause(), jace::proxy::com::dralo::DrlGhostException); }},
      {"exception text", [&] {
         try {
           pod.getId();
         } catch (const std::exception& e) {
           // java.lang.Error has no proxy of its own and arrives as Throwable. Asking for the text
           // is part of the row, since building it takes further calls into Java.
           EXPECT_STREQ(e.what(), "java.lang.Error: deep");
         }
       }},
      {"constructor that throws", [] { EXPECT_THROW(Lumora{String("app")}, jace::proxy::java::io::IOException); }},
      {"constructor", [] { EXPECT_FALSE(Cognit().isNull()); }},
      {"object result", [&] { EXPECT_TRUE(pod.getBolvi().isNull()); }},
      {"static call", [] { EXPECT_EQ(Lumora::getLumoraVersion().getCString(), "Lumora.getLumoraVersion"); }},
      {"static fields", [] {
         EXPECT_EQ(Lumora::LUMORA_VER_STR().getCString(), "Lumora.LUMORA_VER_STR");
         EXPECT_EQ(Sensor::TYPE_ADC().get(), javaHash("Sensor.TYPE_ADC"));
       }},
      {"text both ways", [] { EXPECT_EQ(String("t\xC3\xBCr").getCString(), "t\xC3\xBCr"); }},
      {"array elements", [&] {
         JArray<Pod> array = bolvi.getPods();
         EXPECT_FALSE(array.get(1).isNull());
         // A failing element access is included because an error path has to free its references
         // too; the array has three elements.
         EXPECT_THROW(array.get(7), jace::proxy::java::lang::IndexOutOfBoundsException);
         EXPECT_EQ(JArray<JInt>(std::vector<JInt>{4, 5}).get(1).get(), 5);
       }},
      {"missing method", [&] { EXPECT_THROW(jace::callMethod<JInt>(pod, "missing"), jace::JNIException); }},
      {"missing class", [] { EXPECT_THROW(jace::JClassImpl("drl/lumoratest/Gone").getClass(), jace::JNIException); }},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.first);
    // Each row gets a new thread, so leaks of one kind of call do not add up with another's. JNI
    // promises room for 16 local references, and 50 rounds exceed that even if a call leaks just
    // one.
    std::thread([&] {
      for (int i = 0; i < 50; ++i) call.second();
    }).join();
  }
}

TEST_F(ObjectsTest, SixteenThreadsMakeTheFirstLookupOfOneClassAtOnce) {
  // A class object of its own, not the one of the PodAction proxy, so no earlier test can have
  // filled it and the 16 lookups really compete.
  jace::JClassImpl fresh("com/dralo/lumora/PodAction");
  // Sized before the threads start, so each thread writes its own element and no lock is needed. A
  // thread that throws leaves null and 0 behind, which the checks below report.
  std::vector<jclass> seen(16, nullptr);
  std::vector<int> counts(16, 0);
  onThreads(16, [&](int i) {
    try {
      seen[static_cast<size_t>(i)] = fresh.getClass();
      counts[static_cast<size_t>(i)] = ServoProperty::getCount().get();
    } catch (const std::exception&) {
    }
  });
  for (int i = 0; i < 16; ++i) {
    EXPECT_NE(seen[static_cast<size_t>(i)], nullptr);
    // Equal handles, not just the same class: threads that lose the race must return the reference
    // that was kept, not one of their own.
    EXPECT_EQ(seen[static_cast<size_t>(i)], seen[0]);
    EXPECT_EQ(counts[static_cast<size_t>(i)], javaHash("ServoProperty.getCount"));
  }
}

}  // namespace
}  // namespace drl::jacetest
