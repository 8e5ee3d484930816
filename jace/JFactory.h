#pragma once
// What the registry of proxy classes knows of one class: how to wrap a Java object of it, how to
// throw one as a native exception, and its class object.

#include <jni.h>

#include <memory>

namespace jace {

class JClass;
namespace proxy {
class JValue;
}

class JFactory {
 public:
  virtual ~JFactory();
  // A new proxy of the class holding its own global reference to value.l.
  virtual std::unique_ptr<proxy::JValue> create(jvalue value) = 0;
  // Wraps value.l (a local reference, deleted here) and throws the proxy.
  [[noreturn]] virtual void throwInstance(jvalue value) = 0;
  virtual const JClass* getClass() = 0;
};

}  // namespace jace
