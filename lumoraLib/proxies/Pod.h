/*
 * Declares the proxy for working with a pod's hardware parts and for assigning, running and
 * watching its scripts. Getters and commands alike are const, because the changes happen in the
 * Java object and not in the proxy. Parts come back as further proxies, and script calls return
 * plain numbers that Java supplies.
 */
#pragma once
// Proxy of com.dralo.lumora.Pod: a pod of a controller: its servos, digital outputs and sensors, its scripts.

#include <jni.h>

#include "jace/JArray.h"
#include "jace/proxy/java/lang/Object.h"
#include "jace/proxy/java/lang/String.h"
#include "jace/proxy/types/JBoolean.h"
#include "jace/proxy/types/JInt.h"

namespace jace::proxy::com::dralo::lumora {

// Pod.h and Digout.h would need each other if each included the other, as a Digout returns its
// Pod; these declarations break the circle.
class Bolvi;
class Digout;
class ScriptingInfo;
class Sensor;
class Servo;

class Pod : public virtual ::jace::proxy::java::lang::Object {
  JACE_PROXY_DECLARE(Pod);
  // Empty: no Java object.
  Pod();

  ::jace::proxy::types::JInt getServoCount() const;
  // A caller must include Servo.h before calling this, since a by-value result needs the complete
  // type at the call.
  Servo getServo(::jace::proxy::types::JInt) const;
  ::jace::JArray<Servo> getServos() const;
  // The flag is a JBoolean proxy, which maps to the Java primitive boolean.
  void powerAllServos(::jace::proxy::types::JBoolean) const;
  ::jace::proxy::types::JInt getDigoutCount() const;
  Digout getDigout(::jace::proxy::types::JInt) const;
  ::jace::JArray<Digout> getDigouts() const;
  ::jace::proxy::types::JInt getSensorCount() const;
  Sensor getSensor(::jace::proxy::types::JInt) const;
  ::jace::JArray<Sensor> getSensors() const;
  Bolvi getBolvi() const;
  ::jace::proxy::java::lang::String getName() const;
  ::jace::proxy::types::JInt getId() const;
  ::jace::proxy::types::JInt getPropertyHeartbeatTick() const;
  ::jace::proxy::types::JInt getSensorHeartbeatTick() const;
  ::jace::proxy::types::JInt getAction() const;
  ::jace::proxy::types::JBoolean isGhost() const;
  ::jace::proxy::types::JBoolean isPaused() const;
  // Pausing and unpausing are two methods without an argument, so there is no single setter to
  // pass a flag to.
  void pause() const;
  void unpause() const;
  void stopScript() const;
  ::jace::proxy::types::JInt runQuickScript(::jace::proxy::java::lang::String) const;
  ::jace::proxy::types::JInt runQuickScript(::jace::proxy::java::lang::String, ::jace::proxy::java::lang::String) const;
  ::jace::proxy::types::JInt assignMainScript(::jace::proxy::java::lang::String, ::jace::proxy::java::lang::String) const;
  ::jace::proxy::types::JInt assignMainScriptFromFile(::jace::proxy::java::lang::String) const;
  ::jace::proxy::types::JInt runMainLines(::jace::proxy::types::JInt, ::jace::proxy::types::JInt) const;
  ::jace::proxy::types::JInt runMainMacro(::jace::proxy::java::lang::String, ::jace::proxy::types::JInt) const;
  // The one run method that gives no JInt back.
  void runTeachCommand(::jace::proxy::java::lang::String) const;
  ::jace::proxy::types::JBoolean isPodCmdStarted(::jace::proxy::types::JInt) const;
  ::jace::proxy::types::JBoolean isPodCmdFinished(::jace::proxy::types::JInt) const;
  ScriptingInfo getScriptingInfo() const;
  // An overload that also takes a ScriptingInfo; as with the form without arguments, the result is
  // the return value.
  ScriptingInfo getScriptingInfo(ScriptingInfo) const;
  ::jace::proxy::types::JInt getScriptingMod() const;
};

}  // namespace jace::proxy::com::dralo::lumora
