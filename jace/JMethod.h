#pragma once
// A Java method by name: its signature is built from the argument and result types at each call,
// and it is looked up again on every call.

#include <jni.h>

#include <string>
#include <vector>

#include "jace/JArguments.h"
#include "jace/JClass.h"
#include "jace/JNIHelper.h"
#include "jace/LocalRef.h"
#include "jace/proxy/JObject.h"
#include "jace/proxy/types/JBoolean.h"
#include "jace/proxy/types/JFloat.h"
#include "jace/proxy/types/JInt.h"
#include "jace/proxy/types/JVoid.h"

namespace jace {
namespace detail {

// GetMethodID / GetStaticMethodID; a missing method throws JNIException with the name and signature.
jmethodID lookUpMethod(JNIEnv* env, const JClass* cls, const std::string& name, const std::string& signature,
                       bool isStatic);
// The target of an instance call; an empty proxy throws JNIException.
jobject callTarget(const proxy::JObject& object, const std::string& name);

template <typename R>
struct ResultType {
  static const JClass* javaClass() { return R::staticGetJavaJniClass(); }
};
template <>
struct ResultType<void> {
  static const JClass* javaClass() { return proxy::types::JVoid::staticGetJavaJniClass(); }
};

// The JNI call that the result type selects; each rethrows a pending Java exception and wraps the
// result. Object results: the proxy takes its own global reference and the local one is deleted.
template <typename R>
struct Call {
  static R wrap(JNIEnv* env, jobject result) {
    LocalRef local(env, result);
    helper::catchAndThrow();
    return R(result);
  }
  static R instance(JNIEnv* env, jobject o, jmethodID m, const jvalue* a) {
    return wrap(env, env->CallObjectMethodA(o, m, a));
  }
  static R statics(JNIEnv* env, jclass c, jmethodID m, const jvalue* a) {
    return wrap(env, env->CallStaticObjectMethodA(c, m, a));
  }
};

template <>
struct Call<void> {
  static void instance(JNIEnv* env, jobject o, jmethodID m, const jvalue* a) {
    env->CallVoidMethodA(o, m, a);
    helper::catchAndThrow();
  }
  static void statics(JNIEnv* env, jclass c, jmethodID m, const jvalue* a) {
    env->CallStaticVoidMethodA(c, m, a);
    helper::catchAndThrow();
  }
};

#define JACE_PRIMITIVE_CALL(R, Kind)                                             \
  template <>                                                                    \
  struct Call<R> {                                                               \
    static R instance(JNIEnv* env, jobject o, jmethodID m, const jvalue* a) {    \
      auto result = env->Call##Kind##MethodA(o, m, a);                           \
      helper::catchAndThrow();                                                   \
      return R(result);                                                          \
    }                                                                            \
    static R statics(JNIEnv* env, jclass c, jmethodID m, const jvalue* a) {      \
      auto result = env->CallStatic##Kind##MethodA(c, m, a);                     \
      helper::catchAndThrow();                                                   \
      return R(result);                                                          \
    }                                                                            \
  }
JACE_PRIMITIVE_CALL(proxy::types::JInt, Int);
JACE_PRIMITIVE_CALL(proxy::types::JBoolean, Boolean);
JACE_PRIMITIVE_CALL(proxy::types::JFloat, Float);
#undef JACE_PRIMITIVE_CALL

}  // namespace detail

template <typename R>
class JMethod {
 public:
  explicit JMethod(std::string name) : name_(std::move(name)) {}

  std::string signature(const JArguments& arguments) const {
    return "(" + arguments.signatureTypes() + ")" + detail::ResultType<R>::javaClass()->getNameAsType();
  }

  jmethodID getMethodID(const JClass* cls, const JArguments& arguments, bool isStatic) const {
    return detail::lookUpMethod(helper::attach(), cls, name_, signature(arguments), isStatic);
  }

  // An instance method of object's class, called on object.
  R invoke(const proxy::JObject& object, const JArguments& arguments) const {
    jobject target = detail::callTarget(object, name_);
    jmethodID id = getMethodID(object.getJavaJniClass(), arguments, false);
    std::vector<jvalue> values = arguments.asJniValues();
    return detail::Call<R>::instance(helper::attach(), target, id, values.data());
  }

  // A static method of cls.
  R invoke(const JClass* cls, const JArguments& arguments) const {
    jmethodID id = getMethodID(cls, arguments, true);
    std::vector<jvalue> values = arguments.asJniValues();
    return detail::Call<R>::statics(helper::attach(), cls->getClass(), id, values.data());
  }

 private:
  std::string name_;
};

// The body of a proxied member: the arguments in order, the method by name, the call.
template <typename R, typename... Args>
R callMethod(const proxy::JObject& self, const char* name, const Args&... args) {
  JArguments arguments;
  static_cast<void>((arguments << ... << args));
  return JMethod<R>(name).invoke(self, arguments);
}

template <typename R, typename... Args>
R callStaticMethod(const JClass* cls, const char* name, const Args&... args) {
  JArguments arguments;
  static_cast<void>((arguments << ... << args));
  return JMethod<R>(name).invoke(cls, arguments);
}

}  // namespace jace
