// Java exceptions become thrown proxies of the nearest enlisted class of their class chain; the
// layer's own failures are JNIException with fixed texts, at every call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "jace/JFieldHelper.h"
#include "jace/JMethod.h"
#include "jace/JNIException.h"
#include "jace/proxy/java/io/FileNotFoundException.h"
#include "jace/proxy/java/io/IOException.h"
#include "jace/proxy/java/lang/IllegalArgumentException.h"
#include "jace/proxy/java/lang/IllegalStateException.h"
#include "jace/proxy/java/lang/IndexOutOfBoundsException.h"
#include "jace/proxy/java/lang/InterruptedException.h"
#include "jace/proxy/java/lang/RuntimeException.h"
#include "jace/proxy/java/net/UnknownHostException.h"
#include "lumoraLib/proxies/DrlException.h"
#include "lumoraLib/proxies/DrlGhostException.h"
#include "lumoraLib/proxies/DrlUnsupportedVersionException.h"
#include "lumoraLib/proxies/Lumora.h"
#include "lumoraLib/proxies/Pod.h"
#include "lumoraLib/proxies/Servo.h"
#include "tests/jace/layer_fixture.h"

namespace drl::jacetest {

namespace lang = jace::proxy::java::lang;
using jace::proxy::types::JInt;

JACE_PROXY_DEFINE(NotThere, "drl/lumoratest/NotThere", JACE_OBJECT_BASES);
NotThere::NotThere() : JACE_OBJECT_BASES {}
JInt NotThere::count() const {
  static jace::JMethod<JInt> method("count");
  return method.invoke(*this);
}

// A proxy of Lumora with a Java constructor the class does not have.
class LumoraById : public virtual lang::Object {
  JACE_PROXY_DECLARE(LumoraById);
  explicit LumoraById(JInt id) : JACE_OBJECT_BASES { construct(id); }
};
// Names the real Lumora class, so the class lookup succeeds and the failure comes from the search
// for a constructor with signature (I)V.
JACE_PROXY_DEFINE(LumoraById, "com/dralo/lumora/Lumora", JACE_OBJECT_BASES);

namespace {

namespace lang = jace::proxy::java::lang;
namespace io = jace::proxy::java::io;
namespace dralo = jace::proxy::com::dralo;
using jace::JNIException;
using jace::proxy::java::lang::String;
using jace::proxy::types::JInt;
using namespace jace::proxy::com::dralo::lumora;

using ExceptionTest = LayerTest;

// One row of the table: the Java class to throw in dotted form, the exact C++ type that must
// arrive, and a check for one of its bases. The type_info is held by reference because it cannot
// be copied; typeid objects live until the program ends.
struct Mapping {
  const char* javaClass;
  const std::type_info& proxyType;
  std::function<bool(const std::exception&)> alsoCaughtAs;  // a base the handler must see
};

// These checks cast a pointer, so a wrong type gives null and a plain false instead of
// std::bad_cast.
bool isDrl(const std::exception& e) { return dynamic_cast<const dralo::DrlException*>(&e) != nullptr; }
bool isIo(const std::exception& e) { return dynamic_cast<const io::IOException*>(&e) != nullptr; }
bool isRuntime(const std::exception& e) { return dynamic_cast<const lang::RuntimeException*>(&e) != nullptr; }
bool isException(const std::exception& e) { return dynamic_cast<const lang::Exception*>(&e) != nullptr; }
bool isThrowable(const std::exception& e) { return dynamic_cast<const lang::Throwable*>(&e) != nullptr; }

// Rows whose Java class has no proxy of its own must climb to the closest ancestor that has one:
// ArrayIndexOutOfBoundsException arrives as IndexOutOfBoundsException, and java.lang.Error as
// Throwable.
TEST_F(ExceptionTest, EachJavaExceptionArrivesAsItsNearestProxy) {
  const Mapping table[] = {
      {"com.dralo.DrlException", typeid(dralo::DrlException), isException},
      {"com.dralo.DrlGhostException", typeid(dralo::DrlGhostException), isDrl},
      {"com.dralo.DrlUnsupportedVersionException", typeid(dralo::DrlUnsupportedVersionException), isDrl},
      {"drl.lumoratest.VanishedPodException", typeid(dralo::DrlGhostException), isDrl},
      {"java.lang.IndexOutOfBoundsException", typeid(lang::IndexOutOfBoundsException), isRuntime},
      {"java.lang.ArrayIndexOutOfBoundsException", typeid(lang::IndexOutOfBoundsException), isRuntime},
      {"java.lang.IllegalArgumentException", typeid(lang::IllegalArgumentException), isRuntime},
      {"java.lang.NumberFormatException", typeid(lang::IllegalArgumentException), isRuntime},
      {"java.lang.IllegalStateException", typeid(lang::IllegalStateException), isRuntime},
      {"java.lang.InterruptedException", typeid(lang::InterruptedException), isException},
      {"java.io.IOException", typeid(io::IOException), isException},
      {"java.io.FileNotFoundException", typeid(io::FileNotFoundException), isIo},
      {"java.net.UnknownHostException", typeid(jace::proxy::java::net::UnknownHostException), isIo},
      {"java.lang.RuntimeException", typeid(lang::RuntimeException), isException},
      {"drl.lumoratest.OddStateException", typeid(lang::RuntimeException), isException},
      {"java.lang.Exception", typeid(lang::Exception), isThrowable},
      {"java.lang.Error", typeid(lang::Throwable), isThrowable},
  };
  Pod pod = made<Pod>("com.dralo.lumora.Pod");
  for (const Mapping& m : table) {
    SCOPED_TRACE(m.javaClass);
    // Replaces the fault that the row before set for the same member.
    failWith("Pod.pause", m.javaClass, "gone \xE2\x9C\x97");
    bool caught = false;
    try {
      pod.pause();
    } catch (const std::exception& e) {
      caught = true;
      // typeid on a polymorphic reference gives the type of the thrown object, so a proxy of a
      // mere base class would fail here even though the handler catches it.
      EXPECT_EQ(typeid(e), m.proxyType);
      EXPECT_TRUE(m.alsoCaughtAs(e));
      // The text keeps the Java class that was thrown, not the proxy's: a NumberFormatException
      // caught as IllegalArgumentException still reads "java.lang.NumberFormatException: gone ✗".
      EXPECT_STREQ(e.what(), (std::string(m.javaClass) + ": gone \xE2\x9C\x97").c_str());
      // The proxy holds the Java exception itself, by a reference of its own.
      const auto& proxy = dynamic_cast<const lang::Throwable&>(e);
      std::string path = m.javaClass;
      // FindClass wants slashes: java.io.IOException becomes java/io/IOException.
      for (char& c : path) c = c == '.' ? '/' : c;
      jace::LocalRef javaClass(env, env->FindClass(path.c_str()));
      // Tests against the thrown class itself, which shows that a proxy of a base class still
      // refers to the original, more specific Java object.
      EXPECT_TRUE(env->IsInstanceOf(proxy.getJavaJniObject(), static_cast<jclass>(javaClass.get())));
    }
    // Without this flag a call that threw nothing would skip the checks in the handler and pass.
    EXPECT_TRUE(caught);
    // The layer must clear the Java exception when it throws the proxy, because most JNI calls are
    // not allowed while one is pending, and the next row goes on with this env.
    EXPECT_FALSE(env->ExceptionCheck());
  }
}

TEST_F(ExceptionTest, TheCApisHandlersTellTheDrlExceptionsApart) {
  Pod pod = made<Pod>("com.dralo.lumora.Pod");
  failWith("Pod.runQuickScript", "com.dralo.DrlGhostException", "ghost");
  failWith("Pod.getServo", "java.lang.IndexOutOfBoundsException", "7");
  int ghost = 0, index = 0;
  try {
    pod.runQuickScript(String("x"));
  } catch (const dralo::DrlGhostException&) {
    ++ghost;
  }
  try {
    // Declares the proxy empty and assigns the result afterwards. The exception leaves getServo
    // before the assignment happens.
    Servo servo;
    servo = pod.getServo(JInt(7));
  } catch (const lang::IndexOutOfBoundsException& e) {
    ++index;
    EXPECT_STREQ(e.what(), "java.lang.IndexOutOfBoundsException: 7");
  }
  EXPECT_EQ(ghost, 1);
  EXPECT_EQ(index, 1);
}

TEST_F(ExceptionTest, AChainWithoutAnyEnlistedClassGivesJNIException) {
  // The chain of java.lang.Error is Error, Throwable, Object, so with Throwable delisted no class
  // in it has a factory. The registry is shared by the whole process.
  jace::helper::delist(&lang::Throwable::enlister);
  Pod pod = made<Pod>("com.dralo.lumora.Pod");
  failWith("Pod.stopScript", "java.lang.Error", "deep");
  std::string text;
  try {
    pod.stopScript();
  } catch (const JNIException& e) {
    text = e.what();
  }
  // Put back before the text is checked, because later tests need Throwable as the last resort of
  // their lookups.
  jace::helper::enlist(&lang::Throwable::enlister);
  EXPECT_EQ(text, "Can't find any linked in parent exception for java.lang.Error\nThe exception is java.lang.Error: deep");
  EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(ExceptionTest, ExceptionProxiesBuildTheirJavaExceptions) {
  dralo::DrlGhostException cause{String("root")};
  dralo::DrlUnsupportedVersionException both(String("v9"), cause);
  // (A DrlException argument would pick the copy constructor; the Java constructor takes a Throwable.)
  dralo::DrlException only{lang::Throwable(cause)};
  dralo::DrlException none;
  EXPECT_STREQ(cause.what(), "com.dralo.DrlGhostException: root");
  // The cause does not show in this text: Throwable.toString gives the class and the message only.
  // The cause is checked through getCause below.
  EXPECT_STREQ(both.what(), "com.dralo.DrlUnsupportedVersionException: v9");
  // Java's constructor from a cause takes the cause's toString as its message, hence the two class
  // names in a row.
  EXPECT_STREQ(only.what(), "com.dralo.DrlException: com.dralo.DrlGhostException: root");
  EXPECT_STREQ(none.what(), "com.dralo.DrlException");
  jace::LocalRef throwable(env, env->FindClass("java/lang/Throwable"));
  jmethodID getCause = env->GetMethodID(static_cast<jclass>(throwable.get()), "getCause", "()Ljava/lang/Throwable;");
  jace::LocalRef bothCause(env, env->CallObjectMethod(both.getJavaJniObject(), getCause));
  // Both sides are different references to one object, so comparing the pointers would fail.
  EXPECT_TRUE(env->IsSameObject(bothCause.get(), cause.getJavaJniObject()));
  // The text stays valid as long as the proxy lives.
  const char* first = both.what();
  // Compares addresses, not contents: a second what() must return the same buffer, or a pointer
  // kept by a caller would dangle.
  EXPECT_EQ(both.what(), first);
}

TEST_F(ExceptionTest, AJavaConstructorThatThrowsBuildsNoProxy) {
  failWith("Lumora.<init>", "java.io.IOException", "no hub");
  try {
    // The Java exception has to leave the C++ constructor, so no half-built proxy exists and the
    // next statement is not reached.
    Lumora lumora{String("app")};
    ADD_FAILURE() << "built";
  } catch (const io::IOException& e) {
    EXPECT_STREQ(e.what(), "java.io.IOException: no hub");
  }
  // An empty class name clears the fault; otherwise the two constructions below would throw as
  // well.
  failWith("Lumora.<init>", "");
  Lumora named{String("Anonymous C App")};
  EXPECT_FALSE(named.isNull());
  EXPECT_EQ(lastCall(), "Lumora.<init>(Anonymous C App)");
  // Lumora's default constructor runs the Java constructor, unlike that of Pod, which leaves the
  // proxy empty.
  Lumora unnamed;
  EXPECT_EQ(lastCall(), "Lumora.<init>()");
}

TEST_F(ExceptionTest, MissingClassMethodConstructorAndFieldGiveTheirTextsAtEveryCall) {
  NotThere missing;  // registered and constructed empty without touching the class
  EXPECT_NE(jace::helper::getFactory("drl.lumoratest.NotThere"), nullptr);
  Pod pod = made<Pod>("com.dralo.lumora.Pod");
  // The second round repeats the failed lookups: a failure must not be remembered as a result, and
  // it has to give the same text again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(failureText([] { NotThere::staticGetJavaJniClass()->getClass(); }),
              "JClass::getClass - Unable to find the class <drl/lumoratest/NotThere>");
    // The signature is built from the C++ types of the call: one JInt argument and a JInt result
    // give (I)I.
    EXPECT_EQ(failureText([&] { jace::callMethod<JInt>(pod, "getServoCount", JInt(1)); }),
              "JMethod::getMethodID\nUnable to find method <getServoCount> with signature <(I)I>");
    EXPECT_EQ(failureText([&] { jace::callStaticMethod<void>(Pod::staticGetJavaJniClass(), "nothing"); }),
              "JMethod::getMethodID\nUnable to find method <nothing> with signature <()V>");
    EXPECT_EQ(failureText([] { LumoraById byId(JInt(3)); }),
              "JConstructor::getMethodID\nUnable to find a constructor for com/dralo/lumora/Lumora\n"
              "The signature is <(I)V>");
    // The field exists but holds a String; asking for it as JInt looks for signature I, and JNI
    // matches name and type together.
    EXPECT_EQ(failureText([] { jace::readStaticField<JInt>(Lumora::staticGetJavaJniClass(), "LUMORA_VER_STR"); }),
              "JFieldHelper::getFieldID\nUnable to find field <LUMORA_VER_STR> with signature <I>");
    // A failed JNI lookup leaves a Java error such as NoSuchMethodError pending, which the layer
    // has to clear before it throws its own exception.
    EXPECT_FALSE(env->ExceptionCheck());
  }
  EXPECT_EQ(callCount(), 0);
}

TEST_F(ExceptionTest, CallsOnEmptyProxiesThrowBeforeReachingJni) {
  Pod empty;
  EXPECT_EQ(failureText([&] { empty.getId(); }),
            "JMethod::invoke\nThe method <getId> was called on an empty proxy of com/dralo/lumora/Pod");
  EXPECT_EQ(failureText([] { String text(static_cast<const char*>(nullptr)); }), "String::String\nThe text is a null pointer.");
  EXPECT_EQ(failureText([] { String().getCString(); }), "String::getCString\nThe string proxy holds no Java string.");
  EXPECT_EQ(failureText([] { jace::JArray<JInt>().length(); }), "JArray::length\nThe array proxy is empty.");
  EXPECT_EQ(callCount(), 0);
}

}  // namespace
}  // namespace drl::jacetest
