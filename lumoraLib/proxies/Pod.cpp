/*
 * Drives one pod: its servos, digital outputs and sensors, its pause state and its scripts. Each
 * method is a single call by name into the Java object, and the JInt results of the script calls
 * are handed back without being examined here. Parts are fetched by count and index or as an
 * array, and getBolvi() leads back to the controller. The state of scripts is read through a
 * separate ScriptingInfo object. The five proxy headers are included because these methods return
 * those types by value.
 */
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
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getServoCount");
}
Servo Pod::getServo(::jace::proxy::types::JInt a0) const {
  // The servo index is not compared with getServoCount() here; whatever number is passed reaches
  // Java.
  return ::jace::callMethod<Servo>(*this, "getServo", a0);
}
::jace::JArray<Servo> Pod::getServos() const {
  return ::jace::callMethod<::jace::JArray<Servo>>(*this, "getServos");
}
void Pod::powerAllServos(::jace::proxy::types::JBoolean a0) const {
  // One boolean goes to Java in one call; there is no loop over getServos() on this side.
  return ::jace::callMethod<void>(*this, "powerAllServos", a0);
}
::jace::proxy::types::JInt Pod::getDigoutCount() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getDigoutCount");
}
Digout Pod::getDigout(::jace::proxy::types::JInt a0) const {
  // The number is a position for this call, whereas Digout::getId() is a value read from the
  // output itself; nothing here says that they are equal.
  return ::jace::callMethod<Digout>(*this, "getDigout", a0);
}
::jace::JArray<Digout> Pod::getDigouts() const {
  return ::jace::callMethod<::jace::JArray<Digout>>(*this, "getDigouts");
}
::jace::proxy::types::JInt Pod::getSensorCount() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getSensorCount");
}
Sensor Pod::getSensor(::jace::proxy::types::JInt a0) const {
  return ::jace::callMethod<Sensor>(*this, "getSensor", a0);
}
::jace::JArray<Sensor> Pod::getSensors() const {
  // The array is fetched anew at each call, so code that uses several sensors can keep the result
  // instead of asking again.
  return ::jace::callMethod<::jace::JArray<Sensor>>(*this, "getSensors");
}
Bolvi Pod::getBolvi() const {
  return ::jace::callMethod<Bolvi>(*this, "getBolvi");
}
::jace::proxy::java::lang::String Pod::getName() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getName");
}
::jace::proxy::types::JInt Pod::getId() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getId");
}
::jace::proxy::types::JInt Pod::getPropertyHeartbeatTick() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getPropertyHeartbeatTick");
}
::jace::proxy::types::JInt Pod::getSensorHeartbeatTick() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getSensorHeartbeatTick");
}
::jace::proxy::types::JInt Pod::getAction() const {
  // A bare int, to be compared with the fields of PodAction rather than with literals.
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getAction");
}
::jace::proxy::types::JBoolean Pod::isGhost() const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "isGhost");
}
::jace::proxy::types::JBoolean Pod::isPaused() const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "isPaused");
}
void Pod::pause() const {
  // Returns nothing; isPaused() is the separate query for the resulting state.
  return ::jace::callMethod<void>(*this, "pause");
}
void Pod::unpause() const {
  return ::jace::callMethod<void>(*this, "unpause");
}
void Pod::stopScript() const {
  // A call of its own, distinct from pause(): this layer does not link stopping a script with the
  // pause state.
  return ::jace::callMethod<void>(*this, "stopScript");
}
::jace::proxy::types::JInt Pod::runQuickScript(::jace::proxy::java::lang::String a0) const {
  // The result is a Java int that the caller has to interpret; no value of it is turned into a C++
  // error here.
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "runQuickScript", a0);
}
::jace::proxy::types::JInt Pod::runQuickScript(::jace::proxy::java::lang::String a0, ::jace::proxy::java::lang::String a1) const {
  // Two String arguments select the longer Java overload, (Ljava/lang/String;Ljava/lang/String;)I.
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "runQuickScript", a0, a1);
}
::jace::proxy::types::JInt Pod::assignMainScript(::jace::proxy::java::lang::String a0, ::jace::proxy::java::lang::String a1) const {
  // The signature is the same as that of the two-string runQuickScript(), so the method name alone
  // separates assigning from running.
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "assignMainScript", a0, a1);
}
::jace::proxy::types::JInt Pod::assignMainScriptFromFile(::jace::proxy::java::lang::String a0) const {
  // The string is passed to Java as it is; no file is opened on the C++ side.
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "assignMainScriptFromFile", a0);
}
::jace::proxy::types::JInt Pod::runMainLines(::jace::proxy::types::JInt a0, ::jace::proxy::types::JInt a1) const {
  // Both arguments are JInt, so swapping them compiles and changes what Java receives.
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "runMainLines", a0, a1);
}
::jace::proxy::types::JInt Pod::runMainMacro(::jace::proxy::java::lang::String a0, ::jace::proxy::types::JInt a1) const {
  // The order of the arguments is part of the JNI signature, here (Ljava/lang/String;I)I;
  // reversing them would look for another method.
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "runMainMacro", a0, a1);
}
void Pod::runTeachCommand(::jace::proxy::java::lang::String a0) const {
  // Unlike the other run calls, this one returns void, so there is no number to keep.
  return ::jace::callMethod<void>(*this, "runTeachCommand", a0);
}
::jace::proxy::types::JBoolean Pod::isPodCmdStarted(::jace::proxy::types::JInt a0) const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "isPodCmdStarted", a0);
}
::jace::proxy::types::JBoolean Pod::isPodCmdFinished(::jace::proxy::types::JInt a0) const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "isPodCmdFinished", a0);
}
ScriptingInfo Pod::getScriptingInfo() const {
  return ::jace::callMethod<ScriptingInfo>(*this, "getScriptingInfo");
}
ScriptingInfo Pod::getScriptingInfo(ScriptingInfo a0) const {
  // The returned proxy comes from what Java returns, not from a0, so callers should go on with the
  // result rather than with their argument.
  return ::jace::callMethod<ScriptingInfo>(*this, "getScriptingInfo", a0);
}
::jace::proxy::types::JInt Pod::getScriptingMod() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getScriptingMod");
}

}  // namespace jace::proxy::com::dralo::lumora
