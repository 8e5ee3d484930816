/*
 * Declares static access to the action numbers that Pod::getAction() and
 * ScriptingInfo::getAction() can be compared with.
 */
#pragma once
// Proxy of com.dralo.lumora.PodAction: the actions of a pod, as static int constants.

#include <jni.h>

#include "jace/JArray.h"
#include "jace/JFieldProxy.h"
#include "jace/proxy/java/lang/Object.h"
#include "jace/proxy/java/lang/String.h"
#include "jace/proxy/types/JInt.h"

namespace jace::proxy::com::dralo::lumora {

class PodAction : public virtual ::jace::proxy::java::lang::Object {
  JACE_PROXY_DECLARE(PodAction);

  static ::jace::JArray<::jace::proxy::types::JInt> getAll();
  static ::jace::proxy::types::JInt getCount();
  static ::jace::proxy::java::lang::String getName(::jace::proxy::types::JInt);
  // A function call is not a constant expression, so these cannot be case labels in a switch;
  // compare with if instead.
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> IDLE();
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> STOPPING();
  static ::jace::JFieldProxy<::jace::proxy::types::JInt> WORKING();
};

}  // namespace jace::proxy::com::dralo::lumora
