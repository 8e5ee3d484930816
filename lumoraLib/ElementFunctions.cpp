// drlServo_*, drlDigout_*, drlSensor_*: one element of a pod, named by the pod's handle and the
// element's index, looked up afresh on every call.
#include "jace/proxy/java/lang/IllegalArgumentException.h"
#include "jace/proxy/java/lang/IndexOutOfBoundsException.h"
#include "lumoraLib/ObjectFrame.h"
#include "lumoraLib/include/drlLumoraLib.h"
#include "lumoraLib/proxies/Digout.h"
#include "lumoraLib/proxies/Sensor.h"
#include "lumoraLib/proxies/Servo.h"

using namespace drl::lumora;

namespace {

// How the pod gives each kind of element, and the code of an index it rejects.
template <typename Element>
struct Lookup;

template <>
struct Lookup<api::Servo> {
  static constexpr auto kMember = &api::Pod::getServo;
  static constexpr int kBadIndex = status::kBadServoId;
};

template <>
struct Lookup<api::Digout> {
  static constexpr auto kMember = &api::Pod::getDigout;
  static constexpr int kBadIndex = status::kBadDigoutId;
};

template <>
struct Lookup<api::Sensor> {
  static constexpr auto kMember = &api::Pod::getSensor;
  static constexpr int kBadIndex = status::kBadSensorId;
};

// Resolves the pod, looks the element up in its own clause, then runs operation(element). An
// element the pod answers with null is a failure of the Java side (1000), never called. The
// clause maps an index exception of the lookup only; the element is used where the lookup made
// it, which spares a copy (a global reference more) on every call.
template <typename Element, typename Operation>
int elementCall(int pod, int index, int* outValue, Operation&& operation) {
  return handleCall<api::Pod>(pod, outValue != nullptr, [&](const api::Lumora&, const api::Pod& p) {
    bool found = false;
    try {
      Element element = (p.*Lookup<Element>::kMember)(JInt(index));
      found = true;
      if (element.isNull()) return status::kGeneral;
      return operation(element);
    } catch (const jace::proxy::java::lang::IndexOutOfBoundsException&) {
      if (found) throw;
      return Lookup<Element>::kBadIndex;
    }
  });
}

template <typename Element>
int elementInt(int pod, int index, JInt (Element::*member)() const, int* outValue) {
  return elementCall<Element>(pod, index, outValue,
                              [&](const Element& element) { return storeInt(outValue, (element.*member)()); });
}

}  // namespace

extern "C" {

DRL_LUMORA_API int drlServo_getPort(int pod, int index, int* outValue) {
  return elementInt(pod, index, &api::Servo::getPort, outValue);
}

DRL_LUMORA_API int drlServo_getMod(int pod, int index, int* outValue) {
  return elementInt(pod, index, &api::Servo::getMod, outValue);
}

DRL_LUMORA_API int drlServo_getPropertyValue(int pod, int index, int property, int* outValue) {
  return elementCall<api::Servo>(pod, index, outValue, [&](const api::Servo& servo) {
    try {
      return storeInt(outValue, servo.getPropertyValue(JInt(property)));
    } catch (const jace::proxy::java::lang::IllegalArgumentException&) {
      return status::kBadServoProperty;
    }
  });
}

DRL_LUMORA_API int drlDigout_getPort(int pod, int index, int* outValue) {
  return elementInt(pod, index, &api::Digout::getPort, outValue);
}

DRL_LUMORA_API int drlDigout_getMod(int pod, int index, int* outValue) {
  return elementInt(pod, index, &api::Digout::getMod, outValue);
}

DRL_LUMORA_API int drlDigout_getValue(int pod, int index, int* outValue) {
  return elementInt(pod, index, &api::Digout::getValue, outValue);
}

DRL_LUMORA_API int drlSensor_getPort(int pod, int index, int* outValue) {
  return elementInt(pod, index, &api::Sensor::getPort, outValue);
}

DRL_LUMORA_API int drlSensor_getMod(int pod, int index, int* outValue) {
  return elementInt(pod, index, &api::Sensor::getMod, outValue);
}

DRL_LUMORA_API int drlSensor_getValue(int pod, int index, int* outValue) {
  return elementInt(pod, index, &api::Sensor::getValue, outValue);
}

DRL_LUMORA_API int drlSensor_getType(int pod, int index, int* outValue) {
  return elementInt(pod, index, &api::Sensor::getType, outValue);
}

}  // extern "C"
