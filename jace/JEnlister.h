#pragma once
// The registration of one proxy class: constructed during static initialisation, it enters itself
// in the registry under the class's dotted Java name.

#include <jni.h>

#include <memory>

#include "jace/JFactory.h"
#include "jace/JNIHelper.h"
#include "jace/LocalRef.h"

namespace jace {

template <typename T>
class JEnlister : public JFactory {
 public:
  JEnlister() { helper::enlist(this); }
  ~JEnlister() override { helper::delist(this); }
  JEnlister(const JEnlister&) = delete;
  JEnlister& operator=(const JEnlister&) = delete;

  std::unique_ptr<proxy::JValue> create(jvalue value) override { return std::make_unique<T>(value); }

  [[noreturn]] void throwInstance(jvalue value) override {
    LocalRef local(helper::attach(), value.l);
    T instance(value);
    throw instance;
  }

  const JClass* getClass() override { return T::staticGetJavaJniClass(); }
};

}  // namespace jace
