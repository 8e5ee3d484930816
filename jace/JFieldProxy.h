#pragma once
// The value of a static Java field, read at the time of the call: a proxy of the field's type that
// also keeps the field ID and its own global reference to the class.

#include <jni.h>

#include "jace/JNIHelper.h"

namespace jace {

template <typename R>
class JFieldProxy : public R {
 public:
  JFieldProxy(jfieldID id, jclass cls, const R& value)
      : R(value), id_(id), class_(static_cast<jclass>(helper::newGlobalRef(helper::attach(), cls))) {}
  JFieldProxy(const JFieldProxy& other)
      : R(other), id_(other.id_), class_(static_cast<jclass>(helper::newGlobalRef(helper::attach(), other.class_))) {}
  JFieldProxy& operator=(const JFieldProxy& other) {
    if (this != &other) {
      jclass fresh = static_cast<jclass>(helper::newGlobalRef(helper::attach(), other.class_));
      R::operator=(other);
      helper::releaseGlobalRef(class_);
      class_ = fresh;
      id_ = other.id_;
    }
    return *this;
  }
  ~JFieldProxy() override { helper::releaseGlobalRef(class_); }

  jfieldID getFieldID() const { return id_; }
  jclass getFieldClass() const { return class_; }

 private:
  jfieldID id_;
  jclass class_;
};

}  // namespace jace
