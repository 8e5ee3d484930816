#pragma once
// The life state and fault record of one camera, and the health code Java reads from it.

#include <cstdint>

#include "support/Mutex.h"

enum CAMSTATE : int32_t {
  CAMSTATE_CREATED = 0,   // constructed, device not yet opened
  CAMSTATE_RUNNING = 1,   // the capture thread runs
  CAMSTATE_READY = 2,     // device opened and configured, not capturing
  CAMSTATE_FAILED = 3,    // a failure; always set together with the flag that names it
  CAMSTATE_STOPPING = 4,  // shutdown under way
  CAMSTATE_SHUTDOWN = 5,  // buffers unmapped and device closed
};

// Fault and event bits; the camera code only ever ORs them in.
enum CAMFLAG : uint32_t {
  CAMFLAG_START_FAILED = 1,    // health -ENXIO
  CAMFLAG_UNSUPPORTED = 2,     // health -ENOTSUP
  CAMFLAG_STREAM_FAILED = 4,   // health -EIO
  CAMFLAG_CAPTURE_ERROR = 8,   // health -EIO
  CAMFLAG_DISCONNECTED = 16,   // health -ENODEV
  CAMFLAG_SHUTTING_DOWN = 32,  // no health code of its own
  CAMFLAG_THREAD_FAILED = 64,  // health -EIO
};

// Every operation takes the recursive lock for itself. The lock is also open to the camera for
// compound steps (lock()/unlock(), usable with std::lock_guard / std::unique_lock).
class CamState {
 public:
  CamState() = default;
  CamState(const CamState&) = delete;
  CamState& operator=(const CamState&) = delete;

  int lock() { return lock_.lock(); }
  int unlock() { return lock_.unlock(); }

  CAMSTATE getState();
  void setState(CAMSTATE state);
  // Sets the state and ORs the flags in as one step.
  void setState(CAMSTATE state, uint32_t flags);

  void setFlag(uint32_t flags);
  void clearFlag(uint32_t flags);
  uint32_t getFlags();
  // True when any of the given bits is set.
  bool isFlagSet(uint32_t flags);

  bool isRunning();       // CAMSTATE_RUNNING
  bool isDoomed();        // stopping or shut down
  bool isDisconnected();  // CAMFLAG_DISCONNECTED
  // Running or ready, and none of the stream, capture, disconnect or thread faults.
  bool isHealthy();
  // 0 or a negative errno: disconnected -ENODEV, unsupported -ENOTSUP, start failed -ENXIO,
  // stream/capture/thread fault -EIO, running or ready 0, anything else -EFAULT.
  int getHealthCode();

  // The health rules on their own, for a state and flag set read elsewhere.
  static bool healthyFor(CAMSTATE state, uint32_t flags);
  static int healthCodeFor(CAMSTATE state, uint32_t flags);

 private:
  Mutex lock_;
  CAMSTATE state_ = CAMSTATE_CREATED;
  uint32_t flags_ = 0;
};
