// The camera's reference count, the same in every body: the last unref() destroys the camera,
// after the count's lock is released.
#include <mutex>

#include "camera/Cam.h"

void Cam::ref() {
  std::lock_guard<Mutex> guard(refLock_);
  ++refCount_;
}

void Cam::unref() {
  bool last;
  {
    std::lock_guard<Mutex> guard(refLock_);
    last = --refCount_ == 0;
  }
  if (last) delete this;
}
