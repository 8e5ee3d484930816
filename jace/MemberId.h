#pragma once
// The JNI ID of one Java member (a method or a field), kept after its first successful lookup.

#include <jni.h>

#include <atomic>

namespace jace {

class JClass;

// An ID is valid for the class it was looked up on as long as that class stays loaded; the class
// objects keep a global reference to their Java class for the life of the process, so an ID found
// through one stays valid. The ID is kept for that class object only: asked for another one, the
// member is looked up as if nothing were kept.
//
// Meant as a function-local static of one member's body (one per member: the name and the types
// of the call must not vary): constant-initialised and never destroyed, so that calls made while
// the process exits still find it. Any number of threads may use it at once; of two first lookups
// that finish together one is kept.
template <typename Id>
class MemberId {
 public:
  constexpr explicit MemberId(const char* name) : name_(name) {}
  MemberId(const MemberId&) = delete;
  MemberId& operator=(const MemberId&) = delete;

  const char* name() const { return name_; }

  // The kept ID for cls, or null when none is kept for it.
  Id find(const JClass* cls) const {
    return class_.load(std::memory_order_acquire) == cls ? id_.load(std::memory_order_relaxed) : nullptr;
  }

  // Keeps id for cls unless an ID is kept (or being kept) already; returns id either way.
  Id keep(const JClass* cls, Id id) const {
    const JClass* expected = nullptr;
    // Readers compare with a real class object only, so the claim is never taken for one.
    if (class_.compare_exchange_strong(expected, claimed(), std::memory_order_acquire)) {
      id_.store(id, std::memory_order_relaxed);
      class_.store(cls, std::memory_order_release);
    }
    return id;
  }

 private:
  const JClass* claimed() const { return reinterpret_cast<const JClass*>(this); }

  const char* name_;
  mutable std::atomic<const JClass*> class_{nullptr};
  mutable std::atomic<Id> id_{nullptr};
};

using MethodId = MemberId<jmethodID>;
using FieldId = MemberId<jfieldID>;

}  // namespace jace
