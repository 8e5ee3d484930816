#pragma once
// A scripted camera behind the Cam contract, for tests only: SimCam.cpp is a body of Cam whose
// every camera follows the script of its device path. The scripts, the event log and the count of
// live cameras sit in a shared library of their own, so that every library of a test process
// (a test build of drlBolviJni, Java's control library) reaches one model.

#include <cstdint>
#include <string>
#include <vector>

#include "camera/CamProperty.h"
#include "camera/CamState.h"

namespace camsim {

enum class Throw { None, Fatal, Standard, Foreign };

// What the cameras of one device path do. Results are keyed by operation name ("getBandwidth",
// "waitForImage", ...); an operation without a result returns 0.
struct Script {
  bool ghost = false;
  CAMSTATE startState = CAMSTATE_READY;
  uint32_t startFlags = 0;
  std::vector<CamProperty> properties;
  std::string description = "Sim camera";  // empty: the camera has no text (null)
  std::vector<std::pair<std::string, int>> results;
  int value = 0;    // what int queries store
  int frame = 2;    // the frame number getImage stores
  int fill = 0x5a;  // the byte getImage writes
  std::string throwIn;  // operation that throws instead of running
  Throw kind = Throw::None;
  std::string who, what;
  uint32_t why = 0;
};

// Every call takes the model's lock.
void reset();
Script script(const std::string& path);
void setScript(const std::string& path, const Script& s);
// Edits the script of path in place.
template <typename Edit>
void edit(const std::string& path, Edit&& e) {
  Script s = script(path);
  e(s);
  setScript(path, s);
}
int result(const std::string& path, const std::string& op);

// "<event> <path>" lines: "create", "startup", "shutdown", "destroy", and "<op> <path> <args>"
// for calls that tests look at.
void record(const std::string& line);
std::vector<std::string> events();
void clearEvents();

// Cameras constructed and not yet destroyed.
int liveCams();
void camCreated();
void camDestroyed();

}  // namespace camsim
