#pragma once
// The camera registry: attaches the cameras that the system list names, detaches the vanished
// ones and hands cameras out under nonzero 32-bit handles counted from 1. The list holds one
// reference on each camera; every successful enumCam or grabCam is paired with releaseCam.
//
// Locks, outermost first: refresh lock (refreshList, clearList, resetCam, each whole), list
// lock (single accesses to the array), then a camera's own locks. A camera starts before it is
// listed and is shut down after it was taken off the list, never under the list lock.
//
// Results: 0, or -EINVAL for a missing out-argument, -ENODEV for a handle or index that names no
// camera, -EPIPE when not started, and the enumeration's own negative result from refreshList.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "camera/Cam.h"
#include "support/Mutex.h"

// One camera reference, given back (CamMgr::releaseCam) when the holder goes out of scope, also
// on an exception. Empty holders hold nothing.
class CamHold {
 public:
  CamHold() = default;
  explicit CamHold(Cam* cam) : cam_(cam) {}
  CamHold(CamHold&& other) noexcept : cam_(other.cam_) { other.cam_ = nullptr; }
  CamHold& operator=(CamHold&&) = delete;
  CamHold(const CamHold&) = delete;
  CamHold& operator=(const CamHold&) = delete;
  ~CamHold();
  explicit operator bool() const { return cam_ != nullptr; }
  Cam* operator->() const { return cam_; }
  Cam& operator*() const { return *cam_; }

 private:
  Cam* cam_ = nullptr;
};

class CamMgr {
 public:
  // One entry of the system camera list: the NUL-terminated device path that the platform
  // camera opens, the camera's identity towards the system.
  struct SYS_CAM {
    char path[Cam::DEV_PATH_SIZE];
  };
  using SysCamList = std::vector<std::unique_ptr<SYS_CAM>>;

  CamMgr();
  // Runs shutdown(); cameras still listed are neither shut down nor released.
  ~CamMgr();
  CamMgr(const CamMgr&) = delete;
  CamMgr& operator=(const CamMgr&) = delete;

  // Not locked: only the load hook and shutdownLib call them.
  void startup();
  void shutdown();

  int enumCam(int index, Cam** out);
  int grabCam(int handle, Cam** out);
  // Needs no registry: a call may give its camera back after shutdownLib.
  static void releaseCam(Cam* cam);
  int resetCam(int handle);
  int refreshList();
  int clearList();

  // The enumeration refreshList uses: on Linux the Video4Linux2 nodes "video<digits>" of the
  // device directory (V4L2_DEV_PATH, default "/dev") in numeric order; nothing on macOS.
  // Adds entries to out; on failure returns a negative errno and out is left empty.
  static int enumSysCams(SysCamList& out);

  // The process-wide handle counter (the next value handed out), for tests of the wrap.
  static uint32_t peekHandleCounter();
  static void setHandleCounter(uint32_t next);

 private:
  int generateCamHandle();
  void addToList(Cam* cam);
  void removeFromList(Cam* cam);
  int camAttached(const SYS_CAM& entry);
  void camDetached(Cam* cam);
  void detachGhostCams();

  bool started_ = false;
  Mutex refreshLock_;
  std::vector<Cam*> cameras_;
  Mutex listLock_;
};

inline CamHold::~CamHold() {
  if (cam_ != nullptr) CamMgr::releaseCam(cam_);
}

// The process's one registry: set by JNI_OnLoad, cleared by shutdownLib.
extern std::atomic<CamMgr*> gMgr;
