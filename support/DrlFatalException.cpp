/*
 * Keeps an error's origin, text and 32-bit code, copying the strings so the caller's buffers may
 * go away once the exception is built. Pointers from what and who stay valid only while the
 * exception lives and is not assigned to.
 */
#include "support/DrlFatalException.h"

namespace {
// Building a std::string from a null pointer is undefined behaviour, hence this step.
const char* orEmpty(const char* text) { return text ? text : ""; }
}  // namespace

DrlFatalException::DrlFatalException() : who_("unknown") {}

DrlFatalException::DrlFatalException(const char* what) : who_("unknown"), what_(orEmpty(what)) {}

DrlFatalException::DrlFatalException(const char* who, const char* what)
    : who_(orEmpty(who)), what_(orEmpty(what)) {}

DrlFatalException::DrlFatalException(const char* who, const char* what, uint32_t why)
    : who_(orEmpty(who)), what_(orEmpty(what)), why_(why) {}

// who_ stays empty here, not "unknown".
DrlFatalException::DrlFatalException(const char* what, uint32_t why)
    : what_(orEmpty(what)), why_(why) {}

DrlFatalException::DrlFatalException(const DrlFatalException& other) = default;
DrlFatalException& DrlFatalException::operator=(const DrlFatalException& other) = default;
DrlFatalException::~DrlFatalException() = default;

const char* DrlFatalException::what() const noexcept { return what_.c_str(); }
const char* DrlFatalException::who() const noexcept { return who_.c_str(); }
uint32_t DrlFatalException::why() const noexcept { return why_; }
