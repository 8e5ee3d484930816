/*
 * Turns Java results into what a C caller can hold, answering a null proxy here before any call is
 * made on it.
 */
#include "lumoraLib/ObjectFrame.h"

namespace drl::lumora {

int returnText(const JString& text, char* buffer, int size, int* outLength) {
  if (text.isNull()) return fillClientString(buffer, "", size, outLength);
  return fillClientString(buffer, text.getCString().c_str(), size, outLength);
}

int bolviHandleOrZero(const api::Lumora& root, const api::Bolvi& bolvi) {
  return bolvi.isNull() ? 0 : root.getBolviHandle(bolvi).get();
}

}  // namespace drl::lumora
