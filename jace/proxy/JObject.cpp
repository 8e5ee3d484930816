#include "jace/proxy/JObject.h"

#include "jace/JArguments.h"
#include "jace/JClass.h"
#include "jace/JNIException.h"
#include "jace/JNIHelper.h"
#include "jace/LocalRef.h"

namespace jace {
namespace proxy {

const JObject::NoOp JObject::NO_OP{};

JObject::JObject() = default;

JObject::JObject(const NoOp&) {}

// Starts from an empty JValue: copying the cell would leave two proxies releasing the same global
// reference.
JObject::JObject(const JObject& other) : JValue() { setJavaJniObject(other.getJavaJniObject()); }

JObject::~JObject() { helper::releaseGlobalRef(getJavaJniObject()); }

JObject& JObject::operator=(const JObject& other) {
  setJavaJniObject(other.getJavaJniObject());
  return *this;
}

bool JObject::isNull() const { return getJavaJniObject() == nullptr; }

jobject JObject::getJavaJniObject() const { return getJavaJniValue().l; }

void JObject::setJavaJniValue(jvalue value) { setJavaJniObject(value.l); }

void JObject::setJavaJniObject(jobject object) {
  if (object == nullptr && getJavaJniObject() == nullptr) return;
  setJavaJniObject(helper::attach(), object);
}

void JObject::setJavaJniObject(JNIEnv* env, jobject object) { hold(env, helper::newGlobalRef(env, object)); }

void JObject::adoptLocalRef(JNIEnv* env, jobject local) {
  LocalRef owned(env, local);
  hold(env, helper::newGlobalRef(env, local));
}

void JObject::hold(JNIEnv* env, jobject ref) {
  const jobject old = getJavaJniObject();
  jvalue fresh{};
  fresh.l = ref;
  JValue::setJavaJniValue(fresh);
  if (!helper::processExiting()) helper::deleteGlobalRef(env, old);
}

jobject JObject::newObject(const JArguments& arguments) const {
  const JClass* cls = getJavaJniClass();
  std::string signature = "(" + arguments.signatureTypes() + ")V";
  JNIEnv* env = helper::attach();
  jclass javaClass = cls->getClass();
  jmethodID ctor = env->GetMethodID(javaClass, "<init>", signature.c_str());
  if (ctor == nullptr) {
    // GetMethodID leaves a Java error pending, which must be cleared before further JNI calls.
    env->ExceptionClear();
    throw JNIException("JConstructor::getMethodID\nUnable to find a constructor for " + cls->getName() +
                       "\nThe signature is <" + signature + ">");
  }
  std::vector<jvalue> values = arguments.asJniValues();
  // A constructor that throws leaves the VM's own local reference to the object it allocated behind,
  // out of our reach: the frame takes it away.
  if (env->PushLocalFrame(1) != JNI_OK) {
    helper::catchAndThrow();
    throw JNIException("JConstructor::newObject\nUnable to make room for a local reference.");
  }
  jobject made = env->NewObjectA(javaClass, ctor, values.data());
  const bool thrown = env->ExceptionCheck() == JNI_TRUE;
  // Popping frees the frame's references, so made is passed through to get one valid in the
  // caller's frame.
  made = env->PopLocalFrame(thrown ? nullptr : made);
  if (thrown) helper::catchAndThrow();
  if (made == nullptr) throw JNIException("JConstructor::newObject\nUnable to create an object of " + cls->getName());
  return made;
}

void JObject::adoptNewObject(const JArguments& arguments) {
  jobject made = newObject(arguments);
  adoptLocalRef(helper::attach(), made);
}

}  // namespace proxy
}  // namespace jace
