/*
 * Resolves a field's JNI ID from its name and its type's signature, for static and instance fields
 * alike.
 */
#include "jace/JFieldHelper.h"

#include <utility>

#include "jace/JNIException.h"

namespace jace {

JFieldHelper::JFieldHelper(std::string name, const JClass* typeClass) : name_(std::move(name)), typeClass_(typeClass) {}

jfieldID JFieldHelper::getFieldID(const JClass* cls, bool isStatic) const {
  JNIEnv* env = helper::attach();
  jclass javaClass = cls->getClass();
  const std::string& signature = typeClass_->getNameAsType();
  // The two kinds have separate lookups: asking for the wrong kind fails just like a misspelt
  // name.
  jfieldID id = isStatic ? env->GetStaticFieldID(javaClass, name_.c_str(), signature.c_str())
                         : env->GetFieldID(javaClass, name_.c_str(), signature.c_str());
  if (id == nullptr) {
    // Clears the pending NoSuchFieldError before the C++ exception replaces it.
    env->ExceptionClear();
    throw JNIException("JFieldHelper::getFieldID\nUnable to find field <" + name_ + "> with signature <" + signature +
                       ">");
  }
  return id;
}

}  // namespace jace
