#pragma once
// The base of every proxy value: one JNI value cell.

#include <jni.h>

namespace jace {
class JClass;
namespace proxy {

class JValue {
 public:
  JValue();
  virtual ~JValue();
  // The class object of the value's Java type (for signatures).
  virtual const JClass* getJavaJniClass() const = 0;
  virtual void setJavaJniValue(jvalue value);
  jvalue getJavaJniValue() const;

 protected:
  JValue(const JValue&) = default;
  JValue& operator=(const JValue&) = default;

 private:
  jvalue value_;
};

}  // namespace proxy
}  // namespace jace
