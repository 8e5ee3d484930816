/*
 * Gives access to the Java list of pod actions without creating an object. Its methods and fields
 * are static, so each goes through staticGetJavaJniClass(), and the numbers stay defined in Java
 * alone.
 */
#include "lumoraLib/proxies/PodAction.h"

#include "jace/JFieldHelper.h"
#include "jace/JMethod.h"

namespace jace::proxy::com::dralo::lumora {

JACE_PROXY_DEFINE(PodAction, "com/dralo/lumora/PodAction", JACE_OBJECT_BASES);

::jace::JArray<::jace::proxy::types::JInt> PodAction::getAll() {
  // The nested template type stands for a Java int[], whose JNI signature is [I.
  return ::jace::callStaticMethod<::jace::JArray<::jace::proxy::types::JInt>>(staticGetJavaJniClass(), "getAll");
}
::jace::proxy::types::JInt PodAction::getCount() {
  return ::jace::callStaticMethod<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "getCount");
}
::jace::proxy::java::lang::String PodAction::getName(::jace::proxy::types::JInt a0) {
  // Hands the number to Java for its text; no name table is kept in C++ that could drift from the
  // Java one.
  return ::jace::callStaticMethod<::jace::proxy::java::lang::String>(staticGetJavaJniClass(), "getName", a0);
}
::jace::JFieldProxy<::jace::proxy::types::JInt> PodAction::IDLE() {
  // The string must match the Java field name exactly, capitals included, because fields are
  // looked up by name and type.
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "IDLE");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> PodAction::STOPPING() {
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "STOPPING");
}
::jace::JFieldProxy<::jace::proxy::types::JInt> PodAction::WORKING() {
  return ::jace::readStaticField<::jace::proxy::types::JInt>(staticGetJavaJniClass(), "WORKING");
}

}  // namespace jace::proxy::com::dralo::lumora
