/*
 * Builds a list of deferred calls into the C API, pairing the name of each object function with a
 * closure that calls it. Nothing in the library runs while the list is built; a test invokes an
 * entry's call member to get the function's int result and uses the name to label a failure. The
 * handle is fixed when the list is made, so a test that tries several handles builds a new list
 * for each, as the not-started test does with 0, 1, -1 and 256.
 */
#include "tests/lumoraLib/object_calls.h"

#include "lumoraLib/include/drlLumoraLib.h"

namespace drl::lumora::test {

// The name is the spelling of the function itself, so label and call cannot drift apart. The
// capture is by value because the closures outlive the parameter h; a reference would dangle once
// the list is returned. Arguments are pasted into the call as written, so each nullptr converts to
// the pointer type that its parameter declares.
#define DRL_CALL(fn, ...) ObjectCall{#fn, [=] { return fn(__VA_ARGS__); }}

// With h = 256, for example, the drlPod_runMainLines entry calls it with 256, 256, 256 and
// nullptr. Entries that take no handle or index ignore h: the int after a text pointer stays 0,
// and drlPod_powerAllServos has 1 as its second argument.
std::vector<ObjectCall> everyObjectFunctionWithNulls(int h) {
  // A new object function needs an entry here, and the count of 67 that the not-started test
  // asserts must change with it.
  return {
      DRL_CALL(drlLumora_getVersion, nullptr, 0, nullptr),
      DRL_CALL(drlLumora_getName, nullptr, 0, nullptr),
      DRL_CALL(drlLumora_createMorvekConnection, nullptr, nullptr),
      DRL_CALL(drlLumora_createMorvekConnectionEx, nullptr, h, nullptr),
      DRL_CALL(drlLumora_removeMorvekConnection, h),
      DRL_CALL(drlLumora_getMorvekConnectionCount, nullptr),
      DRL_CALL(drlLumora_getMorvekConnection, h, nullptr),
      DRL_CALL(drlLumora_getMorvekConnectionListMod, nullptr),
      DRL_CALL(drlLumora_getBolviByName, nullptr, nullptr),
      DRL_CALL(drlLumora_getBolviBySerial, nullptr, nullptr),
      DRL_CALL(drlMorvekConnection_getName, h, nullptr, 0, nullptr),
      DRL_CALL(drlMorvekConnection_connect, h),
      DRL_CALL(drlMorvekConnection_disconnect, h),
      DRL_CALL(drlMorvekConnection_getBolviCount, h, nullptr),
      DRL_CALL(drlMorvekConnection_getBolviByIndex, h, h, nullptr),
      DRL_CALL(drlMorvekConnection_getBolviByName, h, nullptr, nullptr),
      DRL_CALL(drlMorvekConnection_getBolviBySerial, h, nullptr, nullptr),
      DRL_CALL(drlMorvekConnection_getBolviListMod, h, nullptr),
      DRL_CALL(drlMorvekConnection_getRepName, h, nullptr, 0, nullptr),
      DRL_CALL(drlMorvekConnection_getRepLocation, h, nullptr, 0, nullptr),
      DRL_CALL(drlMorvekConnection_getRepResponseTimeMs, h, nullptr),
      DRL_CALL(drlBolvi_getMorvekConnection, h, nullptr),
      DRL_CALL(drlBolvi_getName, h, nullptr, 0, nullptr),
      DRL_CALL(drlBolvi_getSerialNumber, h, nullptr, 0, nullptr),
      DRL_CALL(drlBolvi_getFirmwareVersion, h, nullptr, 0, nullptr),
      DRL_CALL(drlBolvi_getConfigName, h, nullptr, 0, nullptr),
      DRL_CALL(drlBolvi_getConfigId, h, nullptr),
      DRL_CALL(drlBolvi_getPropertyHeartbeatInterval, h, nullptr),
      DRL_CALL(drlBolvi_getSensorHeartbeatInterval, h, nullptr),
      DRL_CALL(drlBolvi_getPodCount, h, nullptr),
      DRL_CALL(drlBolvi_getPod, h, h, nullptr),
      DRL_CALL(drlBolvi_getRepName, h, nullptr, 0, nullptr),
      DRL_CALL(drlBolvi_getRepLocation, h, nullptr, 0, nullptr),
      DRL_CALL(drlBolvi_getRepResponseTimeMs, h, nullptr),
      DRL_CALL(drlPod_getBolvi, h, nullptr),
      DRL_CALL(drlPod_getName, h, nullptr, 0, nullptr),
      DRL_CALL(drlPod_getId, h, nullptr),
      DRL_CALL(drlPod_getServoCount, h, nullptr),
      DRL_CALL(drlPod_getDigoutCount, h, nullptr),
      DRL_CALL(drlPod_getSensorCount, h, nullptr),
      DRL_CALL(drlPod_getPropertyHeartbeatTick, h, nullptr),
      DRL_CALL(drlPod_getSensorHeartbeatTick, h, nullptr),
      DRL_CALL(drlPod_getAction, h, nullptr),
      DRL_CALL(drlPod_isPaused, h, nullptr),
      DRL_CALL(drlPod_pause, h),
      DRL_CALL(drlPod_unpause, h),
      DRL_CALL(drlPod_stopScript, h),
      DRL_CALL(drlPod_powerAllServos, h, 1),
      DRL_CALL(drlPod_runQuickScript, h, nullptr, nullptr),
      DRL_CALL(drlPod_runQuickScriptEx, h, nullptr, nullptr, nullptr),
      DRL_CALL(drlPod_assignMainScript, h, nullptr, nullptr, nullptr),
      DRL_CALL(drlPod_assignMainScriptFromFile, h, nullptr, nullptr),
      DRL_CALL(drlPod_runMainLines, h, h, h, nullptr),
      DRL_CALL(drlPod_runMainMacro, h, nullptr, h, nullptr),
      DRL_CALL(drlPod_runTeachCommand, h, nullptr),
      DRL_CALL(drlPod_isPodCmdStarted, h, h, nullptr),
      DRL_CALL(drlPod_isPodCmdFinished, h, h, nullptr),
      DRL_CALL(drlServo_getPort, h, h, nullptr),
      DRL_CALL(drlServo_getMod, h, h, nullptr),
      DRL_CALL(drlServo_getPropertyValue, h, h, h, nullptr),
      DRL_CALL(drlDigout_getPort, h, h, nullptr),
      DRL_CALL(drlDigout_getMod, h, h, nullptr),
      DRL_CALL(drlDigout_getValue, h, h, nullptr),
      DRL_CALL(drlSensor_getPort, h, h, nullptr),
      DRL_CALL(drlSensor_getMod, h, h, nullptr),
      DRL_CALL(drlSensor_getValue, h, h, nullptr),
      DRL_CALL(drlSensor_getType, h, h, nullptr),
  };
}

#undef DRL_CALL

}  // namespace drl::lumora::test
