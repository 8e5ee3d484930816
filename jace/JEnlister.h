#pragma once
// The registration of one proxy class: once constructed, it is in the registry under the class's
// dotted Java name. The proxy classes' own registrations (permanent()) are never destroyed; any
// other leaves the registry again when it is destroyed.

#include <jni.h>

#include <memory>

#include "jace/JFactory.h"
#include "jace/JNIHelper.h"
#include "jace/LocalRef.h"
#include "support/NoDestroy.h"

namespace jace {

template <typename T>
class JEnlister : public JFactory {
 public:
  JEnlister() { helper::enlist(this); }
  ~JEnlister() override { helper::delist(this); }
  JEnlister(const JEnlister&) = delete;
  JEnlister& operator=(const JEnlister&) = delete;

  // The registration that the proxy class T keeps (its static member `enlister`): never destroyed,
  // so that a Java exception still finds its proxy while the process exits, also on other threads
  // during static destruction.
  static JEnlister& permanent() {
    static NoDestroy<JEnlister> registration;
    return registration.get();
  }

  std::unique_ptr<proxy::JValue> create(jvalue value) override { return std::make_unique<T>(value); }

  [[noreturn]] void throwInstance(jvalue value) override {
    LocalRef local(helper::attach(), value.l);
    T instance(value);
    throw instance;
  }

  const JClass* getClass() override { return T::staticGetJavaJniClass(); }
};

}  // namespace jace
