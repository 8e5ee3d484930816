#pragma once
// The extent of one native call on one thread, within which the proxies made on that thread hold
// local references instead of global ones.

#include <jni.h>

namespace jace {

// A global reference costs the VM a lock to make and to drop; a local reference is a slot in the
// calling thread's own table. A proxy that lives for one call on one thread needs no more than a
// local one: while a LocalScope lives on a thread, every proxy made, copied or assigned on that
// thread takes a local reference (and adopts the local result of a Java call as it stands), and
// deletes it again when it lets go of it, as it would a global one. Such a proxy must not outlive
// the scope nor be used on another thread. Outside every scope (and for proxies made before the
// scope began) nothing changes: global references.
//
// A scope also keeps the thread's JNI environment once helper::attach has found it, so that the
// calls within it ask the VM only once. Scopes nest; they are cheap (two variables of the
// thread's).
class LocalScope {
 public:
  LocalScope() noexcept;
  ~LocalScope();
  LocalScope(const LocalScope&) = delete;
  LocalScope& operator=(const LocalScope&) = delete;

  // Whether a scope lives on the calling thread.
  static bool active() noexcept;

  // The environment kept by the calling thread's scopes: null outside a scope and before the
  // first attach within it.
  static JNIEnv* environment() noexcept;
  // Keeps env while a scope lives on the calling thread; does nothing outside.
  static void keepEnvironment(JNIEnv* env) noexcept;
};

}  // namespace jace
