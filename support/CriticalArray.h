#pragma once
// A primitive array's elements in the JNI critical region, left again when the scope ends (also
// when C++ unwinds through it), so that no JNI call and no exception conversion happens inside it.

#include <jni.h>

namespace drl {

class CriticalArray {
 public:
  // releaseMode: 0 copies changes back, JNI_ABORT discards them (for arrays only read).
  CriticalArray(JNIEnv* env, jarray array, jint releaseMode)
      : env_(env), array_(array), mode_(releaseMode),
        elements_(env->GetPrimitiveArrayCritical(array, nullptr)) {}
  ~CriticalArray() {
    if (elements_ != nullptr) env_->ReleasePrimitiveArrayCritical(array_, elements_, mode_);
  }
  CriticalArray(const CriticalArray&) = delete;
  CriticalArray& operator=(const CriticalArray&) = delete;
  // Null when the VM could not give the elements.
  void* get() const { return elements_; }

 private:
  JNIEnv* env_;
  jarray array_;
  jint mode_;
  void* elements_;
};

}  // namespace drl
