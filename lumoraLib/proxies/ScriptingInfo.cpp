#include "lumoraLib/proxies/ScriptingInfo.h"

#include "jace/JMethod.h"

namespace jace::proxy::com::dralo::lumora {

// This path and the C++ namespace are two separate spellings of the Java package; moving the Java
// class means changing the string as well.
JACE_PROXY_DEFINE(ScriptingInfo, "com/dralo/lumora/ScriptingInfo", JACE_OBJECT_BASES);

::jace::proxy::types::JBoolean ScriptingInfo::actionChanged() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("actionChanged");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean ScriptingInfo::currCmdChanged() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("currCmdChanged");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean ScriptingInfo::errorChanged() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("errorChanged");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean ScriptingInfo::mainScriptChanged() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("mainScriptChanged");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean ScriptingInfo::pauseChanged() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("pauseChanged");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean ScriptingInfo::quickScriptChanged() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("quickScriptChanged");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean ScriptingInfo::scriptingInfoChanged() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("scriptingInfoChanged");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean ScriptingInfo::waitChanged() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("waitChanged");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getAction() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getAction");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean ScriptingInfo::getPaused() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("getPaused");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getWaitCount() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getWaitCount");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getCurrCmdLine() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getCurrCmdLine");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getCurrCmdColumn() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getCurrCmdColumn");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getCurrCmdStartPos() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getCurrCmdStartPos");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getCurrCmdEndPos() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getCurrCmdEndPos");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean ScriptingInfo::getCurrCmdIsInQuick() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("getCurrCmdIsInQuick");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getErrorCode() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getErrorCode");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String ScriptingInfo::getErrorDescription() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getErrorDescription");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String ScriptingInfo::getErrorToken() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getErrorToken");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getErrorLine() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getErrorLine");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getErrorColumn() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getErrorColumn");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getErrorStartPos() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getErrorStartPos");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getErrorEndPos() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getErrorEndPos");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean ScriptingInfo::getErrorIsInQuick() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("getErrorIsInQuick");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getErrorScriptMod() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getErrorScriptMod");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getErrorSeq() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getErrorSeq");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String ScriptingInfo::getErrorRep() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getErrorRep");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String ScriptingInfo::getMainScriptName() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getMainScriptName");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String ScriptingInfo::getMainScriptText() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getMainScriptText");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String ScriptingInfo::getMainScriptRep() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getMainScriptRep");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getMainScriptMod() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getMainScriptMod");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getMainScriptSeq() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getMainScriptSeq");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String ScriptingInfo::getQuickScriptName() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getQuickScriptName");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String ScriptingInfo::getQuickScriptText() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getQuickScriptText");
  return method.invoke(*this);
}
::jace::proxy::java::lang::String ScriptingInfo::getQuickScriptRep() const {
  static ::jace::JMethod<::jace::proxy::java::lang::String> method("getQuickScriptRep");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getQuickScriptMod() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getQuickScriptMod");
  return method.invoke(*this);
}
::jace::proxy::types::JInt ScriptingInfo::getQuickScriptSeq() const {
  static ::jace::JMethod<::jace::proxy::types::JInt> method("getQuickScriptSeq");
  return method.invoke(*this);
}
ScriptingInfo ScriptingInfo::createCopy() const {
  static ::jace::JMethod<ScriptingInfo> method("createCopy");
  return method.invoke(*this);
}
::jace::proxy::types::JBoolean ScriptingInfo::isUpdatable() const {
  static ::jace::JMethod<::jace::proxy::types::JBoolean> method("isUpdatable");
  return method.invoke(*this);
}

}  // namespace jace::proxy::com::dralo::lumora
