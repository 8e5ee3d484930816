// drlLib_getVersion and drlLib_getErrMsg: the library itself, usable before the VM start.
#include "lumoraLib/include/drlLumoraLib.h"

#include "lumoraLib/CallGuard.h"
#include "lumoraLib/StatusCodes.h"
#include "lumoraLib/TextReturn.h"

namespace {
constexpr int kLibraryVersion = 0x01000000;
}

extern "C" {

// Answers from a constant, so it needs neither the root object nor guardedCall: a null pointer is
// the one failure it reports.
DRL_LUMORA_API int drlLib_getVersion(int* outVersion) {
  if (outVersion == nullptr) return drl::lumora::status::kNullPointer;
  *outVersion = kLibraryVersion;
  return drl::lumora::status::kOk;
}

// The code is not checked here; whatever getErrMsg gives for it goes out through fillClientString.
DRL_LUMORA_API int drlLib_getErrMsg(int code, char* buffer, int size, int* outLength) {
  return drl::lumora::guardedCall(
      [&] { return drl::lumora::fillClientString(buffer, drl::lumora::getErrMsg(code), size, outLength); });
}

}  // extern "C"
