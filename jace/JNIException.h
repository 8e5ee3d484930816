#pragma once
// The layer's own failure: a class, member or constructor that cannot be found, a thread that cannot
// be attached, a VM that cannot be loaded or created. Java exceptions arrive as proxy exceptions
// instead (see helper::catchAndThrow).

#include <exception>
#include <string>

namespace jace {

class JNIException : public std::exception {
 public:
  explicit JNIException(std::string message);
  const char* what() const noexcept override;

 private:
  std::string message_;
};

}  // namespace jace
