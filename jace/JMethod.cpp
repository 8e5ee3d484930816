#include "jace/JMethod.h"

#include "jace/JNIException.h"

namespace jace {
namespace detail {

jmethodID lookUpMethod(JNIEnv* env, const JClass* cls, const std::string& name, const std::string& signature,
                       bool isStatic) {
  jclass javaClass = cls->getClass();
  jmethodID id = isStatic ? env->GetStaticMethodID(javaClass, name.c_str(), signature.c_str())
                          : env->GetMethodID(javaClass, name.c_str(), signature.c_str());
  // The failed lookup leaves a Java error pending, and most JNI functions must not be called until
  // it is cleared.
  if (id == nullptr) {
    env->ExceptionClear();
    throw JNIException("JMethod::getMethodID\nUnable to find method <" + name + "> with signature <" + signature +
                       ">");
  }
  return id;
}

jobject callTarget(const proxy::JObject& object, const char* name) {
  jobject target = object.getJavaJniObject();
  if (target == nullptr) {
    throw JNIException(std::string("JMethod::invoke\nThe method <") + name + "> was called on an empty proxy of " +
                       object.getJavaJniClass()->getName());
  }
  return target;
}

}  // namespace detail
}  // namespace jace
