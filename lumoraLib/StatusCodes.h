// Status codes of the C API and their fixed messages.
#pragma once

namespace drl::lumora {

// The public API hands out plain ints; these names are for the library's own code only.
namespace status {
constexpr int kOk = 0;
constexpr int kGeneral = 1000;
constexpr int kFileNotFound = 1002;
constexpr int kBadPodHandle = 1015;
constexpr int kBadServoId = 1022;
constexpr int kBadServoProperty = 1023;
constexpr int kNullPointer = 1032;
constexpr int kJvmInit = 2002;
constexpr int kUnknownHost = 2003;
constexpr int kIo = 2004;
constexpr int kUnsupportedVersion = 2005;
constexpr int kNotNow = 2006;
constexpr int kBufferTooSmall = 2008;
constexpr int kBadMorvekHandle = 2009;
constexpr int kBadBolviHandle = 2010;
constexpr int kBadPodId = 2011;
constexpr int kBadDigoutId = 2012;
constexpr int kBadSensorId = 2013;
constexpr int kNotStarted = 2014;
constexpr int kNoJvm = 2015;
}  // namespace status

// The message of a code; the empty text for a value that is not a status code. Never null.
const char* getErrMsg(int code) noexcept;

}  // namespace drl::lumora
