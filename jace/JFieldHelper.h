#pragma once
// A Java field by name and type; reads static fields into a JFieldProxy.

#include <jni.h>

#include <string>

#include "jace/JClass.h"
#include "jace/JFieldProxy.h"
#include "jace/JNIHelper.h"
#include "jace/LocalRef.h"
#include "jace/proxy/types/JBoolean.h"
#include "jace/proxy/types/JFloat.h"
#include "jace/proxy/types/JInt.h"

namespace jace {
namespace detail {

template <typename R>
struct StaticRead {
  static R read(JNIEnv* env, jclass c, jfieldID id) {
    LocalRef local(env, env->GetStaticObjectField(c, id));
    helper::catchAndThrow();
    return R(local.get());
  }
};

#define JACE_PRIMITIVE_READ(R, Kind)                        \
  template <>                                               \
  struct StaticRead<R> {                                    \
    static R read(JNIEnv* env, jclass c, jfieldID id) {     \
      auto value = env->GetStatic##Kind##Field(c, id);      \
      helper::catchAndThrow();                              \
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

  template <typename R>
  JFieldProxy<R> readStatic(const JClass* cls) const {
    jfieldID id = getFieldID(cls, true);
    JNIEnv* env = helper::attach();
    jclass javaClass = cls->getClass();
    R value = detail::StaticRead<R>::read(env, javaClass, id);
    return JFieldProxy<R>(id, javaClass, value);
  }

 private:
  std::string name_;
  const JClass* typeClass_;
};

// The accessor of a static field: reads field `name` of type R from cls.
template <typename R>
JFieldProxy<R> readStaticField(const JClass* cls, const char* name) {
  return JFieldHelper(name, R::staticGetJavaJniClass()).readStatic<R>(cls);
}

}  // namespace jace
