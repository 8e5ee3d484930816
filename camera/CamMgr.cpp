/*
 * Keeps a list of cameras in step with the devices present and lends them out by index or handle.
 * Additions go through camAttached and removals through camDetached, both run under the refresh
 * lock, so one pass at a time changes the list. The list lock covers just the array accesses, so a
 * lookup does not wait while a camera starts or shuts down.
 */
#include "camera/CamMgr.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "camera/VideoNodes.h"
#include "support/DrlFatalException.h"
#include "support/drl_log.h"

std::atomic<CamMgr*> gMgr{nullptr};

namespace {

// One counter for the whole process, whatever the number of registries.
std::atomic<uint32_t> gHandleCounter{1};

}  // namespace

CamMgr::CamMgr() = default;

CamMgr::~CamMgr() { shutdown(); }

void CamMgr::startup() { started_ = true; }

void CamMgr::shutdown() { started_ = false; }

uint32_t CamMgr::peekHandleCounter() { return gHandleCounter.load(); }

void CamMgr::setHandleCounter(uint32_t next) { gHandleCounter.store(next); }

int CamMgr::generateCamHandle() {
  const uint32_t handle = gHandleCounter.fetch_add(1);
  // fetch_add returns the value before the increment: a counter at 4294967295 still yields a
  // handle (-1 as int), and the next call draws 0 and throws.
  if (handle == 0) {
    throw DrlFatalException("CamMgr::generateCamHandle",
                            "Too many handles created. Please restart the program.");
  }
  return static_cast<int>(handle);
}

int CamMgr::enumCam(int index, Cam** out) {
  if (out == nullptr) return -EINVAL;
  if (index < 0) return -ENODEV;
  std::lock_guard<Mutex> guard(listLock_);
  if (static_cast<std::size_t>(index) >= cameras_.size()) return -ENODEV;
  Cam* cam = cameras_[static_cast<std::size_t>(index)];
  // Taken under the list lock; otherwise a detach on another thread could drop the last reference
  // between lookup and ref().
  cam->ref();
  *out = cam;
  return 0;
}

int CamMgr::grabCam(int handle, Cam** out) {
  if (out == nullptr) return -EINVAL;
  std::lock_guard<Mutex> guard(listLock_);
  for (Cam* cam : cameras_) {
    if (cam->getHandle() == handle) {
      cam->ref();
      *out = cam;
      return 0;
    }
  }
  return -ENODEV;
}

void CamMgr::releaseCam(Cam* cam) {
  if (cam != nullptr) cam->unref();
}

void CamMgr::addToList(Cam* cam) {
  std::lock_guard<Mutex> guard(listLock_);
  // push_back comes first: if it throws, no reference has been taken for an entry that does not
  // exist.
  cameras_.push_back(cam);
  cam->ref();
}

void CamMgr::removeFromList(Cam* cam) {
  std::lock_guard<Mutex> guard(listLock_);
  auto it = std::find(cameras_.begin(), cameras_.end(), cam);
  // Without this return, a camera not listed would lose a reference that belongs to someone else.
  if (it == cameras_.end()) return;
  cameras_.erase(it);
  cam->unref();
}

int CamMgr::camAttached(const SYS_CAM& entry) {
  if (g_logLevel >= 3) drl_log("JNI: Cam attached.");
  const int handle = generateCamHandle();
  Cam* cam = new Cam(handle, const_cast<SYS_CAM*>(&entry));
  // Adopts the count of 1 from construction. Listing makes it 2 and leaving this scope 1, the
  // list's own; an exception before listing destroys the camera.
  CamHold constructorRef(cam);
  // A camera whose start failed is listed all the same: its health code tells Java why.
  cam->startup();
  addToList(cam);
  return 0;
}

void CamMgr::camDetached(Cam* cam) {
#if defined(__APPLE__)
  if (g_logLevel >= 3) drl_log("Cam detached.");
#else
  if (g_logLevel >= 3) drl_log("JNI: Cam detached.");
#endif
  // The list may hold the last reference, so this one keeps the camera alive through shutdown().
  cam->ref();
  CamHold callRef(cam);
  removeFromList(cam);
  cam->shutdown();
}

void CamMgr::detachGhostCams() {
  // The refresh lock is held: the list cannot change, and it keeps every camera alive.
  std::vector<Cam*> listed;
  {
    std::lock_guard<Mutex> guard(listLock_);
    listed = cameras_;
  }
  std::vector<Cam*> ghosts;
  for (Cam* cam : listed) {
    // isGhost() may query the device, hence the copy and the free list lock.
    if (cam->isGhost()) ghosts.push_back(cam);
  }
  for (Cam* cam : ghosts) camDetached(cam);
}

int CamMgr::refreshList() {
  std::lock_guard<Mutex> refresh(refreshLock_);
  if (!started_) return -EPIPE;
  // Ghosts go first, so a device that came back under the same path finds no match below and is
  // attached afresh.
  detachGhostCams();

  SysCamList system;
  const int listed = enumSysCams(system);
  if (listed < 0) return listed;

  std::vector<Cam*> cameras;
  {
    std::lock_guard<Mutex> guard(listLock_);
    cameras = cameras_;
  }
  std::vector<Cam*> vanished;
  for (Cam* cam : cameras) {
    const char* path = cam->getDevPath();
    auto match = std::find_if(system.begin(), system.end(), [path](const auto& entry) {
      return path != nullptr && std::strcmp(entry->path, path) == 0;
    });
    if (match != system.end()) {
      // Entries left over are the new devices: with video0 and video1 listed and video1 and video2
      // present, video0 is detached, video1 kept and video2 attached.
      system.erase(match);
    } else {
      vanished.push_back(cam);
    }
  }
  for (Cam* cam : vanished) camDetached(cam);
  for (auto& entry : system) {
    camAttached(*entry);
    entry.reset();
  }
  return 0;
}

int CamMgr::clearList() {
  std::lock_guard<Mutex> refresh(refreshLock_);
  if (!started_) return -EPIPE;
  for (;;) {
    Cam* last;
    {
      std::lock_guard<Mutex> guard(listLock_);
      if (cameras_.empty()) break;
      // Read afresh each round, because camDetached takes the list lock itself and shortens the
      // list.
      last = cameras_.back();
    }
    camDetached(last);
  }
  return 0;
}

int CamMgr::resetCam(int handle) {
  std::lock_guard<Mutex> refresh(refreshLock_);
  if (!started_) return -EPIPE;
  Cam* found = nullptr;
  {
    std::lock_guard<Mutex> guard(listLock_);
    for (Cam* cam : cameras_) {
      if (cam->getHandle() == handle) {
        found = cam;
        break;
      }
    }
  }
  // Only detaches: the next refreshList attaches the device again under a new handle. An unknown
  // handle also returns 0.
  if (found != nullptr) camDetached(found);
  return 0;
}

int CamMgr::enumSysCams(SysCamList& out) {
#if defined(__linux__)
  return drl::listVideoNodes(drl::videoDevDir(), out);
#else
  (void)out;
  return 0;
#endif
}
