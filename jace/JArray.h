#pragma once
// Proxy of a Java array of T (a proxy class, String, JInt, JBoolean or JFloat). Its class object ("[" +
// the element's type) is made on first use.

#include <jni.h>

#include <string>
#include <vector>

#include "jace/JClass.h"
#include "jace/JNIException.h"
#include "jace/JNIHelper.h"
#include "jace/LocalRef.h"
#include "jace/proxy/java/lang/Object.h"
#include "jace/proxy/types/JBoolean.h"
#include "jace/proxy/types/JFloat.h"
#include "jace/proxy/types/JInt.h"

namespace jace {
namespace detail {

template <typename T>
struct ArrayAccess {
  static jobject make(JNIEnv* env, jsize length) {
    return env->NewObjectArray(length, T::staticGetJavaJniClass()->getClass(), nullptr);
  }
  static T get(JNIEnv* env, jobject array, jsize index) {
    LocalRef element(env, env->GetObjectArrayElement(static_cast<jobjectArray>(array), index));
    helper::catchAndThrow(env);
    return T(element.get());
  }
  static void set(JNIEnv* env, jobject array, jsize index, const T& value) {
    env->SetObjectArrayElement(static_cast<jobjectArray>(array), index, value.getJavaJniObject());
    helper::catchAndThrow(env);
  }
};

// Arrays of a primitive type: the JNI functions of their own kind; the object ones must never see them.
#define JACE_PRIMITIVE_ARRAY(R, C, Kind)                                                    \
  template <>                                                                              \
  struct ArrayAccess<R> {                                                                  \
    static jobject make(JNIEnv* env, jsize length) { return env->New##Kind##Array(length); } \
    static R get(JNIEnv* env, jobject array, jsize index) {                                \
      C value{};                                                                           \
      env->Get##Kind##ArrayRegion(static_cast<C##Array>(array), index, 1, &value);         \
      helper::catchAndThrow(env);                                                          \
      return R(value);                                                                     \
    }                                                                                      \
    static void set(JNIEnv* env, jobject array, jsize index, const R& value) {             \
      C cell = value;                                                                      \
      env->Set##Kind##ArrayRegion(static_cast<C##Array>(array), index, 1, &cell);          \
      helper::catchAndThrow(env);                                                          \
    }                                                                                      \
  }
// Kind is pasted into the function names and C into the array type: this line gives NewIntArray,
// GetIntArrayRegion and SetIntArrayRegion on a jintArray. A region of length 1 copies a single
// cell, so there is no pinned buffer to release.
JACE_PRIMITIVE_ARRAY(proxy::types::JInt, jint, Int);
JACE_PRIMITIVE_ARRAY(proxy::types::JBoolean, jboolean, Boolean);
JACE_PRIMITIVE_ARRAY(proxy::types::JFloat, jfloat, Float);
#undef JACE_PRIMITIVE_ARRAY

}  // namespace detail

template <typename T>
class JArray : public virtual proxy::java::lang::Object {
 public:
  // Empty.
  JArray() : proxy::JObject(NO_OP), Object(NO_OP) {}
  explicit JArray(const NoOp&) : proxy::JObject(NO_OP), Object(NO_OP) {}
  explicit JArray(jvalue value) : proxy::JObject(NO_OP), Object(NO_OP) { setJavaJniValue(value); }
  explicit JArray(jobject object) : proxy::JObject(NO_OP), Object(NO_OP) { setJavaJniObject(object); }
  // Copies the reference, not the elements: both proxies then name the same Java array, and a set
  // through one shows in the other.
  JArray(const JArray& other) : proxy::JObject(NO_OP), Object(NO_OP) { setJavaJniObject(other.getJavaJniObject()); }
  JArray& operator=(const JArray& other) = default;
  ~JArray() override = default;

  // A new Java array of the elements.
  explicit JArray(const std::vector<T>& elements) : proxy::JObject(NO_OP), Object(NO_OP) {
    if (elements.size() > static_cast<std::size_t>(INT32_MAX)) throw JNIException("JArray::JArray\nToo many elements.");
    JNIEnv* env = helper::attach();
    auto length = static_cast<jsize>(elements.size());
    LocalRef made(env, detail::ArrayAccess<T>::make(env, length));
    helper::catchAndThrow(env);
    if (made.get() == nullptr) throw JNIException("JArray::JArray\nUnable to create the Java array.");
    for (jsize i = 0; i < length; ++i) detail::ArrayAccess<T>::set(env, made.get(), i, elements[static_cast<std::size_t>(i)]);
    setJavaJniObject(made.get());
  }

  static const JClass* staticGetJavaJniClass() {
    static PermanentClass javaClass("[" + T::staticGetJavaJniClass()->getNameAsType());
    return &javaClass.get();
  }
  const JClass* getJavaJniClass() const override { return staticGetJavaJniClass(); }

  jsize length() const {
    JNIEnv* env = helper::attach();
    return env->GetArrayLength(static_cast<jarray>(target("length")));
  }

  // An index outside the array arrives as java::lang::IndexOutOfBoundsException.
  T get(jsize index) const { return detail::ArrayAccess<T>::get(helper::attach(), target("get"), index); }
  // Returns a copy, so assigning to array[i] does not change the Java array; use set for that.
  T operator[](jsize index) const { return get(index); }
  void set(jsize index, const T& value) { detail::ArrayAccess<T>::set(helper::attach(), target("set"), index, value); }

 private:
  // JNI array functions must not be given null, so length, get and set fetch the reference through
  // here; operation puts the caller's name in the message.
  jobject target(const char* operation) const {
    jobject array = getJavaJniObject();
    if (array == nullptr) throw JNIException(std::string("JArray::") + operation + "\nThe array proxy is empty.");
    return array;
  }
};

}  // namespace jace
