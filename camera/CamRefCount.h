#pragma once
// The reference-count steps of the camera bodies: Cam::ref() is refUp, Cam::unref() deletes
// the camera when refDown reports the last reference (after the lock is released).

#include <mutex>

#include "support/Mutex.h"

namespace drl {

inline void camRefUp(Mutex& lock, int& count) {
  std::lock_guard<Mutex> guard(lock);
  ++count;
}

// True when this was the last reference.
inline bool camRefDown(Mutex& lock, int& count) {
  std::lock_guard<Mutex> guard(lock);
  return --count == 0;
}

}  // namespace drl
