#pragma once
// Java methods by name: looked up once per member and kept, and the calls of each result kind.

#include <jni.h>

#include <string>

#include "jace/JArguments.h"
#include "jace/JClass.h"
#include "jace/JNIHelper.h"
#include "jace/LocalRef.h"
#include "jace/MemberId.h"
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
jobject callTarget(const proxy::JObject& object, const char* name);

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
    helper::catchAndThrow(env);
    R wrapped{proxy::JObject::NO_OP};
    wrapped.adoptLocalRef(env, local.release());
    return wrapped;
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
    helper::catchAndThrow(env);
  }
  static void statics(JNIEnv* env, jclass c, jmethodID m, const jvalue* a) {
    env->CallStaticVoidMethodA(c, m, a);
    helper::catchAndThrow(env);
  }
};

#define JACE_PRIMITIVE_CALL(R, Kind)                                             \
  template <>                                                                    \
  struct Call<R> {                                                               \
    static R instance(JNIEnv* env, jobject o, jmethodID m, const jvalue* a) {    \
      auto result = env->Call##Kind##MethodA(o, m, a);                           \
      helper::catchAndThrow(env);                                                \
      return R(result);                                                          \
    }                                                                            \
    static R statics(JNIEnv* env, jclass c, jmethodID m, const jvalue* a) {      \
      auto result = env->CallStatic##Kind##MethodA(c, m, a);                     \
      helper::catchAndThrow(env);                                                \
      return R(result);                                                          \
    }                                                                            \
  }
JACE_PRIMITIVE_CALL(proxy::types::JInt, Int);
JACE_PRIMITIVE_CALL(proxy::types::JBoolean, Boolean);
JACE_PRIMITIVE_CALL(proxy::types::JFloat, Float);
#undef JACE_PRIMITIVE_CALL

}  // namespace detail

// A Java method by name. Its ID is looked up by the name and the signature built from the argument
// and result types on the first call, and kept for the class it was found on (see MemberId): a
// proxied member holds its JMethod as a function-local static, so that only its first call asks
// the VM. A missing class or method fails with JNIException at every call, since nothing is kept
// for it.
template <typename R>
class JMethod {
 public:
  constexpr explicit JMethod(const char* name) : id_(name) {}

  const char* name() const { return id_.name(); }

  std::string signature(const JArguments& arguments) const {
    return "(" + arguments.signatureTypes() + ")" + detail::ResultType<R>::javaClass()->getNameAsType();
  }

  // The VM's ID of the method on cls for the arguments' types; asks the VM every time.
  jmethodID getMethodID(const JClass* cls, const JArguments& arguments, bool isStatic) const {
    return detail::lookUpMethod(helper::attach(), cls, name(), signature(arguments), isStatic);
  }

  // An instance method of object's class, called on object with the arguments in order.
  template <typename... Args>
  R invoke(const proxy::JObject& object, const Args&... args) const {
    jobject target = detail::callTarget(object, name());
    jmethodID id = methodId(object.getJavaJniClass(), false, args...);
    jvalue values[] = {args.getJavaJniValue()..., jvalue{}};
    return detail::Call<R>::instance(helper::attach(), target, id, values);
  }

  // A static method of cls.
  template <typename... Args>
  R invokeStatic(const JClass* cls, const Args&... args) const {
    jmethodID id = methodId(cls, true, args...);
    jvalue values[] = {args.getJavaJniValue()..., jvalue{}};
    return detail::Call<R>::statics(helper::attach(), cls->getClass(), id, values);
  }

 private:
  template <typename... Args>
  jmethodID methodId(const JClass* cls, bool isStatic, const Args&... args) const {
    if (jmethodID kept = id_.find(cls)) return kept;
    JArguments arguments;
    static_cast<void>((arguments << ... << args));
    return id_.keep(cls, getMethodID(cls, arguments, isStatic));
  }

  MethodId id_;
};

// A call by name that keeps nothing: the method is looked up on each call.
template <typename R, typename... Args>
R callMethod(const proxy::JObject& self, const char* name, const Args&... args) {
  return JMethod<R>(name).invoke(self, args...);
}

template <typename R, typename... Args>
R callStaticMethod(const JClass* cls, const char* name, const Args&... args) {
  return JMethod<R>(name).invokeStatic(cls, args...);
}

}  // namespace jace
