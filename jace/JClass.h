#pragma once
// Class objects: the name of a Java type, its type signature and, found on first use, a global
// reference to the Java class.

#include <jni.h>

#include <atomic>
#include <mutex>
#include <string>

#include "support/NoDestroy.h"

namespace jace {

class JClass {
 public:
  virtual ~JClass();
  // "com/dralo/lumora/Pod", "[I", "int".
  virtual const std::string& getName() const = 0;
  // The JNI type signature: "Lcom/dralo/lumora/Pod;", "[I", "I".
  virtual const std::string& getNameAsType() const = 0;
  // The Java class as a global reference kept by the class object; looked up on the first call and
  // again after every failed lookup. Throws JNIException when it cannot be found.
  virtual jclass getClass() const = 0;
};

class JClassImpl : public JClass {
 public:
  // A class by its slash path ("com/dralo/lumora/Pod") or an array class by its signature ("[I").
  explicit JClassImpl(std::string path);
  // A type whose signature is not derived from its name (the primitive types).
  JClassImpl(std::string name, std::string nameAsType);
  // Releases nothing: the class reference is left to the VM's end (see PermanentClass).
  ~JClassImpl() override;

  JClassImpl(const JClassImpl&) = delete;
  JClassImpl& operator=(const JClassImpl&) = delete;

  const std::string& getName() const override;
  const std::string& getNameAsType() const override;
  jclass getClass() const override;

 private:
  std::string name_;
  std::string nameAsType_;
  mutable std::mutex lookupMutex_;
  mutable std::atomic<jclass> class_{nullptr};
};

// How every class object of the layer is kept: made on first use and never destroyed, so that calls
// made while the process exits (from atexit handlers, from other threads during static
// destruction) still find it. Its class reference is the VM's to drop at its own end. JClassImpl
// has no constexpr constructor, so a PermanentClass is always a function-local static, made on
// its first use (a namespace-scope one would be dynamically initialised, in no set order).
using PermanentClass = NoDestroy<JClassImpl>;

}  // namespace jace
