#include "lumoraLib/proxies/Pod.h"

#include "jace/JMethod.h"
#include "lumoraLib/proxies/Bolvi.h"
#include "lumoraLib/proxies/Digout.h"
#include "lumoraLib/proxies/ScriptingInfo.h"
#include "lumoraLib/proxies/Sensor.h"
#include "lumoraLib/proxies/Servo.h"

namespace jace::proxy::com::dralo::lumora {

JACE_PROXY_DEFINE(Pod, "com/dralo/lumora/Pod", JACE_OBJECT_BASES);

// Makes a placeholder; real pods come from Java results such as those of Lumora::getPodByHandle()
// or Digout::getPod().
Pod::Pod() : JACE_OBJECT_BASES {}

::jace::proxy::types::JInt Pod::getServoCount() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getServoCount");
  return method.invoke(*this);
}
Servo Pod::getServo(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<Servo> method("getServo");
  return method.invoke(*this, a0);
}
::jace::JArray<Servo> Pod::getServos() const {
  static ::jace::JMethod<::jace::JArray<Servo>> method("getServos");
  return method.invoke(*this);
}
void Pod::powerAllServos(::jace::proxy::types::JBoolean a0) const {
  static ::jace::JMethod<void> method("powerAllServos");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JInt Pod::getDigoutCount() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getDigoutCount");
  return method.invoke(*this);
}
Digout Pod::getDigout(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<Digout> method("getDigout");
  return method.invoke(*this, a0);
}
::jace::JArray<Digout> Pod::getDigouts() const {
  static ::jace::JMethod<::jace::JArray<Digout>> method("getDigouts");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Pod::getSensorCount() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getSensorCount");
  return method.invoke(*this);
}
Sensor Pod::getSensor(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<Sensor> method("getSensor");
  return method.invoke(*this, a0);
}
::jace::JArray<Sensor> Pod::getSensors() const {
  static ::jace::JMethod<::jace::JArray<Sensor>> method("getSensors");
  return method.invoke(*this);
}
Bolvi Pod::getBolvi() const {
  static ::jace::JMethod<Bolvi> method("getBolvi");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String Pod::getName() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getName");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Pod::getId() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getId");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Pod::getPropertyHeartbeatTick() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getPropertyHeartbeatTick");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Pod::getSensorHeartbeatTick() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getSensorHeartbeatTick");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Pod::getAction() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getAction");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean Pod::isGhost() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("isGhost");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean Pod::isPaused() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("isPaused");
  return method.invoke(*this);
}
void Pod::pause() const {
  static ::jace::JMethod<void> method("pause");
  return method.invoke(*this);
}
void Pod::unpause() const {
  static ::jace::JMethod<void> method("unpause");
  return method.invoke(*this);
}
void Pod::stopScript() const {
  static ::jace::JMethod<void> method("stopScript");
  return method.invoke(*this);
}
::jace::proxy::types::JInt Pod::runQuickScript(::jace::proxy::java::lang::String a0) const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("runQuickScript");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JInt Pod::runQuickScript(::jace::proxy::java::lang::String a0, ::jace::proxy::java::lang::String a1) const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("runQuickScript");
  return method.invoke(*this, a0, a1);
}
::jace::proxy::types::JInt Pod::assignMainScript(::jace::proxy::java::lang::String a0, ::jace::proxy::java::lang::String a1) const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("assignMainScript");
  return method.invoke(*this, a0, a1);
}
::jace::proxy::types::JInt Pod::assignMainScriptFromFile(::jace::proxy::java::lang::String a0) const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("assignMainScriptFromFile");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JInt Pod::runMainLines(::jace::proxy::types::JInt a0, ::jace::proxy::types::JInt a1) const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("runMainLines");
  return method.invoke(*this, a0, a1);
}
::jace::proxy::types::JInt Pod::runMainMacro(::jace::proxy::java::lang::String a0, ::jace::proxy::types::JInt a1) const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("runMainMacro");
  return method.invoke(*this, a0, a1);
}
void Pod::runTeachCommand(::jace::proxy::java::lang::String a0) const {
  static ::jace::JMethod<void> method("runTeachCommand");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JBoolean Pod::isPodCmdStarted(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("isPodCmdStarted");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JBoolean Pod::isPodCmdFinished(::jace::proxy::types::JInt a0) const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("isPodCmdFinished");
  return method.invoke(*this, a0);
}
ScriptingInfo Pod::getScriptingInfo() const {
  static ::jace::JMethod<ScriptingInfo> method("getScriptingInfo");
  return method.invoke(*this);
}
ScriptingInfo Pod::getScriptingInfo(ScriptingInfo a0) const {
  static ::jace::JMethod<ScriptingInfo> method("getScriptingInfo");
  return method.invoke(*this, a0);
}
::jace::proxy::types::JInt Pod::getScriptingMod() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getScriptingMod");
  return method.invoke(*this);
}

}  // namespace jace::proxy::com::dralo::lumora
