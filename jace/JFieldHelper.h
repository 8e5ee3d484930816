#pragma once
// Java fields by name and type; reads static fields into a JFieldProxy.

#include <jni.h>

#include <string>

#include "jace/JClass.h"
#include "jace/JFieldProxy.h"
#include "jace/JNIHelper.h"
#include "jace/LocalRef.h"
#include "jace/MemberId.h"
#include "jace/proxy/types/JBoolean.h"
#include "jace/proxy/types/JFloat.h"
#include "jace/proxy/types/JInt.h"

namespace jace {
namespace detail {

template <typename R>
struct StaticRead {
  static R read(JNIEnv* env, jclass c, jfieldID id) {
    LocalRef local(env, env->GetStaticObjectField(c, id));
    helper::catchAndThrow(env);
    return R(local.get());
  }
};

#define JACE_PRIMITIVE_READ(R, Kind)                        \
  template <>                                               \
  struct StaticRead<R> {                                    \
    static R read(JNIEnv* env, jclass c, jfieldID id) {     \
      auto value = env->GetStatic##Kind##Field(c, id);      \
      helper::catchAndThrow(env);                           \
      return R(value);                                      \
    }                                                       \
  }
JACE_PRIMITIVE_READ(proxy::types::JInt, Int);
JACE_PRIMITIVE_READ(proxy::types::JBoolean, Boolean);
JACE_PRIMITIVE_READ(proxy::types::JFloat, Float);
#undef JACE_PRIMITIVE_READ

}  // namespace detail

class JFieldHelper {
 public:
  JFieldHelper(std::string name, const JClass* typeClass);

  // GetStaticFieldID / GetFieldID on cls; a missing field throws JNIException.
  jfieldID getFieldID(const JClass* cls, bool isStatic) const;

  // The value of the static field id of cls, with the field ID and a class reference of its own.
  template <typename R>
  static JFieldProxy<R> readStatic(const JClass* cls, jfieldID id) {
    JNIEnv* env = helper::attach();
    jclass javaClass = cls->getClass();
    R value = detail::StaticRead<R>::read(env, javaClass, id);
    return JFieldProxy<R>(id, javaClass, value);
  }

 private:
  std::string name_;
  const JClass* typeClass_;
};

// A static field of type R by name: its ID is looked up on the first read and kept for the class
// it was found on, as JMethod does for methods (a constant accessor holds its JStaticField as a
// function-local static). The value is read from the VM at every read.
template <typename R>
class JStaticField {
 public:
  constexpr explicit JStaticField(const char* name) : id_(name) {}

  JFieldProxy<R> read(const JClass* cls) const {
    jfieldID id = id_.find(cls);
    if (id == nullptr) id = id_.keep(cls, JFieldHelper(id_.name(), R::staticGetJavaJniClass()).getFieldID(cls, true));
    return JFieldHelper::readStatic<R>(cls, id);
  }

 private:
  FieldId id_;
};

// A read by name that keeps nothing: the field is looked up on each read.
template <typename R>
JFieldProxy<R> readStaticField(const JClass* cls, const char* name) {
  return JStaticField<R>(name).read(cls);
}

}  // namespace jace
