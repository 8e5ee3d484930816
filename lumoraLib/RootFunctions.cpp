// drlLumora_*: the root object: versions, names, hub connections, controllers by name.
#include "lumoraLib/ObjectFrame.h"
#include "lumoraLib/include/drlLumoraLib.h"

using namespace drl::lumora;

namespace {

// The handle of the connection a lookup returned, 0 for none.
int connectionHandleOrZero(const api::Lumora& root, const api::MorvekConnection& connection) {
  // The root is asked for a handle only when the lookup gave a connection, so a null proxy never
  // reaches getMorvekConnectionHandle.
  return connection.isNull() ? 0 : root.getMorvekConnectionHandle(connection).get();
}

}  // namespace

extern "C" {

// The version comes from a static method, so the lambda leaves its root argument unnamed. The call
// still goes through objectCall and therefore, like the other object functions, needs a started
// VM.
DRL_LUMORA_API int drlLumora_getVersion(char* buffer, int size, int* outLength) {
  return objectCall(true, [&](const api::Lumora&) {
    return returnText(api::Lumora::getLumoraVersion(), buffer, size, outLength);
  });
}

DRL_LUMORA_API int drlLumora_getName(char* buffer, int size, int* outLength) {
  return objectCall(true, [&](const api::Lumora& root) { return returnText(root.getName(), buffer, size, outLength); });
}

DRL_LUMORA_API int drlLumora_createMorvekConnection(const char* host, int* outConnection) {
  return objectCall(host != nullptr, [&](const api::Lumora& root) {
    api::MorvekConnection connection = root.createMorvekConnection(JString(host));
    // The connection already exists at this point. A null outConnection only means that its handle
    // is not reported; it does not stop the creation.
    if (outConnection == nullptr) return status::kOk;
    return storeInt(outConnection, root.getMorvekConnectionHandle(connection));
  });
}

// Works as drlLumora_createMorvekConnection does, but passes number on as the second argument of
// the Java call, with no range check here. outConnection is optional here too.
DRL_LUMORA_API int drlLumora_createMorvekConnectionEx(const char* host, int number, int* outConnection) {
  return objectCall(host != nullptr, [&](const api::Lumora& root) {
    api::MorvekConnection connection = root.createMorvekConnection(JString(host), JInt(number));
    if (outConnection == nullptr) return status::kOk;
    return storeInt(outConnection, root.getMorvekConnectionHandle(connection));
  });
}

DRL_LUMORA_API int drlLumora_removeMorvekConnection(int connection) {
  return objectCall(true, [&](const api::Lumora& root) {
    api::MorvekConnection found = root.getMorvekConnectionByHandle(JInt(connection));
    // A handle that finds no connection is not an error: nothing is removed and the result is
    // still 0, so a caller may repeat the call.
    if (!found.isNull()) root.removeMorvekConnection(found);
    return status::kOk;
  });
}

DRL_LUMORA_API int drlLumora_getMorvekConnectionCount(int* outCount) {
  return objectCall(outCount != nullptr,
                    [&](const api::Lumora& root) { return storeInt(outCount, root.getMorvekConnectionCount()); });
}

DRL_LUMORA_API int drlLumora_getMorvekConnection(int index, int* outConnection) {
  return objectCall(outConnection != nullptr, [&](const api::Lumora& root) {
    // The index goes to Java without a check here. A null answer is stored as handle 0 with status
    // 0, so callers must test the handle as well as the status.
    return storeInt(outConnection, connectionHandleOrZero(root, root.getMorvekConnection(JInt(index))));
  });
}

DRL_LUMORA_API int drlLumora_getMorvekConnectionListMod(int* outMod) {
  return objectCall(outMod != nullptr,
                    [&](const api::Lumora& root) { return storeInt(outMod, root.getMorvekConnectionListMod()); });
}

DRL_LUMORA_API int drlLumora_getBolviByName(const char* name, int* outBolvi) {
  // Both pointers are required, unlike outConnection in the creating calls, because the handle is
  // all that this lookup yields.
  return objectCall(name != nullptr && outBolvi != nullptr, [&](const api::Lumora& root) {
    return storeInt(outBolvi, bolviHandleOrZero(root, root.getBolviByName(JString(name))));
  });
}

DRL_LUMORA_API int drlLumora_getBolviBySerial(const char* serial, int* outBolvi) {
  return objectCall(serial != nullptr && outBolvi != nullptr, [&](const api::Lumora& root) {
    // No match is a normal outcome: 0 is stored and the status is 0.
    return storeInt(outBolvi, bolviHandleOrZero(root, root.getBolviBySerialNum(JString(serial))));
  });
}

}  // extern "C"
