#pragma once
// The members every proxy class has: the value, reference, copy and empty constructors, the class
// lookup and the enlister. A proxy class declares them with JACE_PROXY_DECLARE(T) and defines them
// with JACE_PROXY_DEFINE(T, "slash/path", base initialisers...), where the initialisers build every
// base empty so that only T's own constructor body takes an object. The class object and the
// registration (`enlister`) are never destroyed: calls made while the process exits use both.

#include <jni.h>

#include "jace/JClass.h"
#include "jace/JEnlister.h"
#include "jace/proxy/JObject.h"

#define JACE_PROXY_DECLARE(T)                                    \
 public:                                                          \
  explicit T(jvalue value);                                       \
  explicit T(jobject object);                                     \
  T(const T& other);                                              \
  explicit T(const ::jace::proxy::JObject::NoOp&);                \
  ~T() override;                                                  \
  T& operator=(const T& other) = default;                         \
  static const ::jace::JClass* staticGetJavaJniClass();           \
  const ::jace::JClass* getJavaJniClass() const override;         \
  static ::jace::JEnlister<T>& enlister

#define JACE_PROXY_DEFINE(T, PATH, ...)                                                          \
  T::T(jvalue value) : __VA_ARGS__ { setJavaJniValue(value); }                                   \
  T::T(jobject object) : __VA_ARGS__ { setJavaJniObject(object); }                               \
  T::T(const T& other) : __VA_ARGS__ { setJavaJniObject(other.getJavaJniObject()); }             \
  T::T(const ::jace::proxy::JObject::NoOp&) : __VA_ARGS__ {}                                     \
  T::~T() = default;                                                                             \
  const ::jace::JClass* T::staticGetJavaJniClass() {                                             \
    static ::jace::PermanentClass javaClass(PATH);                                               \
    return &javaClass.get();                                                                     \
  }                                                                                              \
  const ::jace::JClass* T::getJavaJniClass() const { return staticGetJavaJniClass(); }           \
  ::jace::JEnlister<T>& T::enlister = ::jace::JEnlister<T>::permanent()

// Bases of a proxy of a class that is not an exception.
#define JACE_OBJECT_BASES                                 \
  ::jace::proxy::JObject(::jace::proxy::JObject::NO_OP), \
      ::jace::proxy::java::lang::Object(::jace::proxy::JObject::NO_OP)

// Bases of an exception proxy whose direct base is PARENT.
#define JACE_EXCEPTION_BASES(PARENT)                                                          \
  JACE_OBJECT_BASES, ::jace::proxy::java::io::Serializable(::jace::proxy::JObject::NO_OP), \
      PARENT(::jace::proxy::JObject::NO_OP)

// The four Java constructors of an exception proxy: (Throwable cause), (String message, Throwable
// cause), (String message) and ().
#define JACE_EXCEPTION_CONSTRUCTORS_DECLARE(T)                                                    \
  explicit T(::jace::proxy::java::lang::Throwable cause);                                         \
  T(::jace::proxy::java::lang::String message, ::jace::proxy::java::lang::Throwable cause);       \
  explicit T(::jace::proxy::java::lang::String message);                                          \
  T()

#define JACE_EXCEPTION_CONSTRUCTORS_DEFINE(T, ...)                                                     \
  T::T(::jace::proxy::java::lang::Throwable cause) : __VA_ARGS__ { construct(cause); }                 \
  T::T(::jace::proxy::java::lang::String message, ::jace::proxy::java::lang::Throwable cause)          \
      : __VA_ARGS__ {                                                                                  \
    construct(message, cause);                                                                         \
  }                                                                                                    \
  T::T(::jace::proxy::java::lang::String message) : __VA_ARGS__ { construct(message); }                \
  T::T() : __VA_ARGS__ { construct(); }
