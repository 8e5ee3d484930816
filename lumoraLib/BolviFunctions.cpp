// drlBolvi_*: one controller, named by its handle.
#include "jace/proxy/java/lang/IndexOutOfBoundsException.h"
#include "lumoraLib/ObjectFrame.h"
#include "lumoraLib/include/drlLumoraLib.h"

using namespace drl::lumora;

extern "C" {

// Follows the controller to its connection, then has root turn that proxy into the int handle C
// code can hold. The null test of outConnection is evaluated before handleCall starts, ahead of
// the lambda that uses the pointer.
DRL_LUMORA_API int drlBolvi_getMorvekConnection(int bolvi, int* outConnection) {
  return handleCall<api::Bolvi>(bolvi, outConnection != nullptr, [&](const api::Lumora& root, const api::Bolvi& b) {
    return storeInt(outConnection, root.getMorvekConnectionHandle(b.getMorvekConnection()));
  });
}

// Hands textOf the getter as a member pointer, with buffer, size and outLength passed on unchecked
// from here.
DRL_LUMORA_API int drlBolvi_getName(int bolvi, char* buffer, int size, int* outLength) {
  return textOf(bolvi, &api::Bolvi::getName, buffer, size, outLength);
}

DRL_LUMORA_API int drlBolvi_getSerialNumber(int bolvi, char* buffer, int size, int* outLength) {
  return textOf(bolvi, &api::Bolvi::getSerialNumber, buffer, size, outLength);
}

DRL_LUMORA_API int drlBolvi_getFirmwareVersion(int bolvi, char* buffer, int size, int* outLength) {
  return textOf(bolvi, &api::Bolvi::getFirmwareVersion, buffer, size, outLength);
}

DRL_LUMORA_API int drlBolvi_getConfigName(int bolvi, char* buffer, int size, int* outLength) {
  return textOf(bolvi, &api::Bolvi::getConfigName, buffer, size, outLength);
}

DRL_LUMORA_API int drlBolvi_getConfigId(int bolvi, int* outValue) {
  return intOf(bolvi, &api::Bolvi::getConfigId, outValue);
}

DRL_LUMORA_API int drlBolvi_getPropertyHeartbeatInterval(int bolvi, int* outValue) {
  return intOf(bolvi, &api::Bolvi::getPropertyHeartbeatInterval, outValue);
}

DRL_LUMORA_API int drlBolvi_getSensorHeartbeatInterval(int bolvi, int* outValue) {
  return intOf(bolvi, &api::Bolvi::getSensorHeartbeatInterval, outValue);
}

// The count is a separate call from drlBolvi_getPod, so a count read earlier is no guarantee for a
// later index.
DRL_LUMORA_API int drlBolvi_getPodCount(int bolvi, int* outCount) {
  return intOf(bolvi, &api::Bolvi::getPodCount, outCount);
}

// The index has no range check here: it goes to getPod as a JInt, and an IndexOutOfBoundsException
// is the sign that it was wrong.
DRL_LUMORA_API int drlBolvi_getPod(int bolvi, int index, int* outPod) {
  return handleCall<api::Bolvi>(bolvi, outPod != nullptr, [&](const api::Lumora& root, const api::Bolvi& b) {
    // The index clause covers the lookup and the handle of what it found.
    try {
      return storeInt(outPod, root.getPodHandle(b.getPod(JInt(index))));
    } catch (const jace::proxy::java::lang::IndexOutOfBoundsException&) {
      // Without this clause the exception would leave the lambda, and guardedCall reports such
      // exceptions as kGeneral, hiding the wrong index from the caller.
      return status::kBadPodId;
    }
  });
}

DRL_LUMORA_API int drlBolvi_getRepName(int bolvi, char* buffer, int size, int* outLength) {
  return textOf(bolvi, &api::Bolvi::getRepName, buffer, size, outLength);
}

DRL_LUMORA_API int drlBolvi_getRepLocation(int bolvi, char* buffer, int size, int* outLength) {
  return textOf(bolvi, &api::Bolvi::getRepLocation, buffer, size, outLength);
}

DRL_LUMORA_API int drlBolvi_getRepResponseTimeMs(int bolvi, int* outMs) {
  return intOf(bolvi, &api::Bolvi::getRepResponseTimeMs, outMs);
}

}  // extern "C"
