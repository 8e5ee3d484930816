#pragma once
// The extent of one native call on one thread, within which the thread's JNI environment is asked
// for once.

#include <jni.h>

namespace jace {

// Every proxy operation attaches the calling thread first. Within one call of the C API the thread
// stays attached, so while a CallScope lives on a thread, helper::attach keeps the environment it
// found and hands it out again without asking the VM. Scopes nest; they are cheap (two variables
// of the thread's). Outside every scope nothing changes.
class CallScope {
 public:
  CallScope() noexcept;
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  // Whether a scope lives on the calling thread.
  static bool active() noexcept;

  // The environment kept by the calling thread's scopes: null outside a scope and before the
  // first attach within it.
  static JNIEnv* environment() noexcept;
  // Keeps env while a scope lives on the calling thread; does nothing outside.
  static void keepEnvironment(JNIEnv* env) noexcept;
};

}  // namespace jace
