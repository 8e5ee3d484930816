#pragma once
// A Java primitive value of JNI type C; Traits names the type ("int", "I") and the jvalue member.

#include <jni.h>

#include "jace/JClass.h"
#include "jace/proxy/JValue.h"

namespace jace {
namespace proxy {
namespace types {

// Java knows only 0 and 1 for a boolean: any nonzero value is true.
inline jboolean normalise(jboolean value) { return value != 0 ? JNI_TRUE : JNI_FALSE; }
inline jint normalise(jint value) { return value; }
inline jfloat normalise(jfloat value) { return value; }

template <typename C, typename Traits>
class JPrimitive : public JValue {
 public:
  JPrimitive(C value = C()) {  // NOLINT: converts like the C it holds
    jvalue cell{};
    cell.j = 0;
    cell.*Traits::member = normalise(value);
    setJavaJniValue(cell);
  }
  explicit JPrimitive(jvalue value) : JPrimitive(value.*Traits::member) {}

  operator C() const { return get(); }  // NOLINT
  C get() const { return getJavaJniValue().*Traits::member; }

  static const JClass* staticGetJavaJniClass() {
    static PermanentClass javaClass(Traits::name, Traits::type);
    return &javaClass.get();
  }
  const JClass* getJavaJniClass() const override { return staticGetJavaJniClass(); }
};

#define JACE_PRIMITIVE_TYPE(T, C, NAME, TYPE, MEMBER)      \
  struct T##Traits {                                      \
    static constexpr const char* name = NAME;             \
    static constexpr const char* type = TYPE;             \
    static constexpr C jvalue::*member = &jvalue::MEMBER; \
  };                                                      \
  using T = JPrimitive<C, T##Traits>

JACE_PRIMITIVE_TYPE(JInt, jint, "int", "I", i);
JACE_PRIMITIVE_TYPE(JBoolean, jboolean, "boolean", "Z", z);
JACE_PRIMITIVE_TYPE(JFloat, jfloat, "float", "F", f);
#undef JACE_PRIMITIVE_TYPE

}  // namespace types
}  // namespace proxy
}  // namespace jace
