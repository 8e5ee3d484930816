#pragma once
// A proxy of a Java object: its value cell holds a global reference owned by this proxy alone, or
// null (an empty proxy).

#include <jni.h>

#include "jace/JArguments.h"
#include "jace/proxy/JValue.h"

namespace jace {
namespace proxy {

class JObject : public JValue {
 public:
  // Tag of the empty constructors.
  struct NoOp {};
  static const NoOp NO_OP;

  explicit JObject(const NoOp&);
  ~JObject() override;

  // Takes a new reference to other's object before it lets go of its own, so that
  // self-assignment keeps the object.
  JObject& operator=(const JObject& other);

  bool isNull() const;
  // The global reference, or null.
  jobject getJavaJniObject() const;
  // Lets go of the held reference and takes a new global reference to value.l (or holds nothing).
  void setJavaJniValue(jvalue value) override;
  void setJavaJniObject(jobject object);
  // The same with the calling thread's environment at hand.
  void setJavaJniObject(JNIEnv* env, jobject object);
  // Lets go of the held reference and holds a new global reference to the object of `local`, a
  // local reference of the calling thread that the proxy owns and deletes.
  void adoptLocalRef(JNIEnv* env, jobject local);

 protected:
  JObject();
  JObject(const JObject& other);

  // Creates a Java object of getJavaJniClass() with the constructor matching the arguments' types
  // and returns it as a local reference; a Java exception in the constructor is rethrown as its
  // proxy.
  jobject newObject(const JArguments& arguments) const;
  // newObject, then holds a global reference to the result and deletes the local one.
  void adoptNewObject(const JArguments& arguments);
  // The body of a Java constructor of the proxy class: adoptNewObject of the arguments in order.
  template <typename... Args>
  void construct(const Args&... args) {
    JArguments arguments;
    static_cast<void>((arguments << ... << args));
    adoptNewObject(arguments);
  }

 private:
  // Stores the global reference ref and releases the one held before.
  void hold(JNIEnv* env, jobject ref);
};

}  // namespace proxy
}  // namespace jace
