#ifndef DRL_SUPPORT_NODESTROY_H
#define DRL_SUPPORT_NODESTROY_H

#include <new>
#include <utility>

// Holds a T that is constant-initialised (T needs a constexpr constructor) and never destroyed,
// so it stays usable from static destructors of other translation units at unload.
template <typename T>
class NoDestroy {
 public:
  template <typename... Args>
  constexpr explicit NoDestroy(Args&&... args) : value_(std::forward<Args>(args)...) {}
  ~NoDestroy() {}
  NoDestroy(const NoDestroy&) = delete;
  NoDestroy& operator=(const NoDestroy&) = delete;

  T& get() { return value_; }
  T* operator->() { return &value_; }

 private:
  union {
    T value_;
  };
};

#endif
