// The exception boundary of every exported function: nothing crosses into C.
#pragma once

#include <cxxabi.h>

#include <exception>

#include "lumoraLib/StatusCodes.h"

namespace drl::lumora {

// Runs body() (which returns a status code) and turns every exception into 1000, also those
// that do not derive from std::exception. Thread cancellation's unwind passes through: it must
// reach the thread's start, and swallowing it aborts the process.
template <typename Body>
int guardedCall(Body&& body) {
  try {
    return body();
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (const std::exception&) {
    return status::kGeneral;
  } catch (...) {
    return status::kGeneral;
  }
}

}  // namespace drl::lumora
