/*
 * Stores the message by value and hands it out through what().
 */
#include "jace/JNIException.h"

#include <utility>

namespace jace {

JNIException::JNIException(std::string message) : message_(std::move(message)) {}

const char* JNIException::what() const noexcept { return message_.c_str(); }

}  // namespace jace
