/*
 * Reads a pod's scripting state: its action and pause flag, the current command, the last error,
 * and the main and quick scripts. The object comes from Pod::getScriptingInfo(), and the getters
 * then query that Java object one value at a time. One group of methods reports what has changed,
 * and the others return the values themselves. This layer neither caches values nor ties the
 * change flags to the getters, so a caller combines them as it needs.
 */
#include "lumoraLib/proxies/ScriptingInfo.h"

#include "jace/JMethod.h"

namespace jace::proxy::com::dralo::lumora {

// This path and the C++ namespace are two separate spellings of the Java package; moving the Java
// class means changing the string as well.
JACE_PROXY_DEFINE(ScriptingInfo, "com/dralo/lumora/ScriptingInfo", JACE_OBJECT_BASES);

::jace::proxy::types::JBoolean ScriptingInfo::actionChanged() const {
  // The flag is computed in Java; C++ keeps no earlier state to compare with.
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "actionChanged");
}
::jace::proxy::types::JBoolean ScriptingInfo::currCmdChanged() const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "currCmdChanged");
}
::jace::proxy::types::JBoolean ScriptingInfo::errorChanged() const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "errorChanged");
}
::jace::proxy::types::JBoolean ScriptingInfo::mainScriptChanged() const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "mainScriptChanged");
}
::jace::proxy::types::JBoolean ScriptingInfo::pauseChanged() const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "pauseChanged");
}
::jace::proxy::types::JBoolean ScriptingInfo::quickScriptChanged() const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "quickScriptChanged");
}
::jace::proxy::types::JBoolean ScriptingInfo::scriptingInfoChanged() const {
  // A separate Java call, not an OR of the other change flags worked out here.
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "scriptingInfoChanged");
}
::jace::proxy::types::JBoolean ScriptingInfo::waitChanged() const {
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "waitChanged");
}
::jace::proxy::types::JInt ScriptingInfo::getAction() const {
  // The same kind of number as Pod::getAction(), but read from this info object instead of the
  // pod.
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getAction");
}
::jace::proxy::types::JBoolean ScriptingInfo::getPaused() const {
  // The Java name is getPaused here but isPaused on Pod; the string has to follow the Java class,
  // not a common style.
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "getPaused");
}
::jace::proxy::types::JInt ScriptingInfo::getWaitCount() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getWaitCount");
}
::jace::proxy::types::JInt ScriptingInfo::getCurrCmdLine() const {
  // Line, column and positions are fetched by separate calls, so together they form one consistent
  // place only if the Java object does not change between them.
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getCurrCmdLine");
}
::jace::proxy::types::JInt ScriptingInfo::getCurrCmdColumn() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getCurrCmdColumn");
}
::jace::proxy::types::JInt ScriptingInfo::getCurrCmdStartPos() const {
  // Start and end arrive as two plain ints. This layer does not state whether the end is
  // inclusive, so check the Java side before cutting text with them.
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getCurrCmdStartPos");
}
::jace::proxy::types::JInt ScriptingInfo::getCurrCmdEndPos() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getCurrCmdEndPos");
}
::jace::proxy::types::JBoolean ScriptingInfo::getCurrCmdIsInQuick() const {
  // Tells which script the positions refer to, and so whether to apply them to the text of
  // getQuickScriptText() or of getMainScriptText().
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "getCurrCmdIsInQuick");
}
::jace::proxy::types::JInt ScriptingInfo::getErrorCode() const {
  // Can be called whatever errorChanged() returned, since no check links the two here.
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getErrorCode");
}
::jace::proxy::java::lang::String ScriptingInfo::getErrorDescription() const {
  // The text is supplied by Java along with the code; no mapping from code to message exists on
  // this side.
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getErrorDescription");
}
::jace::proxy::java::lang::String ScriptingInfo::getErrorToken() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getErrorToken");
}
::jace::proxy::types::JInt ScriptingInfo::getErrorLine() const {
  // The error getters mirror those of the current command with the same types, so a wrong method
  // name in the string would compile and return the other position.
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getErrorLine");
}
::jace::proxy::types::JInt ScriptingInfo::getErrorColumn() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getErrorColumn");
}
::jace::proxy::types::JInt ScriptingInfo::getErrorStartPos() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getErrorStartPos");
}
::jace::proxy::types::JInt ScriptingInfo::getErrorEndPos() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getErrorEndPos");
}
::jace::proxy::types::JBoolean ScriptingInfo::getErrorIsInQuick() const {
  // Plays the same part for the error positions as getCurrCmdIsInQuick() does for those of the
  // current command.
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "getErrorIsInQuick");
}
::jace::proxy::types::JInt ScriptingInfo::getErrorScriptMod() const {
  // An int of its own beside getMainScriptMod() and getQuickScriptMod(); the caller must do any
  // comparison between them.
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getErrorScriptMod");
}
::jace::proxy::types::JInt ScriptingInfo::getErrorSeq() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getErrorSeq");
}
::jace::proxy::java::lang::String ScriptingInfo::getErrorRep() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getErrorRep");
}
::jace::proxy::java::lang::String ScriptingInfo::getMainScriptName() const {
  // From here the main script getters have quick script twins with equal return types. When adding
  // or copying one, check both the C++ name and the string.
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getMainScriptName");
}
::jace::proxy::java::lang::String ScriptingInfo::getMainScriptText() const {
  // Fetches the whole text at each call, so a caller that needs it repeatedly can hold on to the
  // String.
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getMainScriptText");
}
::jace::proxy::java::lang::String ScriptingInfo::getMainScriptRep() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getMainScriptRep");
}
::jace::proxy::types::JInt ScriptingInfo::getMainScriptMod() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getMainScriptMod");
}
::jace::proxy::types::JInt ScriptingInfo::getMainScriptSeq() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getMainScriptSeq");
}
::jace::proxy::java::lang::String ScriptingInfo::getQuickScriptName() const {
  // The quick script has its own set of values, separate from the main one, so reading one set
  // tells nothing about the other.
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getQuickScriptName");
}
::jace::proxy::java::lang::String ScriptingInfo::getQuickScriptText() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getQuickScriptText");
}
::jace::proxy::java::lang::String ScriptingInfo::getQuickScriptRep() const {
  return ::jace::callMethod<::jace::proxy::java::lang::String>(*this, "getQuickScriptRep");
}
::jace::proxy::types::JInt ScriptingInfo::getQuickScriptMod() const {
  // Distinct from getQuickScriptSeq(), though both are JInt and easily swapped without a compile
  // error.
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getQuickScriptMod");
}
::jace::proxy::types::JInt ScriptingInfo::getQuickScriptSeq() const {
  return ::jace::callMethod<::jace::proxy::types::JInt>(*this, "getQuickScriptSeq");
}
ScriptingInfo ScriptingInfo::createCopy() const {
  // The copy is made by a Java method, and the proxy returned stands for the object that method
  // gives back. The return type needs no further include, as it is this class itself.
  return ::jace::callMethod<ScriptingInfo>(*this, "createCopy");
}
::jace::proxy::types::JBoolean ScriptingInfo::isUpdatable() const {
  // A query only; nothing in this layer consults it before another call is made, so that is left
  // to the caller.
  return ::jace::callMethod<::jace::proxy::types::JBoolean>(*this, "isUpdatable");
}

}  // namespace jace::proxy::com::dralo::lumora
