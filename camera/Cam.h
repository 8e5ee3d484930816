#pragma once
// One camera of the registry. One declaration, one body per platform: Cam_linux.cpp captures
// from a Video4Linux2 device; Cam_osx.cpp is a stub whose operations report -ENOSYS, whose
// health is -ENODEV, which always counts as a ghost, and whose start-up, shutdown and reference
// counting do nothing (the macOS object uses none of the fields below).
//
// Results: 0 or a non-negative value on success, a negative errno value on failure. The Linux
// camera is reference counted: the constructor's reference, the registry's, and one per call
// in progress; the last unref() destroys it.

#include <pthread.h>
#include <sys/time.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "camera/CamProperty.h"
#include "camera/CamState.h"
#include "support/Mutex.h"
#include "support/Sync.h"

class Cam {
 public:
  // The device path field: at most 128 characters and the terminator.
  static constexpr std::size_t DEV_PATH_SIZE = 129;
  // Card name, bus info and driver name from the capability query.
  static constexpr std::size_t NAME_SIZE = 256;

  // handle: the registry's handle; sysCam: a CamMgr::SYS_CAM entry, which begins with the
  // NUL-terminated device path (at most 128 characters are copied).
  Cam(int handle, void* sysCam);
  ~Cam();
  Cam(const Cam&) = delete;
  Cam& operator=(const Cam&) = delete;

  // Opens and configures the device; the outcome is in the state. Called once, before listing.
  void startup();
  // Ends capture, unmaps and closes; once per camera, later calls do nothing.
  void shutdown();

  int getHealthCode();
  // Appends the camera's records in their order.
  void getProperties(std::vector<CamProperty*>& out);
  int getProperty(CAMPROPTYPE type, int* value);
  int setProperty(CAMPROPTYPE type, int value);
  int showPropPanel();

  int enableCapture();
  int disableCapture();
  int setBandwidth(int bandwidth);
  int getBandwidth(int* out);

  // Waits until a frame with another number than mod is readable (0), for at most ms
  // milliseconds (-ETIMEDOUT; ms < 0: without limit); -EPIPE when the camera is not capturing or
  // stops meanwhile.
  int waitForImage(int mod, int ms);
  // The number of the frame a read would now return.
  int getImageMod(int* out);
  // Converts the readable frame to RGB into dst (at most len bytes) and stores its number in
  // outMod; -EAGAIN when that frame's number is mod.
  int getImage(int mod, void* dst, int len, int* outMod);
  int getImageWidth(int* out);
  int getImageHeight(int* out);
  // Bytes of one RGB image.
  int getImageSize(int* out);

  void ref();
  void unref();

  int getHandle();
  const char* getDevPath();
  // The device's own name.
  const char* getDescrip();
  bool isGhost();

  // Seams for tests (Linux body). The number of the newest frame: the next one is numbered
  // value + 1, and the one after 4294967295 is 1.
  void setFrameCounter(uint32_t value);
  // How often a waitForImage has gone to sleep on the frame signal. Read as n, the n-th sleeper
  // is asleep unless something has woken it since (it holds the frame lock until it sleeps).
  uint64_t frameSleeps();
  // Called by enableCapture before each look at whether its new capture thread has started;
  // none by default.
  static void setStartLookHook(void (*hook)());

 private:
  // One copy of a captured raw frame.
  struct FrameSlot {
    int state = 0;  // 0 free, 1 being written, 2 being read
    int readers = 0;  // image reads converting this slot; it is free again when the last ends
    uint32_t frameNumber = 0;
    int rawSize = 0;
    std::unique_ptr<uint8_t[]> raw;
  };
  // One driver buffer mapped into memory.
  struct Mapping {
    void* address = nullptr;
    std::size_t length = 0;
  };

  // Device set-up and teardown (Linux).
  int openDevice();
  int checkDriver();
  int resetCrop();
  int setCaptureFormat();
  int loadProperties();
  int mapBuffers();
  int unmapBuffers();
  int closeDevice();
  // Presence probe: 0 while the device answers.
  int probeDevice();

  // Capture (Linux).
  int queueBuffersAndStreamOn();
  int streamOff();
  static void* mgrThreadEntry(void* cam);
  void mgrThread();
  // deadline null: no time limit.
  int waitForFrame(const struct timeval* deadline);
  int waitForFrameMs(int ms);
  int fetchDriverData();
  int getReadableImgNdx();

  int handle_ = 0;
  int refCount_ = 1;
  Mutex refLock_;
  // Its lock also guards running_ and the capture thread fields.
  CamState state_;
  char devPath_[DEV_PATH_SIZE] = {};
  char cardName_[NAME_SIZE] = {};
  char busInfo_[NAME_SIZE] = {};
  char driverName_[NAME_SIZE] = {};
  uint32_t driverVersion_ = 0;
  // Owned, in control-table order; fixed after startup().
  std::vector<std::unique_ptr<CamProperty>> properties_;
  int width_ = 0;
  int height_ = 0;
  int rgbSize_ = 0;
  // Guarded by frameLock_, which also signals new frames, with the two indexes and the counter.
  FrameSlot slots_[2];
  Sync frameLock_;
  int nextWriteSlot_ = 0;
  int lastWrittenSlot_ = 0;
  uint32_t frameCounter_ = 1;
  uint64_t frameSleeps_ = 0;
  pthread_t captureThread_{};
  bool hasCaptureThread_ = false;
  // Counts the capture threads created: an enable waits for its own thread only.
  uint64_t captureGeneration_ = 0;
  // Held by whoever takes the capture thread and joins it (disable, shutdown) until it has
  // ended, and by enableCapture while it starts one: no second thread beside one still ending,
  // and no close while one is still in the device. Taken before any other camera lock.
  std::mutex joinLock_;
  int fd_ = -1;
  Mapping mappings_[2];
  bool running_ = false;
};
