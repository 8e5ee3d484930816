// The Linux camera: an SN9C10x webcam through Video4Linux2. The device is opened, checked and
// configured once (352 x 288 8-bit Bayer, two memory-mapped driver buffers); a capture thread
// copies each finished driver buffer into one of two frame slots and numbers it; image reads
// convert the newest slot to RGB straight into the caller's memory. Every system call goes
// through the device seam (V4l2Io.h).
//
// Locks: the frame lock (slots, slot indexes, frame counter, new-frame signal) before the state
// lock (state, flags, running flag, capture thread, and the descriptor while others may use it).
// The capture thread never holds the state lock while it takes the frame lock; threads are
// joined with no lock held.

#include <errno.h>
#include <linux/videodev2.h>
#include <pthread.h>
#include <sys/time.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "camera/BayerToRgb24.h"
#include "camera/Cam.h"
#include "camera/CamRefCount.h"
#include "camera/V4l2Io.h"
#include "support/DrlFatalException.h"
#include "support/drl_helpers.h"
#include "support/drl_log.h"
#include "support/timevalSubtract.h"

namespace {

constexpr uint32_t kWidth = 352;
constexpr uint32_t kHeight = 288;
constexpr char kDriverPrefix[] = "sn9c10";
constexpr int kFrameWaitMs = 500;
constexpr int kStartLooks = 501;
constexpr int kBandwidth = 8;
// Dropped from current kernel headers; old SN9C10x drivers still answered them.
constexpr uint32_t kCidHcenter = V4L2_CID_BASE + 22;
constexpr uint32_t kCidVcenter = V4L2_CID_BASE + 23;

struct ControlEntry {
  uint32_t cid;
  CAMPROPTYPE type;
};

// The controls queried at open, in order. 0x980910 stands twice (the headers also call it
// WHITENESS): a camera with gamma reports two records of type gamma.
constexpr ControlEntry kControls[] = {
    {V4L2_CID_BRIGHTNESS, CAMPROPTYPE_BRIGHTNESS},
    {V4L2_CID_CONTRAST, CAMPROPTYPE_CONTRAST},
    {V4L2_CID_SATURATION, CAMPROPTYPE_SATURATION},
    {V4L2_CID_HUE, CAMPROPTYPE_HUE},
    {V4L2_CID_BLACK_LEVEL, CAMPROPTYPE_BLACK_LEVEL},
    {V4L2_CID_AUTO_WHITE_BALANCE, CAMPROPTYPE_AUTO_WHITE_BALANCE},
    {V4L2_CID_DO_WHITE_BALANCE, CAMPROPTYPE_DO_WHITE_BALANCE},
    {V4L2_CID_RED_BALANCE, CAMPROPTYPE_RED_BALANCE},
    {V4L2_CID_BLUE_BALANCE, CAMPROPTYPE_BLUE_BALANCE},
    {V4L2_CID_GAMMA, CAMPROPTYPE_GAMMA},
    {V4L2_CID_GAMMA, CAMPROPTYPE_GAMMA},
    {V4L2_CID_EXPOSURE, CAMPROPTYPE_EXPOSURE},
    {V4L2_CID_AUTOGAIN, CAMPROPTYPE_AUTOGAIN},
    {V4L2_CID_GAIN, CAMPROPTYPE_GAIN},
    {V4L2_CID_HFLIP, CAMPROPTYPE_HFLIP},
    {V4L2_CID_VFLIP, CAMPROPTYPE_VFLIP},
    {kCidHcenter, CAMPROPTYPE_HCENTER},
    {kCidVcenter, CAMPROPTYPE_VCENTER},
};

int32_t typeForCid(uint32_t cid) {
  for (const ControlEntry& e : kControls) {
    if (e.cid == cid) return e.type;
  }
  return 0;
}

uint32_t camPropToV4l2Cid(CAMPROPTYPE type) {
  for (const ControlEntry& e : kControls) {
    if (e.type == type) return e.cid;
  }
  return 0;
}

// Of two records of one type (gamma) the first is the one set and read.
CamProperty* firstOfType(const std::vector<std::unique_ptr<CamProperty>>& records, CAMPROPTYPE type) {
  for (const auto& p : records) {
    if (p->type == type) return p.get();
  }
  return nullptr;
}

// A name field of the capability record: up to its NUL but never past the field, the rest of
// ours zero-filled.
template <size_t N>
void copyName(char* dst, size_t dstSize, const uint8_t (&src)[N]) {
  memset(dst, 0, dstSize);
  const size_t n = strnlen(reinterpret_cast<const char*>(src), std::min(N, dstSize - 1));
  memcpy(dst, src, n);
}

// What the node itself is. A device with several nodes (capture beside output or metadata) reports
// its whole set in `capabilities` on every node; `device_caps` holds the node's own bits whenever
// DEVICE_CAPS says it is there. Older kernels have only `capabilities`, the node's own.
uint32_t nodeCaps(const v4l2_capability& cap) {
  return (cap.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? cap.device_caps : cap.capabilities;
}

// Field orders whose buffers hold the whole frame, rows in order (interleaved fields are rows of
// the frame too): the Bayer conversion can take them. One field per buffer, or the fields one
// after the other, it cannot.
bool wholeFrameRows(uint32_t field) {
  switch (field) {
    case V4L2_FIELD_ANY:
    case V4L2_FIELD_NONE:
    case V4L2_FIELD_INTERLACED:
    case V4L2_FIELD_INTERLACED_TB:
    case V4L2_FIELD_INTERLACED_BT:
      return true;
    default:
      return false;
  }
}

// Called before each of enableCapture's looks at its new thread; tests hold the caller there.
std::atomic<void (*)()> gStartLookHook{nullptr};

v4l2_buffer captureBuffer(uint32_t index) {
  v4l2_buffer b;
  memset(&b, 0, sizeof b);
  b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  b.memory = V4L2_MEMORY_MMAP;
  b.index = index;
  return b;
}

void sleepMs(int ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace

Cam::Cam(int handle, void* sysCam) : handle_(handle) {
  if (sysCam != nullptr) {
    const char* path = static_cast<const char*>(sysCam);
    const size_t n = strnlen(path, DEV_PATH_SIZE - 1);
    memcpy(devPath_, path, n);
    devPath_[n] = '\0';
  }
}

Cam::~Cam() { shutdown(); }

void Cam::startup() {
  if (openDevice() < 0) {
    state_.setState(CAMSTATE_FAILED, CAMFLAG_START_FAILED);
  } else {
    state_.setState(CAMSTATE_READY);
  }
}

int Cam::openDevice() {
  int fd = drl::v4l2::openDevice(devPath_);
  if (fd < 0) {
    fd_ = -1;
    return fd;
  }
  fd_ = fd;
  int r = checkDriver();
  if (r == 0) r = resetCrop();
  if (r == 0) r = setCaptureFormat();
  if (r == 0) r = loadProperties();
  if (r == 0) r = mapBuffers();
  return r;
}

int Cam::checkDriver() {
  v4l2_capability cap;
  memset(&cap, 0, sizeof cap);
  // Only a single-planar capture node will do: an output, metadata or multi-planar node is refused.
  if (drl::v4l2::request(fd_, VIDIOC_QUERYCAP, &cap) < 0 || (nodeCaps(cap) & V4L2_CAP_VIDEO_CAPTURE) == 0) {
    state_.setState(CAMSTATE_FAILED, CAMFLAG_UNSUPPORTED);
    return -ENOTSUP;
  }
  copyName(cardName_, sizeof cardName_, cap.card);
  copyName(busInfo_, sizeof busInfo_, cap.bus_info);
  copyName(driverName_, sizeof driverName_, cap.driver);
  driverVersion_ = cap.version;
  if (memcmp(driverName_, kDriverPrefix, sizeof kDriverPrefix - 1) != 0) {
    state_.setState(CAMSTATE_FAILED, CAMFLAG_UNSUPPORTED);
    return -ENOTSUP;
  }
  return 0;
}

// Cropping is optional: current webcam drivers answer CROPCAP with ENODATA, ENOTTY or EINVAL,
// which means the camera has no cropping to reset, not that it cannot capture.
int Cam::resetCrop() {
  v4l2_cropcap cc;
  memset(&cc, 0, sizeof cc);
  cc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (drl::v4l2::request(fd_, VIDIOC_CROPCAP, &cc) < 0) return 0;
  v4l2_crop crop;
  memset(&crop, 0, sizeof crop);
  crop.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  crop.c = cc.defrect;
  drl::v4l2::request(fd_, VIDIOC_S_CROP, &crop);
  return 0;
}

// The driver adjusts what it cannot take instead of failing, so the format is read back and
// refused unless the conversion can use it: BA81, even non-zero sizes, rows without padding, whole
// frames in row order (an interlaced input stays interlaced whatever is asked), and an image of at
// least width x height bytes.
int Cam::setCaptureFormat() {
  v4l2_format f;
  memset(&f, 0, sizeof f);
  f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  int r = drl::v4l2::request(fd_, VIDIOC_G_FMT, &f);
  if (r < 0) return r;
  v4l2_pix_format& p = f.fmt.pix;
  if (p.width != kWidth || p.height != kHeight || p.pixelformat != V4L2_PIX_FMT_SBGGR8) {
    p.width = kWidth;
    p.height = kHeight;
    p.pixelformat = V4L2_PIX_FMT_SBGGR8;
    // The row length read belongs to the old size; drivers keep a longer one as padding, which
    // the conversion cannot take. 0 lets the driver use the new width.
    p.bytesperline = 0;
    r = drl::v4l2::request(fd_, VIDIOC_S_FMT, &f);
    if (r < 0) return r;
  }
  const uint64_t samples = static_cast<uint64_t>(p.width) * p.height;
  if (p.pixelformat != V4L2_PIX_FMT_SBGGR8 || p.width == 0 || p.height == 0 ||
      (p.width & 1) != 0 || (p.height & 1) != 0 || (p.bytesperline != 0 && p.bytesperline != p.width) ||
      !wholeFrameRows(p.field) ||
      samples * 3 > static_cast<uint64_t>(INT_MAX) || p.sizeimage < samples ||
      p.sizeimage > static_cast<uint32_t>(INT_MAX)) {
    return -EINVAL;
  }
  width_ = static_cast<int>(p.width);
  height_ = static_cast<int>(p.height);
  rgbSize_ = width_ * height_ * 3;
  for (FrameSlot& slot : slots_) {
    slot.raw.reset();
    slot.rawSize = static_cast<int>(p.sizeimage);
    slot.raw = std::make_unique<uint8_t[]>(p.sizeimage);  // zeroed
    slot.frameNumber = 1;
  }
  return 0;
}

int Cam::loadProperties() {
  for (const ControlEntry& e : kControls) {
    v4l2_queryctrl q;
    memset(&q, 0, sizeof q);
    q.id = e.cid;
    int r = drl::v4l2::request(fd_, VIDIOC_QUERYCTRL, &q);
    if (r == -EINVAL) continue;
    if (r < 0) return r;
    if ((q.flags & V4L2_CTRL_FLAG_DISABLED) != 0) continue;
    v4l2_control c = {e.cid, 0};
    int value = drl::v4l2::request(fd_, VIDIOC_G_CTRL, &c) < 0 ? 0 : c.value;
    auto rec = std::make_unique<CamProperty>();
    *rec = CamProperty{typeForCid(q.id), q.minimum, q.maximum, q.default_value, q.step, value};
    properties_.push_back(std::move(rec));
  }
  return 0;
}

int Cam::mapBuffers() {
  v4l2_requestbuffers req;
  memset(&req, 0, sizeof req);
  req.count = 2;
  req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  req.memory = V4L2_MEMORY_MMAP;
  int r = drl::v4l2::request(fd_, VIDIOC_REQBUFS, &req);
  if (r < 0) return r;
  if (req.count < 2) return -ENOMEM;
  for (uint32_t i = 0; i < 2; ++i) {
    v4l2_buffer b = captureBuffer(i);
    r = drl::v4l2::request(fd_, VIDIOC_QUERYBUF, &b);
    void* address = nullptr;
    if (r == 0) r = drl::v4l2::mapBuffer(fd_, b.length, b.m.offset, &address);
    if (r < 0) {
      unmapBuffers();
      return r;
    }
    mappings_[i].address = address;
    mappings_[i].length = b.length;
  }
  return 0;
}

int Cam::unmapBuffers() {
  for (Mapping& m : mappings_) {
    if (m.address != nullptr && m.length != 0) drl::v4l2::unmapBuffer(m.address, m.length);
    m.address = nullptr;
    m.length = 0;
  }
  return 0;
}

int Cam::closeDevice() {
  std::lock_guard<CamState> guard(state_);
  unmapBuffers();
  int r = 0;
  if (fd_ >= 0) r = drl::v4l2::closeDevice(fd_);
  fd_ = -1;
  return r;
}

// Under the state lock, so that a probe from a Java thread never meets a descriptor that
// shutdown is closing (or that the system has already given to someone else). Only ENODEV means
// the device went away: a node without video inputs (an output or metadata node) answers ENOTTY,
// and any other answer comes from a driver that is still there.
int Cam::probeDevice() {
  std::lock_guard<CamState> guard(state_);
  if (fd_ < 0) return -ENODEV;
  int input = 0;
  return drl::v4l2::request(fd_, VIDIOC_G_INPUT, &input) == -ENODEV ? -ENODEV : 0;
}

void Cam::shutdown() {
  {
    // The doomed test and the move to stopping are one step: of two concurrent shutdowns one
    // does the work.
    std::lock_guard<Sync> frames(frameLock_);
    std::lock_guard<CamState> guard(state_);
    if (state_.isDoomed()) return;
    state_.setState(CAMSTATE_STOPPING, CAMFLAG_SHUTTING_DOWN);
    frameLock_.notifyAll();
  }
  {
    // Waits for a disable that is still joining the thread.
    std::lock_guard<std::mutex> joining(joinLock_);
    pthread_t thread{};
    bool join = false;
    {
      std::lock_guard<CamState> guard(state_);
      running_ = false;
      streamOff();
      join = hasCaptureThread_;
      thread = captureThread_;
      hasCaptureThread_ = false;
    }
    if (join) pthread_join(thread, nullptr);
  }
  closeDevice();
  state_.setState(CAMSTATE_SHUTDOWN);
}

int Cam::getHealthCode() {
  int code = state_.getHealthCode();
  if (code == -ENODEV) return code;
  if (probeDevice() < 0) {
    state_.setFlag(CAMFLAG_DISCONNECTED);
    return -ENODEV;
  }
  return code;
}

bool Cam::isGhost() {
  if (state_.isDisconnected()) return true;
  if (probeDevice() < 0) {
    state_.setFlag(CAMFLAG_DISCONNECTED);
    return true;
  }
  return false;
}

void Cam::getProperties(std::vector<CamProperty*>& out) {
  for (const auto& p : properties_) out.push_back(p.get());
}

int Cam::setProperty(CAMPROPTYPE type, int value) {
  CamProperty* rec = firstOfType(properties_, type);
  if (rec == nullptr) return -EINVAL;
  value = std::min(std::max(value, rec->minimum), rec->maximum);
  v4l2_control c = {camPropToV4l2Cid(type), value};
  std::lock_guard<CamState> guard(state_);  // the descriptor stays open for the request
  int r = fd_ < 0 ? -EBADF : drl::v4l2::request(fd_, VIDIOC_S_CTRL, &c);
  if (r < 0) return r;
  rec->value = c.value;
  return 0;
}

int Cam::getProperty(CAMPROPTYPE type, int* value) {
  if (value == nullptr) return -EINVAL;
  if (!state_.isHealthy()) return state_.getHealthCode();
  CamProperty* rec = firstOfType(properties_, type);
  if (rec == nullptr) return -EINVAL;
  v4l2_control c = {camPropToV4l2Cid(type), 0};
  std::lock_guard<CamState> guard(state_);
  int r = fd_ < 0 ? -EBADF : drl::v4l2::request(fd_, VIDIOC_G_CTRL, &c);
  if (r < 0) return r;
  rec->value = c.value;
  *value = c.value;
  return 0;
}

int Cam::showPropPanel() { return -ENOSYS; }
int Cam::setBandwidth(int) { return 0; }

int Cam::getBandwidth(int* out) {
  if (out == nullptr) return -EINVAL;
  *out = kBandwidth;
  return 0;
}

void Cam::ref() { drl::camRefUp(refLock_, refCount_); }

void Cam::unref() {
  if (drl::camRefDown(refLock_, refCount_)) delete this;
}

int Cam::getHandle() { return handle_; }
const char* Cam::getDevPath() { return devPath_; }
const char* Cam::getDescrip() { return cardName_; }

// ---- capture ----

int Cam::queueBuffersAndStreamOn() {
  for (uint32_t i = 0; i < 2; ++i) {
    v4l2_buffer b = captureBuffer(i);
    int r = drl::v4l2::request(fd_, VIDIOC_QBUF, &b);
    if (r < 0) return r;
  }
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  return drl::v4l2::request(fd_, VIDIOC_STREAMON, &type);
}

int Cam::streamOff() {
  if (fd_ < 0) return -EBADF;
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  return drl::v4l2::request(fd_, VIDIOC_STREAMOFF, &type);
}

int Cam::enableCapture() {
  uint64_t mine = 0;
  {
    std::lock_guard<std::mutex> joining(joinLock_);
    std::lock_guard<CamState> guard(state_);
    if (!state_.isHealthy()) return state_.getHealthCode();
    if (running_ || state_.getState() == CAMSTATE_RUNNING) return 0;
    int r = queueBuffersAndStreamOn();
    if (r < 0) {
      state_.setState(CAMSTATE_FAILED, CAMFLAG_STREAM_FAILED);
      return r;
    }
    running_ = true;
    int e = pthread_create(&captureThread_, nullptr, &Cam::mgrThreadEntry, this);
    if (e != 0) {
      running_ = false;
      streamOff();
      state_.setState(CAMSTATE_FAILED, CAMFLAG_THREAD_FAILED);
      throw DrlFatalException("Cam::startMgrThread", "Failed to create thread.", e);
    }
    hasCaptureThread_ = true;
    mine = ++captureGeneration_;
  }
  // The wait is over once the thread has moved the state (running, or failed at once: its failure
  // is then the health code), and also once a disable or shutdown no longer wants this capture
  // or another enable has started a thread of its own: a disable that lands between the thread's
  // start and a look leaves the state at ready, and waiting on would fail a healthy camera.
  const auto settled = [this, mine] {
    return state_.getState() != CAMSTATE_READY || !running_ || captureGeneration_ != mine;
  };
  for (int look = 0; look < kStartLooks; ++look) {
    if (void (*hook)() = gStartLookHook.load()) hook();
    {
      std::lock_guard<CamState> guard(state_);
      if (settled()) return state_.getHealthCode();
    }
    sleepMs(10);
  }
  std::lock_guard<CamState> guard(state_);
  if (settled()) return state_.getHealthCode();
  running_ = false;
  streamOff();
  state_.setState(CAMSTATE_FAILED, CAMFLAG_START_FAILED);
  return -ETIMEDOUT;
}

void Cam::setStartLookHook(void (*hook)()) { gStartLookHook.store(hook); }

int Cam::disableCapture() {
  std::lock_guard<std::mutex> joining(joinLock_);
  pthread_t thread{};
  bool join = false;
  {
    std::lock_guard<CamState> guard(state_);
    if (state_.getState() != CAMSTATE_RUNNING) return 0;
    running_ = false;
    streamOff();
    state_.setState(CAMSTATE_READY);
    join = hasCaptureThread_;
    thread = captureThread_;
    hasCaptureThread_ = false;
  }
  {
    // No new frame will come: waiters, also those without a time limit, find capture ended.
    std::lock_guard<Sync> frames(frameLock_);
    frameLock_.notifyAll();
  }
  if (join) pthread_join(thread, nullptr);
  {
    // The thread may have given a buffer back after the stop; the driver queues it all the
    // same, and the next start would then find it queued already. A second stop empties the
    // queue.
    std::lock_guard<CamState> guard(state_);
    streamOff();
  }
  return state_.getHealthCode();
}

void* Cam::mgrThreadEntry(void* cam) {
  static_cast<Cam*>(cam)->mgrThread();
  return nullptr;
}

void Cam::mgrThread() {
  // Records a failed wait or fetch, unless capture is no longer wanted: a stream stopped by
  // disableCapture or shutdown fails the pending call, and that is no fault of the camera.
  // Waiters of a failed camera are woken at once to find it no longer capturing.
  const auto wakeWaiters = [this] {
    std::lock_guard<Sync> frames(frameLock_);
    frameLock_.notifyAll();
  };
  const auto failed = [this, &wakeWaiters] {
    {
      std::lock_guard<CamState> guard(state_);
      if (!running_) return;
      state_.setState(CAMSTATE_FAILED, probeDevice() < 0 ? CAMFLAG_DISCONNECTED : CAMFLAG_CAPTURE_ERROR);
    }
    wakeWaiters();
  };
  try {
    {
      std::lock_guard<CamState> guard(state_);
      // Not when enableCapture has given up on this thread already, or shutdown has begun.
      if (!running_ || state_.getState() != CAMSTATE_READY) return;
      state_.setState(CAMSTATE_RUNNING);
    }
    for (;;) {
      int r = waitForFrameMs(kFrameWaitMs);
      if (r < 0 && r != -ETIMEDOUT) {
        failed();
        return;
      }
      if (r == 0) {
        r = fetchDriverData();
        if (r < 0) {
          failed();
          return;
        }
        if (r == 1) sleepMs(1);  // leave the frame queued while the reader finishes
      }
      std::lock_guard<CamState> guard(state_);
      if (!running_) return;
    }
  } catch (const DrlFatalException& e) {
    if (g_logLevel >= 0) {
      drl_log("Cam worker thread encountered exception:");
      drl_log(" %s : %s : %d ", e.who(), e.what(), static_cast<int32_t>(e.why()));
    }
    state_.setState(CAMSTATE_FAILED, CAMFLAG_THREAD_FAILED);
  } catch (...) {
    if (g_logLevel >= 0) drl_log("Cam worker thread encountered unknown exception:");
    state_.setState(CAMSTATE_FAILED, CAMFLAG_THREAD_FAILED);
  }
  wakeWaiters();
}

int Cam::waitForFrameMs(int ms) {
  struct timeval deadline;
  calcExpirationMsTv(ms, &deadline);
  return waitForFrame(&deadline);
}

int Cam::waitForFrame(const struct timeval* deadline) {
  for (;;) {
    if (probeDevice() < 0) return -ENODEV;
    int ms = -1;
    if (deadline != nullptr) {
      ms = timevalMsUntil(*deadline);
      if (ms < 0) return -ETIMEDOUT;
    }
    int r = drl::v4l2::waitReadable(fd_, ms);
    if (r != -EINTR) return r;
  }
}

// 0 with a frame taken (or none after all), 1 when the older slot is still being read and the
// frame stays queued in the driver, or the failure. The newest frame is never overwritten: a
// reader would then fall back to the older one and see the frame numbers go backwards. A buffer
// the driver flags as bad goes straight back to it, unread and unnumbered.
int Cam::fetchDriverData() {
  int slot;
  {
    std::lock_guard<Sync> frames(frameLock_);
    slot = nextWriteSlot_;
    if (slots_[slot].state != 0) return 1;
    slots_[slot].state = 1;
  }
  FrameSlot& s = slots_[slot];
  v4l2_buffer b = captureBuffer(0);
  int r = drl::v4l2::request(fd_, VIDIOC_DQBUF, &b);
  const bool strayIndex = r == 0 && b.index >= 2;  // only buffers 0 and 1 are ever queued
  const bool good = r == 0 && !strayIndex && (b.flags & V4L2_BUF_FLAG_ERROR) == 0;
  if (good) {
    // Never more than the slot holds or the mapping covers, whatever the driver reports (some
    // report no count at all).
    const Mapping& m = mappings_[b.index];
    size_t n = std::min(static_cast<size_t>(s.rawSize), m.length);
    n = std::min<size_t>(n, b.length);
    if (b.bytesused != 0) n = std::min<size_t>(n, b.bytesused);
    memcpy(s.raw.get(), m.address, n);
  }
  if (r == 0 && !strayIndex) {
    v4l2_buffer back = captureBuffer(b.index);
    r = drl::v4l2::request(fd_, VIDIOC_QBUF, &back);
  }
  std::lock_guard<Sync> frames(frameLock_);
  s.state = 0;
  if (strayIndex) throw DrlFatalException("Cam::fetchDriverData", "v4lBuf.index < 2");
  if (r == -EAGAIN) return 0;
  if (r < 0 || !good) return r;
  if (++frameCounter_ == 0) frameCounter_ = 1;
  s.frameNumber = frameCounter_;
  lastWrittenSlot_ = slot;
  nextWriteSlot_ = 1 - slot;
  frameLock_.notifyAll();
  return 0;
}

int Cam::getReadableImgNdx() {
  int i = lastWrittenSlot_;
  if (slots_[i].state != 1) return i;
  i = 1 - i;
  if (slots_[i].state != 1) return i;
  throw DrlFatalException("Cam::getReadableImgNdx", "Both buffers busy.");
}

// A wake-up alone is no new frame (the signal also wakes for the end of capture, and a condition
// may wake for nothing): the wait goes on until the readable frame's number differs from mod.
int Cam::waitForImage(int mod, int ms) {
  struct timeval deadline = {};
  if (ms >= 0) calcExpirationMsTv(ms, &deadline);
  std::lock_guard<Sync> frames(frameLock_);
  for (;;) {
    if (state_.getState() != CAMSTATE_RUNNING) return -EPIPE;
    if (slots_[getReadableImgNdx()].frameNumber != static_cast<uint32_t>(mod)) return 0;
    int left = -1;
    if (ms >= 0) {
      left = timevalMsUntil(deadline);
      if (left <= 0) return -ETIMEDOUT;
    }
    ++frameSleeps_;
    if (left < 0) {
      frameLock_.wait();
    } else {
      frameLock_.wait(left);
    }
  }
}

void Cam::setFrameCounter(uint32_t value) {
  std::lock_guard<Sync> frames(frameLock_);
  frameCounter_ = value;
}

uint64_t Cam::frameSleeps() {
  std::lock_guard<Sync> frames(frameLock_);
  return frameSleeps_;
}

int Cam::getImageMod(int* out) {
  if (out == nullptr) return -EINVAL;
  if (!state_.isHealthy()) return state_.getHealthCode();
  std::lock_guard<Sync> frames(frameLock_);
  *out = static_cast<int>(slots_[getReadableImgNdx()].frameNumber);
  return 0;
}

int Cam::getImage(int mod, void* dst, int len, int* outMod) {
  if (len < 0 || (dst == nullptr && len > 0)) return -EINVAL;
  if (!state_.isHealthy()) return state_.getHealthCode();
  int i;
  {
    std::lock_guard<Sync> frames(frameLock_);
    i = getReadableImgNdx();
    if (slots_[i].frameNumber == static_cast<uint32_t>(mod)) return -EAGAIN;
    slots_[i].state = 2;
    ++slots_[i].readers;
  }
  FrameSlot& s = slots_[i];
  // The slot is given back whatever happens to the conversion (a short buffer allocates).
  struct Release {
    Cam* cam;
    FrameSlot& slot;
    int* outMod;
    ~Release() {
      std::lock_guard<Sync> frames(cam->frameLock_);
      if (outMod != nullptr) *outMod = static_cast<int>(slot.frameNumber);
      if (--slot.readers == 0) slot.state = 0;
    }
  } release{this, s, outMod};
  uint8_t* out = static_cast<uint8_t*>(dst);
  if (rgbSize_ <= len) {
    bayerToRgb24(out, s.raw.get(), width_, height_);
  } else if (len > 0) {
    std::vector<uint8_t> rgb(static_cast<size_t>(rgbSize_));
    bayerToRgb24(rgb.data(), s.raw.get(), width_, height_);
    memcpy(out, rgb.data(), static_cast<size_t>(len));
  }
  return 0;
}

int Cam::getImageWidth(int* out) {
  if (out == nullptr) return -EINVAL;
  *out = width_;
  return 0;
}

int Cam::getImageHeight(int* out) {
  if (out == nullptr) return -EINVAL;
  *out = height_;
  return 0;
}

int Cam::getImageSize(int* out) {
  if (out == nullptr) return -EINVAL;
  if (!state_.isHealthy()) return state_.getHealthCode();
  *out = rgbSize_;
  return 0;
}
