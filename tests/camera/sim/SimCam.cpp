// The scripted test body of Cam: each camera follows the script of its device path in the
// camera model (SimCamModel.h) and logs its life there. Test code only.
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "camera/Cam.h"
#include "camera/CamRefCount.h"
#include "camera/CamMgr.h"
#include "support/DrlFatalException.h"
#include "support/drl_helpers.h"
#include "tests/camera/sim/SimCamModel.h"

namespace {

// Runs the scripted throw when op is the operation named for it.
void maybeThrow(const char* path, const char* op) {
  // Works on a copy of the script, so the model's lock is not held while the exception travels.
  const camsim::Script s = camsim::script(path);
  if (s.throwIn != op) return;
  switch (s.kind) {
    case camsim::Throw::Fatal:
      throw DrlFatalException(s.who.c_str(), s.what.c_str(), s.why);
    case camsim::Throw::Standard:
      throw std::runtime_error(s.what);
    case camsim::Throw::Foreign:
      // An int is no std::exception; only a catch (...) or a catch of int receives it.
      throw 42;
    case camsim::Throw::None:
      break;
  }
}

std::string line(const char* event, const char* path) { return std::string(event) + " " + path; }

}  // namespace

// sysCam must point to a CamMgr::SYS_CAM. The path is copied first because the script is looked up
// by it. The scripted throw has to come before camCreated(): the destructor does not run after a
// throwing constructor, and the live count would stay one too high.
Cam::Cam(int handle, void* sysCam) : handle_(handle) {
  truncCpy(devPath_, static_cast<const CamMgr::SYS_CAM*>(sysCam)->path, DEV_PATH_SIZE);
  maybeThrow(devPath_, "Cam");
  camsim::camCreated();
  camsim::record(line("create", devPath_));
}

Cam::~Cam() {
  camsim::record(line("destroy", devPath_));
  camsim::camDestroyed();
}

// A scripted throw leaves the state, properties and log untouched. A start state of FAILED is no
// throw: the call returns normally and the state carries the failure.
void Cam::startup() {
  maybeThrow(devPath_, "startup");
  const camsim::Script s = camsim::script(devPath_);
  truncCpy(cardName_, s.description.c_str(), NAME_SIZE);
  // Each property is a heap object of its own, which keeps the pointers given out by
  // getProperties() valid when the vector grows.
  for (const CamProperty& p : s.properties) properties_.push_back(std::make_unique<CamProperty>(p));
  state_.setState(s.startState, s.startFlags);
  camsim::record(line("startup", devPath_));
}

void Cam::shutdown() {
  // Makes a second shutdown harmless, and the log holds one shutdown line per camera.
  if (state_.isDoomed()) return;
  state_.setState(CAMSTATE_STOPPING, CAMFLAG_SHUTTING_DOWN);
  camsim::record(line("shutdown", devPath_));
  state_.setState(CAMSTATE_SHUTDOWN);
}

int Cam::getHealthCode() {
  maybeThrow(devPath_, "getHealthCode");
  return state_.getHealthCode();
}

void Cam::getProperties(std::vector<CamProperty*>& out) {
  maybeThrow(devPath_, "getProperties");
  for (auto& p : properties_) out.push_back(p.get());
}

// Stores the scripted value even when the scripted result is a failure, unlike query() below.
int Cam::getProperty(CAMPROPTYPE, int* value) {
  if (value != nullptr) *value = camsim::script(devPath_).value;
  return camsim::result(devPath_, "getProperty");
}

int Cam::setProperty(CAMPROPTYPE type, int value) {
  // The throw comes before the log line: a call that throws leaves no trace in the events.
  maybeThrow(devPath_, "setProperty");
  camsim::record(line("setProperty", devPath_) + " " + std::to_string(type) + " " +
                 std::to_string(value));
  return camsim::result(devPath_, "setProperty");
}

namespace {
// The plain status operations: a scripted throw or result, and a log line.
int status(const char* path, const char* op) {
  maybeThrow(path, op);
  camsim::record(line(op, path));
  return camsim::result(path, op);
}
// The int queries: the scripted value, unless the result is a failure.
int query(const char* path, const char* op, int* out) {
  maybeThrow(path, op);
  const int rc = camsim::result(path, op);
  // On a failure the caller's variable keeps its old value, and a null pointer is accepted.
  if (rc >= 0 && out != nullptr) *out = camsim::script(path).value;
  return rc;
}
}  // namespace

int Cam::showPropPanel() { return status(devPath_, "showPropPanel"); }
int Cam::enableCapture() { return status(devPath_, "enableCapture"); }
int Cam::disableCapture() { return status(devPath_, "disableCapture"); }

int Cam::setBandwidth(int bandwidth) {
  // Logs the argument here, and status() then logs a second line without it. Tests that count
  // events see two for each call that does not throw.
  camsim::record(line("setBandwidth", devPath_) + " " + std::to_string(bandwidth));
  return status(devPath_, "setBandwidth");
}

int Cam::getBandwidth(int* out) { return query(devPath_, "getBandwidth", out); }

int Cam::waitForImage(int mod, int ms) {
  camsim::record(line("waitForImage", devPath_) + " " + std::to_string(mod) + " " +
                 std::to_string(ms));
  return status(devPath_, "waitForImage");
}

int Cam::getImageMod(int* out) { return query(devPath_, "getImageMod", out); }

int Cam::getImage(int mod, void* dst, int len, int* outMod) {
  camsim::record(line("getImage", devPath_) + " " + std::to_string(mod) + " " + std::to_string(len));
  maybeThrow(devPath_, "getImage");
  const camsim::Script s = camsim::script(devPath_);
  // The buffer is filled before the result is looked up, even for a scripted failure. A length of
  // 0 or less writes nothing.
  if (len > 0) std::memset(dst, s.fill, static_cast<size_t>(len));
  if (outMod != nullptr) *outMod = s.frame;
  return camsim::result(devPath_, "getImage");
}

int Cam::getImageWidth(int* out) { return query(devPath_, "getImageWidth", out); }
int Cam::getImageHeight(int* out) { return query(devPath_, "getImageHeight", out); }
int Cam::getImageSize(int* out) { return query(devPath_, "getImageSize", out); }

void Cam::ref() { drl::camRefUp(refLock_, refCount_); }

void Cam::unref() {
  // Only the call that drops the last reference deletes, and no member may be touched after that.
  if (drl::camRefDown(refLock_, refCount_)) delete this;
}

int Cam::getHandle() { return handle_; }
const char* Cam::getDevPath() { return devPath_; }
const char* Cam::getDescrip() { return cardName_[0] != '\0' ? cardName_ : nullptr; }

bool Cam::isGhost() {
  maybeThrow(devPath_, "isGhost");
  // Reads the script anew at each call, which lets a test turn a camera that is already attached
  // into a ghost.
  return camsim::script(devPath_).ghost;
}
