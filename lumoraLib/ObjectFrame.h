// The frame every object function runs in: the started test, the pointer test, the generic
// clause, the handle resolution, and the conversions of results into the caller's variables.
#pragma once

#include "jace/CallScope.h"
#include "jace/proxy/java/lang/String.h"
#include "jace/proxy/types/JBoolean.h"
#include "jace/proxy/types/JInt.h"
#include "lumoraLib/CallGuard.h"
#include "lumoraLib/RootObject.h"
#include "lumoraLib/StatusCodes.h"
#include "lumoraLib/TextReturn.h"
#include "lumoraLib/proxies/Bolvi.h"
#include "lumoraLib/proxies/Lumora.h"
#include "lumoraLib/proxies/MorvekConnection.h"
#include "lumoraLib/proxies/Pod.h"

namespace drl::lumora {

namespace api = jace::proxy::com::dralo::lumora;
using JInt = jace::proxy::types::JInt;
using JBoolean = jace::proxy::types::JBoolean;
using JString = jace::proxy::java::lang::String;

// No root object (the VM not started, or its root object not created): 2014 before anything
// else. Then the pointer test (1032), then body(root) inside the generic clause (1000).
//
// The whole call runs on one thread, which stays attached throughout: its JNI environment is asked
// for once (CallScope), not at every proxy operation.
template <typename Body>
int objectCall(bool pointersGiven, Body&& body) {
  const LumoraProxy* root = rootObject();
  if (root == nullptr) return status::kNotStarted;
  if (!pointersGiven) return status::kNullPointer;
  jace::CallScope scope;
  return guardedCall([&] { return body(*root); });
}

// How a handle names an object of each kind, and the code of a handle that names none.
template <typename Object>
struct Handles;

template <>
struct Handles<api::Pod> {
  static api::Pod resolve(const api::Lumora& root, int handle) { return root.getPodByHandle(JInt(handle)); }
  static constexpr int kInvalid = status::kBadPodHandle;
};

template <>
struct Handles<api::Bolvi> {
  static api::Bolvi resolve(const api::Lumora& root, int handle) { return root.getBolviByHandle(JInt(handle)); }
  static constexpr int kInvalid = status::kBadBolviHandle;
};

template <>
struct Handles<api::MorvekConnection> {
  static api::MorvekConnection resolve(const api::Lumora& root, int handle) {
    return root.getMorvekConnectionByHandle(JInt(handle));
  }
  static constexpr int kInvalid = status::kBadMorvekHandle;
};

// The frame with the handle resolved: body(root, object) runs only for a handle that names an
// object; an empty proxy gives the handle's own code.
template <typename Object, typename Body>
int handleCall(int handle, bool pointersGiven, Body&& body) {
  return objectCall(pointersGiven, [&](const api::Lumora& root) {
    Object object = Handles<Object>::resolve(root, handle);
    return object.isNull() ? Handles<Object>::kInvalid : body(root, object);
  });
}

// Result stores: the caller's variable is written only here, on success.
inline int storeInt(int* out, jint value) {
  *out = value;
  return status::kOk;
}

inline int storeFlag(int* out, const JBoolean& value) {
  *out = value.get() != 0 ? 1 : 0;
  return status::kOk;
}

// A Java text result through the text-return rule. A null Java string is the empty text.
int returnText(const JString& text, char* buffer, int size, int* outLength);

// The functions that only read one text, int or boolean member of the object a handle names.
template <typename Object>
int textOf(int handle, JString (Object::*member)() const, char* buffer, int size, int* outLength) {
  return handleCall<Object>(handle, true, [&](const api::Lumora&, const Object& object) {
    return returnText((object.*member)(), buffer, size, outLength);
  });
}

template <typename Object>
int intOf(int handle, JInt (Object::*member)() const, int* out) {
  return handleCall<Object>(handle, out != nullptr,
                            [&](const api::Lumora&, const Object& object) { return storeInt(out, (object.*member)()); });
}

template <typename Object>
int flagOf(int handle, JBoolean (Object::*member)() const, int* out) {
  return handleCall<Object>(handle, out != nullptr,
                            [&](const api::Lumora&, const Object& object) { return storeFlag(out, (object.*member)()); });
}

// The handle of a controller that a lookup returned, 0 for none (no status marks "not found").
int bolviHandleOrZero(const api::Lumora& root, const api::Bolvi& bolvi);

}  // namespace drl::lumora
