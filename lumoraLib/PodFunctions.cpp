// drlPod_*: one pod, named by its handle.
#include "jace/proxy/java/io/FileNotFoundException.h"
#include "jace/proxy/java/io/IOException.h"
#include "lumoraLib/ObjectFrame.h"
#include "lumoraLib/include/drlLumoraLib.h"
#include "lumoraLib/proxies/DrlGhostException.h"

using namespace drl::lumora;

namespace {

// A pod that has vanished answers its operations with DrlGhostException: the code of a pod handle
// that names no pod. Only around the operation itself; anywhere else it is a general failure.
template <typename Operation>
int ghostClause(Operation&& operation) {
  try {
    return operation();
  } catch (const jace::proxy::com::dralo::DrlGhostException&) {
    // The same code handleCall gives for a handle that resolves to null, so a caller cannot tell a
    // pod that vanished during the call from a handle that never named one.
    return status::kBadPodHandle;
  }
}

// The script calls' int results are optional: the call is made either way.
int storeOptional(int* out, jint value) {
  // The value was computed as an argument, so an exception from the Java call leaves the caller's
  // variable untouched.
  if (out != nullptr) *out = value;
  return status::kOk;
}

// For pod members without arguments or result. There is no caller's pointer to test, hence the
// constant true; what remains is the started test, the handle and the ghost clause.
int podOperation(int pod, void (api::Pod::*member)() const) {
  return handleCall<api::Pod>(pod, true, [&](const api::Lumora&, const api::Pod& p) {
    return ghostClause([&] {
      (p.*member)();
      return status::kOk;
    });
  });
}

// No ghost clause here: these are queries, not operations, so a DrlGhostException goes on to the
// generic clause and comes back as the general failure (1000). A null outFlag is refused before
// the handle is even resolved.
int podFlag(int pod, JBoolean (api::Pod::*member)(JInt) const, int command, int* outFlag) {
  return handleCall<api::Pod>(pod, outFlag != nullptr, [&](const api::Lumora&, const api::Pod& p) {
    return storeFlag(outFlag, (p.*member)(JInt(command)));
  });
}

// Two texts for the pod; the second is not tested, so a null one fails its conversion (1000)
// before the pod is called.
int podTwoTexts(int pod, JInt (api::Pod::*member)(JString, JString) const, const char* text1, const char* text2,
                int* outResult) {
  // Only text1 takes part in the pointer test. outResult may be null and is left to storeOptional.
  return handleCall<api::Pod>(pod, text1 != nullptr, [&](const api::Lumora&, const api::Pod& p) {
    return ghostClause([&] {
      // Both conversions are finished before the member is called, so the pod never sees a call
      // with just one usable text.
      JString first(text1);
      JString second(text2);
      return storeOptional(outResult, (p.*member)(first, second));
    });
  });
}

}  // namespace

extern "C" {

DRL_LUMORA_API int drlPod_getBolvi(int pod, int* outBolvi) {
  return handleCall<api::Pod>(pod, outBolvi != nullptr, [&](const api::Lumora& root, const api::Pod& p) {
    return storeInt(outBolvi, root.getBolviHandle(p.getBolvi()));
  });
}

// The frame does not test buffer or outLength; textOf passes them on, and fillClientString applies
// the text-return rule to them.
DRL_LUMORA_API int drlPod_getName(int pod, char* buffer, int size, int* outLength) {
  return textOf(pod, &api::Pod::getName, buffer, size, outLength);
}

// Like the other plain getters below, this goes through intOf: a null pointer is refused before
// the pod is looked up, and the variable is written only once the Java call has returned.
DRL_LUMORA_API int drlPod_getId(int pod, int* outId) { return intOf(pod, &api::Pod::getId, outId); }

DRL_LUMORA_API int drlPod_getServoCount(int pod, int* outCount) {
  return intOf(pod, &api::Pod::getServoCount, outCount);
}

DRL_LUMORA_API int drlPod_getDigoutCount(int pod, int* outCount) {
  return intOf(pod, &api::Pod::getDigoutCount, outCount);
}

DRL_LUMORA_API int drlPod_getSensorCount(int pod, int* outCount) {
  return intOf(pod, &api::Pod::getSensorCount, outCount);
}

DRL_LUMORA_API int drlPod_getPropertyHeartbeatTick(int pod, int* outTick) {
  return intOf(pod, &api::Pod::getPropertyHeartbeatTick, outTick);
}

DRL_LUMORA_API int drlPod_getSensorHeartbeatTick(int pod, int* outTick) {
  return intOf(pod, &api::Pod::getSensorHeartbeatTick, outTick);
}

DRL_LUMORA_API int drlPod_getAction(int pod, int* outAction) { return intOf(pod, &api::Pod::getAction, outAction); }

// flagOf stores exactly 0 or 1, whatever non-zero value the Java side uses for true.
DRL_LUMORA_API int drlPod_isPaused(int pod, int* outFlag) { return flagOf(pod, &api::Pod::isPaused, outFlag); }

DRL_LUMORA_API int drlPod_pause(int pod) { return podOperation(pod, &api::Pod::pause); }

DRL_LUMORA_API int drlPod_unpause(int pod) { return podOperation(pod, &api::Pod::unpause); }

DRL_LUMORA_API int drlPod_stopScript(int pod) { return podOperation(pod, &api::Pod::stopScript); }

// The int is masked rather than compared with 0, so 1 and 257 both pass 1 to the pod, and -1
// passes 255.
DRL_LUMORA_API int drlPod_powerAllServos(int pod, int on) {
  return handleCall<api::Pod>(pod, true, [&](const api::Lumora&, const api::Pod& p) {
    return ghostClause([&] {
      // Only the low byte counts, as an unsigned value: 256 is off.
      p.powerAllServos(JBoolean(static_cast<jboolean>(static_cast<unsigned>(on) & 0xFFu)));
      return status::kOk;
    });
  });
}

// The text is required, the result is not: a null text gives 1032 without touching the pod, while
// a null outResult still runs the script and drops its result.
DRL_LUMORA_API int drlPod_runQuickScript(int pod, const char* text, int* outResult) {
  return handleCall<api::Pod>(pod, text != nullptr, [&](const api::Lumora&, const api::Pod& p) {
    return ghostClause([&] { return storeOptional(outResult, p.runQuickScript(JString(text))); });
  });
}

DRL_LUMORA_API int drlPod_runQuickScriptEx(int pod, const char* text1, const char* text2, int* outResult) {
  // runQuickScript is overloaded; the parameter type of podTwoTexts picks the form with two texts.
  return podTwoTexts(pod, &api::Pod::runQuickScript, text1, text2, outResult);
}

DRL_LUMORA_API int drlPod_assignMainScript(int pod, const char* text1, const char* text2, int* outResult) {
  return podTwoTexts(pod, &api::Pod::assignMainScript, text1, text2, outResult);
}

DRL_LUMORA_API int drlPod_assignMainScriptFromFile(int pod, const char* path, int* outResult) {
  return handleCall<api::Pod>(pod, path != nullptr, [&](const api::Lumora&, const api::Pod& p) {
    // A missing file is a kind of I/O failure: the narrower clause first.
    try {
      // The clauses cover the path's conversion and the store as well as the call, but not the
      // lookup of the pod, which handleCall has already done.
      return storeOptional(outResult, p.assignMainScriptFromFile(JString(path)));
    } catch (const jace::proxy::java::io::FileNotFoundException&) {
      return status::kFileNotFound;
    } catch (const jace::proxy::java::io::IOException&) {
      return status::kIo;
    } catch (const jace::proxy::com::dralo::DrlGhostException&) {
      // ghostClause is not used here; its mapping is repeated as one more clause beside the two
      // for I/O.
      return status::kBadPodHandle;
    }
  });
}

// The two numbers go to the pod unchecked and in the caller's order; a range it refuses with an
// exception other than DrlGhostException ends as the general failure.
DRL_LUMORA_API int drlPod_runMainLines(int pod, int first, int second, int* outResult) {
  return handleCall<api::Pod>(pod, true, [&](const api::Lumora&, const api::Pod& p) {
    return ghostClause([&] { return storeOptional(outResult, p.runMainLines(JInt(first), JInt(second))); });
  });
}

DRL_LUMORA_API int drlPod_runMainMacro(int pod, const char* text, int number, int* outResult) {
  return handleCall<api::Pod>(pod, text != nullptr, [&](const api::Lumora&, const api::Pod& p) {
    // The number is passed as it stands; only the text has a pointer to test.
    return ghostClause([&] { return storeOptional(outResult, p.runMainMacro(JString(text), JInt(number))); });
  });
}

// There is no result to hand back, so success tells only that the Java call returned without an
// exception.
DRL_LUMORA_API int drlPod_runTeachCommand(int pod, const char* text) {
  return handleCall<api::Pod>(pod, text != nullptr, [&](const api::Lumora&, const api::Pod& p) {
    return ghostClause([&] {
      p.runTeachCommand(JString(text));
      return status::kOk;
    });
  });
}

// The command number is not tested here. The answer goes to outFlag, while the return value is
// only the status of the call, so 0 in outFlag counts only when the status is kOk.
DRL_LUMORA_API int drlPod_isPodCmdStarted(int pod, int command, int* outFlag) {
  return podFlag(pod, &api::Pod::isPodCmdStarted, command, outFlag);
}

DRL_LUMORA_API int drlPod_isPodCmdFinished(int pod, int command, int* outFlag) {
  return podFlag(pod, &api::Pod::isPodCmdFinished, command, outFlag);
}

}  // extern "C"
