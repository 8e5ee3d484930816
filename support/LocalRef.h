#pragma once
// Deletes a JNI local reference when the scope ends, unless released to the caller. The reference
// keeps its own type: LocalRef cls(env, env->FindClass(...)) holds a jclass. Header-only and free
// of the JNI bridge, so that both libraries use it: the natives of drlBolviJni, and the proxy
// layer of drlLumoraLib, whose threads attached from C never return to Java and free their local
// references only here.

#include <jni.h>

namespace drl {

template <typename T = jobject>
class LocalRef {
 public:
  LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
  ~LocalRef() {
    if (ref_ != nullptr) env_->DeleteLocalRef(ref_);
  }
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  T get() const { return ref_; }
  T release() {
    T ref = ref_;
    ref_ = nullptr;
    return ref;
  }

 private:
  JNIEnv* env_;
  T ref_;
};

}  // namespace drl
