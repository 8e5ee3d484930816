/*
 * Records one camera's state and its accumulated fault bits, and derives health from the two
 * together. The members read both values under one hold of the lock and pass them to the static
 * rules, which touch no shared data.
 */
#include "camera/CamState.h"

#include <cerrno>
#include <mutex>

namespace {
// START_FAILED and UNSUPPORTED are absent, so healthyFor relies on the state to rule those
// failures out.
constexpr uint32_t kUnhealthyMask =
    CAMFLAG_STREAM_FAILED | CAMFLAG_CAPTURE_ERROR | CAMFLAG_DISCONNECTED | CAMFLAG_THREAD_FAILED;
constexpr uint32_t kIoFaultMask = CAMFLAG_STREAM_FAILED | CAMFLAG_CAPTURE_ERROR | CAMFLAG_THREAD_FAILED;
}  // namespace

CAMSTATE CamState::getState() {
  std::lock_guard<Mutex> guard(lock_);
  return state_;
}

void CamState::setState(CAMSTATE state) {
  std::lock_guard<Mutex> guard(lock_);
  state_ = state;
}

void CamState::setState(CAMSTATE state, uint32_t flags) {
  std::lock_guard<Mutex> guard(lock_);
  // One hold for both: a reader between two separate steps could see FAILED without its flag and
  // report -EFAULT.
  state_ = state;
  flags_ |= flags;
}

void CamState::setFlag(uint32_t flags) {
  std::lock_guard<Mutex> guard(lock_);
  flags_ |= flags;
}

void CamState::clearFlag(uint32_t flags) {
  std::lock_guard<Mutex> guard(lock_);
  flags_ &= ~flags;
}

uint32_t CamState::getFlags() {
  std::lock_guard<Mutex> guard(lock_);
  return flags_;
}

bool CamState::isFlagSet(uint32_t flags) {
  std::lock_guard<Mutex> guard(lock_);
  return (flags_ & flags) != 0;
}

bool CamState::isRunning() { return getState() == CAMSTATE_RUNNING; }

bool CamState::isDoomed() {
  const CAMSTATE state = getState();
  return state == CAMSTATE_STOPPING || state == CAMSTATE_SHUTDOWN;
}

bool CamState::isDisconnected() { return isFlagSet(CAMFLAG_DISCONNECTED); }

bool CamState::isHealthy() {
  std::lock_guard<Mutex> guard(lock_);
  return healthyFor(state_, flags_);
}

int CamState::getHealthCode() {
  std::lock_guard<Mutex> guard(lock_);
  return healthCodeFor(state_, flags_);
}

bool CamState::healthyFor(CAMSTATE state, uint32_t flags) {
  return (state == CAMSTATE_RUNNING || state == CAMSTATE_READY) && (flags & kUnhealthyMask) == 0;
}

int CamState::healthCodeFor(CAMSTATE state, uint32_t flags) {
  // The order ranks the faults. A failed driver check leaves flags 2 | 1 = 3 after startup, which
  // gives -ENOTSUP, not -ENXIO.
  if (flags & CAMFLAG_DISCONNECTED) return -ENODEV;
  if (flags & CAMFLAG_UNSUPPORTED) return -ENOTSUP;
  if (flags & CAMFLAG_START_FAILED) return -ENXIO;
  if (flags & kIoFaultMask) return -EIO;
  if (state == CAMSTATE_RUNNING || state == CAMSTATE_READY) return 0;
  // Reached without a fault flag when created, stopping, shut down or failed.
  return -EFAULT;
}
