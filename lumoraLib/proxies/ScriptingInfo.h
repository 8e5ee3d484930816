/*
 * Declares the C++ view of one Java object that reports how a pod's scripts are doing. The members
 * are const instance calls without arguments, so a caller needs a proxy that refers to a Java
 * object before asking anything. They form groups that are read together: flags telling which part
 * changed, the command being run, the last error, and the main and quick scripts. Results come
 * back as Jace proxy types, not as plain C++ ints, bools or strings.
 */
#pragma once
// Proxy of com.dralo.lumora.ScriptingInfo: the scripting state of a pod.

#include <jni.h>

#include "jace/proxy/java/lang/Object.h"
#include "jace/proxy/java/lang/String.h"
#include "jace/proxy/types/JBoolean.h"
#include "jace/proxy/types/JInt.h"

namespace jace::proxy::com::dralo::lumora {

// Object is a virtual base, so a class that inherits from several proxies still has one Object
// part, which the most derived class must construct.
class ScriptingInfo : public virtual ::jace::proxy::java::lang::Object {
  JACE_PROXY_DECLARE(ScriptingInfo);

  ::jace::proxy::types::JBoolean actionChanged() const;
  ::jace::proxy::types::JBoolean currCmdChanged() const;
  ::jace::proxy::types::JBoolean errorChanged() const;
  ::jace::proxy::types::JBoolean mainScriptChanged() const;
  ::jace::proxy::types::JBoolean pauseChanged() const;
  ::jace::proxy::types::JBoolean quickScriptChanged() const;
  ::jace::proxy::types::JBoolean scriptingInfoChanged() const;
  ::jace::proxy::types::JBoolean waitChanged() const;
  ::jace::proxy::types::JInt getAction() const;
  ::jace::proxy::types::JBoolean getPaused() const;
  ::jace::proxy::types::JInt getWaitCount() const;
  ::jace::proxy::types::JInt getCurrCmdLine() const;
  ::jace::proxy::types::JInt getCurrCmdColumn() const;
  ::jace::proxy::types::JInt getCurrCmdStartPos() const;
  ::jace::proxy::types::JInt getCurrCmdEndPos() const;
  ::jace::proxy::types::JBoolean getCurrCmdIsInQuick() const;
  ::jace::proxy::types::JInt getErrorCode() const;
  ::jace::proxy::java::lang::String getErrorDescription() const;
  ::jace::proxy::java::lang::String getErrorToken() const;
  ::jace::proxy::types::JInt getErrorLine() const;
  ::jace::proxy::types::JInt getErrorColumn() const;
  ::jace::proxy::types::JInt getErrorStartPos() const;
  ::jace::proxy::types::JInt getErrorEndPos() const;
  ::jace::proxy::types::JBoolean getErrorIsInQuick() const;
  ::jace::proxy::types::JInt getErrorScriptMod() const;
  ::jace::proxy::types::JInt getErrorSeq() const;
  ::jace::proxy::java::lang::String getErrorRep() const;
  ::jace::proxy::java::lang::String getMainScriptName() const;
  ::jace::proxy::java::lang::String getMainScriptText() const;
  ::jace::proxy::java::lang::String getMainScriptRep() const;
  ::jace::proxy::types::JInt getMainScriptMod() const;
  ::jace::proxy::types::JInt getMainScriptSeq() const;
  ::jace::proxy::java::lang::String getQuickScriptName() const;
  ::jace::proxy::java::lang::String getQuickScriptText() const;
  ::jace::proxy::java::lang::String getQuickScriptRep() const;
  ::jace::proxy::types::JInt getQuickScriptMod() const;
  ::jace::proxy::types::JInt getQuickScriptSeq() const;
  // Naming the class as a by-value result inside its own definition is legal because this is just
  // a declaration; the type is complete by the time a caller uses it.
  ScriptingInfo createCopy() const;
  ::jace::proxy::types::JBoolean isUpdatable() const;
};

}  // namespace jace::proxy::com::dralo::lumora
