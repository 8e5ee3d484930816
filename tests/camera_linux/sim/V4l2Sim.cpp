#include "tests/camera_linux/sim/V4l2Sim.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace drl::camsim {

namespace {

using Clock = std::chrono::steady_clock;

// Buffer strides are rounded up to this size because mmap takes only page-aligned offsets.
constexpr size_t kPage = 4096;

// A request interrupted by the simulated signal is retried by the caller on the same thread; the
// retry runs. Kept per request code, since a caller may make other requests before it retries.
thread_local std::map<unsigned long, bool> tInterrupted;
// Pseudo request codes let open and poll keep their interruption state in the same map as the
// ioctl codes.
constexpr unsigned long kOpenCall = ~0ul;
constexpr unsigned long kPollCall = ~0ul - 1;

// Cuts the text to fit and zero-fills the rest. For a 16-byte field and a 20-character text,
// terminate keeps 15 characters and a NUL; without it all 16 bytes are text and the reader finds
// no NUL.
void copyName(uint8_t* field, size_t size, const std::string& text, bool terminate = true) {
  memset(field, 0, size);
  memcpy(field, text.data(), std::min(terminate ? size - 1 : size, text.size()));
}

struct timeval monotonicNow() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  struct timeval tv;
  tv.tv_sec = ts.tv_sec;
  tv.tv_usec = ts.tv_nsec / 1000;
  return tv;
}

// Fills the frame with one byte from 1 to 254, so it differs from zeroed memory and shows which
// frame it is: sequence 0 gives 1, 253 gives 254, and 254 wraps to 1.
void uniformFrame(uint8_t* data, size_t length, uint32_t sequence) {
  memset(data, static_cast<int>(1 + sequence % 254), length);
}

// What a bad frame holds: no uniform picture, whatever the frames around it.
void badFrame(uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
}

// "video" followed by digits only: a node file of the simulation.
bool isNodeName(const char* name) {
  if (strncmp(name, "video", 5) != 0 || name[5] == '\0') return false;
  for (const char* c = name + 5; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
  }
  return true;
}

// Node files a previous run left in dir: every run begins with none.
void removeStaleNodes(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* e = readdir(d)) {
    if (isNodeName(e->d_name)) stale.push_back(dir + "/" + e->d_name);
  }
  closedir(d);
  for (const std::string& path : stale) unlink(path.c_str());
}

SimControl makeControl(uint32_t id, const char* name, int32_t lo, int32_t hi, int32_t def,
                       uint32_t type = V4L2_CTRL_TYPE_INTEGER, uint32_t flags = 0) {
  SimControl c;
  c.id = id;
  c.name = name;
  c.type = type;
  c.minimum = lo;
  c.maximum = hi;
  c.defaultValue = def;
  c.flags = flags;
  return c;
}

}  // namespace

// The order here is free, because QUERYCTRL searches for the next higher id itself. Hue is listed
// but carries the disabled flag, which callers see when they enumerate.
std::vector<SimControl> defaultControls() {
  return {
      makeControl(V4L2_CID_BRIGHTNESS, "Brightness", 0, 255, 128),
      makeControl(V4L2_CID_CONTRAST, "Contrast", 0, 127, 63),
      makeControl(V4L2_CID_HUE, "Hue", -180, 180, 0, V4L2_CTRL_TYPE_INTEGER, V4L2_CTRL_FLAG_DISABLED),
      makeControl(V4L2_CID_RED_BALANCE, "Red Balance", 0, 127, 32),
      makeControl(V4L2_CID_BLUE_BALANCE, "Blue Balance", 0, 127, 32),
      makeControl(V4L2_CID_GAMMA, "Gamma", 1, 10, 4),
      makeControl(V4L2_CID_EXPOSURE, "Exposure", 0, 1023, 256),
      makeControl(V4L2_CID_AUTOGAIN, "Auto Gain", 0, 1, 1, V4L2_CTRL_TYPE_BOOLEAN),
      makeControl(V4L2_CID_GAIN, "Gain", 0, 63, 16),
      makeControl(V4L2_CID_HFLIP, "Horizontal Flip", 0, 1, 0, V4L2_CTRL_TYPE_BOOLEAN),
      makeControl(V4L2_CID_VFLIP, "Vertical Flip", 0, 1, 0, V4L2_CTRL_TYPE_BOOLEAN),
  };
}

std::vector<SimControl> virtualDriverControls() {
  SimControl gain = makeControl(V4L2_CID_GAIN, "Gain", 0, 255, 100);
  gain.cluster = V4L2_CID_AUTOGAIN;
  gain.hardware = {13, 16, 22, 100};
  return {
      makeControl(V4L2_CID_BRIGHTNESS, "Brightness", 0, 255, 128),
      makeControl(V4L2_CID_CONTRAST, "Contrast", 0, 255, 128),
      makeControl(V4L2_CID_SATURATION, "Saturation", 0, 255, 128),
      makeControl(V4L2_CID_HUE, "Hue", -128, 127, 0),
      makeControl(V4L2_CID_AUTOGAIN, "Gain, Automatic", 0, 1, 1, V4L2_CTRL_TYPE_BOOLEAN),
      gain,
      makeControl(V4L2_CID_HFLIP, "Horizontal Flip", 0, 1, 0, V4L2_CTRL_TYPE_BOOLEAN),
      makeControl(V4L2_CID_VFLIP, "Vertical Flip", 0, 1, 0, V4L2_CTRL_TYPE_BOOLEAN),
  };
}

namespace {

// A node of the capture node's device without video inputs or controls.
CameraConfig siblingNode(const CameraConfig& capture, uint32_t caps) {
  CameraConfig node = capture;
  node.deviceCaps = caps;
  node.inputs = 0;
  node.controls.clear();
  node.framesPerSecond = 0;
  return node;
}

}  // namespace

CameraConfig outputNode(const CameraConfig& capture) {
  return siblingNode(capture, V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_AUDIO | V4L2_CAP_EXT_PIX_FORMAT |
                                  V4L2_CAP_READWRITE | V4L2_CAP_STREAMING);
}

CameraConfig metadataNode(const CameraConfig& capture) {
  return siblingNode(capture, V4L2_CAP_META_CAPTURE | V4L2_CAP_READWRITE | V4L2_CAP_STREAMING);
}

V4l2Sim& V4l2Sim::instance() {
  static V4l2Sim* sim = new V4l2Sim();  // never destroyed: descriptors may outlive main
  return *sim;
}

V4l2Sim::V4l2Sim() = default;
V4l2Sim::~V4l2Sim() = default;

void V4l2Sim::start(const std::string& dir) {
  removeStaleNodes(dir);
  std::lock_guard<std::mutex> lock(m_);
  dir_ = dir;
  active_ = true;
  stopping_ = false;
  if (!clock_.joinable()) clock_ = std::thread([this] { clockLoop(); });
}

void V4l2Sim::stop() {
  std::thread clock;
  {
    std::lock_guard<std::mutex> lock(m_);
    for (auto& [id, d] : devices_) {
      if (!d->gone) unlink(d->path.c_str());
      if (d->map != nullptr) munmap(d->map, d->mapLength);
    }
    devices_.clear();
    fds_.clear();
    active_ = false;
    stopping_ = true;
    ++epoch_;
    clock = std::move(clock_);
  }
  cv_.notify_all();
  if (clock.joinable()) clock.join();
}

bool V4l2Sim::running() const {
  std::lock_guard<std::mutex> lock(m_);
  return active_;
}

std::string V4l2Sim::dir() const {
  std::lock_guard<std::mutex> lock(m_);
  return dir_;
}

// The caller must hold the mutex. An unknown id throws std::out_of_range.
V4l2Sim::Device& V4l2Sim::device(int id) { return *devices_.at(id); }
const V4l2Sim::Device& V4l2Sim::device(int id) const { return *devices_.at(id); }

V4l2Sim::Device* V4l2Sim::deviceByPath(const std::string& path) {
  for (auto& [id, d] : devices_) {
    if (!d->gone && d->path == path) return d.get();
  }
  return nullptr;
}

// The kernel gives a new node the lowest free number; a removed node keeps its number until its
// last descriptor is closed.
int V4l2Sim::freeNodeNumber() const {
  for (int n = 0;; ++n) {
    bool taken = false;
    for (const auto& [id, d] : devices_) {
      if (d->node == n && (!d->gone || d->stats.openFds > 0)) taken = true;
    }
    if (!taken) return n;
  }
}

std::vector<int> V4l2Sim::plugLocked(const std::vector<CameraConfig>& nodes, int fixedNode,
                                     const Device* sameDevice) {
  const int bus = sameDevice != nullptr ? sameDevice->bus : nextBus_++;
  uint32_t busCaps = sameDevice != nullptr ? sameDevice->busCaps : 0;
  for (const CameraConfig& c : nodes) busCaps |= c.deviceCaps;
  std::vector<int> ids;
  for (const CameraConfig& config : nodes) {
    auto d = std::make_unique<Device>();
    d->id = nextId_++;
    d->node = fixedNode >= 0 ? fixedNode : freeNodeNumber();
    d->bus = bus;
    d->busCaps = busCaps;
    d->path = dir_ + "/video" + std::to_string(d->node);
    d->config = config;
    d->framesPerSecond = config.framesPerSecond;
    d->pattern = uniformFrame;
    d->fmt.width = config.initialWidth;
    d->fmt.height = config.initialHeight;
    d->fmt.pixelformat = config.formats.empty() ? V4L2_PIX_FMT_SBGGR8 : config.formats[0];
    d->fmt.field = V4L2_FIELD_ANY;
    adjustFormat(*d, &d->fmt);
    d->crop = {0, 0, 640, 480};
    for (const SimControl& c : config.controls) d->values[c.id] = c.defaultValue;
    // The node is a plain file: the interposer answers every call on it. Made by the system
    // call itself, since the interposed open would ask this (locked) simulation.
    int fd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, d->path.c_str(),
                                      O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666));
    if (fd >= 0) syscall(SYS_close, fd);
    ids.push_back(d->id);
    devices_[d->id] = std::move(d);
  }
  return ids;
}

int V4l2Sim::plug(const CameraConfig& config) { return plugDevice({config}).front(); }

std::vector<int> V4l2Sim::plugDevice(const std::vector<CameraConfig>& nodes) {
  std::vector<int> ids;
  {
    std::lock_guard<std::mutex> lock(m_);
    ids = plugLocked(nodes, -1);
  }
  cv_.notify_all();
  return ids;
}

std::vector<int> V4l2Sim::deviceNodes(int id) const {
  std::lock_guard<std::mutex> lock(m_);
  const int bus = device(id).bus;
  std::vector<int> ids;
  for (const auto& [other, d] : devices_) {
    if (d->bus == bus && d->successor == 0) ids.push_back(other);
  }
  return ids;
}

void V4l2Sim::removeLocked(Device& d) {
  if (!d.gone) unlink(d.path.c_str());
  d.gone = true;
  d.queueRuns = false;
}

void V4l2Sim::unplug(int id) { unplug(std::vector<int>{id}); }

void V4l2Sim::unplug(const std::vector<int>& ids) {
  {
    std::lock_guard<std::mutex> lock(m_);
    std::vector<int> buses;
    for (int id : ids) buses.push_back(device(id).bus);
    for (auto& [id, d] : devices_) {
      if (std::find(buses.begin(), buses.end(), d->bus) != buses.end()) removeLocked(*d);
    }
  }
  cv_.notify_all();
}

int V4l2Sim::replug(int id) {
  int again = 0;
  {
    std::lock_guard<std::mutex> lock(m_);
    while (device(id).successor != 0) id = device(id).successor;
    const int bus = device(id).bus;
    std::vector<CameraConfig> nodes;
    size_t position = 0;
    for (const auto& [other, d] : devices_) {
      // A node registered again stands in place of the one it followed.
      if (d->bus != bus || d->successor != 0) continue;
      if (other == id) position = nodes.size();
      nodes.push_back(d->config);
    }
    again = plugLocked(nodes, -1)[position];
  }
  cv_.notify_all();
  return again;
}

void V4l2Sim::markGone(int id, bool registerAgain) {
  {
    std::lock_guard<std::mutex> lock(m_);
    Device& d = device(id);
    if (d.gone) return;
    unlink(d.path.c_str());
    d.gone = true;
    d.queueRuns = true;
    d.registerAgain = registerAgain;
    if (registerAgain && d.stats.openFds == 0) d.successor = plugLocked({d.config}, d.node, &d).front();
  }
  cv_.notify_all();
}

int V4l2Sim::successor(int id) const {
  std::lock_guard<std::mutex> lock(m_);
  return device(id).successor;
}

std::string V4l2Sim::nodePath(int id) const {
  std::lock_guard<std::mutex> lock(m_);
  return device(id).path;
}

// A rate of zero or less takes the camera off the clock, leaving produce as the source of frames.
// Otherwise a frame is due at once, and the notify ends the clock thread's current sleep so that
// it notices.
void V4l2Sim::setRate(int id, int framesPerSecond) {
  {
    std::lock_guard<std::mutex> lock(m_);
    Device& d = device(id);
    d.framesPerSecond = framesPerSecond;
    d.nextFrame = Clock::now();
  }
  cv_.notify_all();
}

// The pattern is later called with the mutex held, so it must not call back into the simulator's
// locking methods.
void V4l2Sim::setPattern(int id, FramePattern pattern) {
  std::lock_guard<std::mutex> lock(m_);
  device(id).pattern = std::move(pattern);
}

// The error lasts until streaming is stopped by STREAMOFF or by closing the owning descriptor.
// Until then QBUF and DQBUF return EIO, poll reports POLLERR and no frames are delivered.
void V4l2Sim::failQueue(int id) {
  {
    std::lock_guard<std::mutex> lock(m_);
    device(id).fatal = true;
  }
  cv_.notify_all();
}

void V4l2Sim::setEintrEveryCall(bool on) {
  std::lock_guard<std::mutex> lock(m_);
  eintrEvery_ = on;
}

// A positive count is used up call by call: with 2, the next two requests fail and the third runs.
// A negative count fails for good and 0 turns the failure off. A new setting for the same request
// replaces the old one.
void V4l2Sim::failIoctl(int id, unsigned long request, int error, int times) {
  std::lock_guard<std::mutex> lock(m_);
  device(id).failures[request] = {error, times};
}

// Arms a one-time stop inside the next DQBUF. The usual order is this call, awaitDqbufHeld, then
// releaseDqbuf; a release that comes before the DQBUF lets it pass without stopping. The release
// flag is shared with holdNextQbuf.
void V4l2Sim::holdNextDqbuf(int id) {
  std::lock_guard<std::mutex> lock(m_);
  Device& d = device(id);
  d.holdNext = true;
  d.released = false;
}

void V4l2Sim::holdNextQbuf(int id) {
  std::lock_guard<std::mutex> lock(m_);
  Device& d = device(id);
  d.holdNextQbuf = true;
  d.released = false;
}

bool V4l2Sim::awaitStreamOff(int id, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(m_);
  return cv_.wait_for(lock, limit, [&] { return !device(id).streaming; });
}

// Looks at closes counted since the camera was plugged, so an earlier close satisfies it at once.
bool V4l2Sim::awaitClosed(int id, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(m_);
  return cv_.wait_for(lock, limit, [&] { return device(id).stats.closes > 0; });
}

// Has no time limit, and a held QBUF satisfies it too, since both holds set the same flag.
void V4l2Sim::awaitDqbufHeld(int id) {
  std::unique_lock<std::mutex> lock(m_);
  cv_.wait(lock, [&] { return device(id).holding; });
}

void V4l2Sim::releaseDqbuf(int id) {
  {
    std::lock_guard<std::mutex> lock(m_);
    device(id).released = true;
  }
  cv_.notify_all();
}

// The target n is a total since plug, not since this call or the last STREAMON.
bool V4l2Sim::awaitDelivered(int id, int n, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(m_);
  return cv_.wait_for(lock, limit, [&] { return device(id).stats.framesDelivered >= n; });
}

// Once this returns true, a following produce has a buffer to fill instead of dropping the frame.
bool V4l2Sim::awaitStreamingQueued(int id, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(m_);
  return cv_.wait_for(lock, limit, [&] {
    const Device& d = device(id);
    return d.streaming && !d.queued.empty();
  });
}

bool V4l2Sim::awaitStats(int id, const std::function<bool(const CameraStats&)>& done,
                         std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(m_);
  return cv_.wait_for(lock, limit, [&] { return done(device(id).stats); });
}

CameraStats V4l2Sim::stats(int id) const {
  std::lock_guard<std::mutex> lock(m_);
  return device(id).stats;
}

// Includes calls that failIoctl made fail, but not those cut short by the simulated signal, which
// return before the count.
int V4l2Sim::ioctlCount(int id, unsigned long request) const {
  std::lock_guard<std::mutex> lock(m_);
  const auto& m = device(id).stats.ioctls;
  auto it = m.find(request);
  return it == m.end() ? 0 : it->second;
}

bool V4l2Sim::streaming(int id) const {
  std::lock_guard<std::mutex> lock(m_);
  return device(id).streaming;
}

v4l2_pix_format V4l2Sim::format(int id) const {
  std::lock_guard<std::mutex> lock(m_);
  return device(id).fmt;
}

int32_t V4l2Sim::controlValue(int id, uint32_t cid) const {
  std::lock_guard<std::mutex> lock(m_);
  return device(id).values.at(cid);
}

int V4l2Sim::produce(int id, int count) {
  int delivered = 0;
  {
    std::lock_guard<std::mutex> lock(m_);
    Device& d = device(id);
    for (int i = 0; i < count; ++i) delivered += deliverOne(d, false);
  }
  cv_.notify_all();
  return delivered;
}

int V4l2Sim::produceBad(int id, int count) {
  int delivered = 0;
  {
    std::lock_guard<std::mutex> lock(m_);
    Device& d = device(id);
    for (int i = 0; i < count; ++i) delivered += deliverOne(d, true);
  }
  cv_.notify_all();
  return delivered;
}

// One frame of the sensor: counted while streaming, written into the oldest queued buffer.
int V4l2Sim::deliverOne(Device& d, bool bad) {
  if (d.gone || !d.streaming || d.fatal) return 0;
  uint32_t seq = d.sequence++;
  if (d.queued.empty()) return 0;
  uint32_t index = d.queued.front();
  d.queued.pop_front();
  Buffer& b = d.buffers[index];
  uint8_t* data = d.map + index * d.bufferStride;
  if (bad) {
    badFrame(data, d.bufferLength);
  } else {
    d.pattern(data, d.bufferLength, seq);
  }
  b.queued = false;
  b.done = true;
  b.error = bad;
  b.sequence = seq;
  b.timestamp = monotonicNow();
  d.done.push_back(index);
  ++d.stats.framesDelivered;
  return 1;
}

void V4l2Sim::clockLoop() {
  std::unique_lock<std::mutex> lock(m_);
  while (!stopping_) {
    Clock::time_point now = Clock::now();
    Clock::time_point next = now + std::chrono::milliseconds(100);
    bool any = false;
    for (auto& [id, d] : devices_) {
      if (d->framesPerSecond <= 0 || d->gone) continue;
      auto period = std::chrono::microseconds(1000000 / d->framesPerSecond);
      if (now >= d->nextFrame) {
        any |= deliverOne(*d, false) > 0;
        d->nextFrame = now + period;
      }
      next = std::min(next, d->nextFrame);
    }
    if (any) cv_.notify_all();
    cv_.wait_until(lock, next);
  }
}

bool V4l2Sim::takeEintr(unsigned long call) {
  if (!eintrEvery_) return false;
  // What a call of an earlier run left pending is forgotten: every run begins uninterrupted.
  thread_local uint64_t seen = 0;
  if (seen != epoch_) {
    tInterrupted.clear();
    seen = epoch_;
  }
  bool& interrupted = tInterrupted[call];
  interrupted = !interrupted;
  return interrupted;
}

// ---- interposer entry points ----

bool V4l2Sim::isSimPath(const char* path) const {
  std::lock_guard<std::mutex> lock(m_);
  if (!active_) return false;
  for (const auto& [id, d] : devices_) {
    if (!d->gone && d->path == path) return true;
  }
  return false;
}

int V4l2Sim::open(const char* path, int flags) {
  std::lock_guard<std::mutex> lock(m_);
  if (takeEintr(kOpenCall)) return -EINTR;
  Device* d = deviceByPath(path);
  if (d == nullptr) return -ENOENT;
  int fd = static_cast<int>(syscall(SYS_memfd_create, "drl-v4l2-sim", (flags & O_CLOEXEC) ? MFD_CLOEXEC : 0u));
  if (fd < 0) return -errno;
  auto file = std::make_shared<File>();
  file->serial = nextSerial_++;
  file->device = d->id;
  file->flags = flags;
  fds_[fd] = std::move(file);
  ++d->stats.opens;
  ++d->stats.openFds;
  return fd;
}

bool V4l2Sim::ownsFd(int fd) const {
  std::lock_guard<std::mutex> lock(m_);
  return fds_.count(fd) != 0;
}

void V4l2Sim::onClose(int fd) {
  std::unique_lock<std::mutex> lock(m_);
  auto it = fds_.find(fd);
  if (it == fds_.end()) return;
  std::shared_ptr<File> file = std::move(it->second);
  fds_.erase(it);
  file->closed = true;
  auto dit = devices_.find(file->device);
  if (dit == devices_.end()) return;
  ++dit->second->stats.closes;
  // A poll or DQBUF still asleep on the file keeps it, and the queue with it, until it returns;
  // the close wakes none of them.
  if (file->calls == 0) releaseLocked(*file);
  lock.unlock();
  cv_.notify_all();
}

void V4l2Sim::releaseLocked(const File& f) {
  auto dit = devices_.find(f.device);
  if (dit == devices_.end()) return;
  Device& d = *dit->second;
  --d.stats.openFds;
  if (d.owner == f.serial) {
    // The last reference to the queue goes: streaming stops and the buffers are freed (mappings
    // made by the process stay valid until munmap).
    stopStreaming(d);
    freeBuffers(d);
    d.owner = 0;
    d.readMode = false;
  }
  // A driver that marked its node gone registers it again once nobody holds it.
  if (d.gone && d.registerAgain && d.successor == 0 && d.stats.openFds == 0) {
    d.successor = plugLocked({d.config}, d.node, &d).front();
  }
}

// The end of a call that held the file: the last one out of a closed file releases it.
void V4l2Sim::endCall(File& f, uint64_t epoch) {
  --f.calls;
  if (!f.closed || f.calls != 0 || epoch_ != epoch) return;
  releaseLocked(f);
  cv_.notify_all();
}

// 0 when the file owns the queue; else what a queue request from it gets.
int V4l2Sim::notOwner(const Device& d, const File& f) {
  if (d.owner == f.serial) return 0;
  return d.owner == 0 ? -EINVAL : -EBUSY;
}

// The class entry that the kernel lists before a class's controls: no value to read or set.
static const SimControl& userClass() {
  // With both flags set, G_CTRL and S_CTRL each refuse the entry with EACCES.
  static const SimControl entry = makeControl(V4L2_CID_USER_CLASS, "User Controls", 0, 0, 0,
                                              V4L2_CTRL_TYPE_CTRL_CLASS,
                                              V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY);
  return entry;
}

const SimControl* V4l2Sim::control(const Device& d, uint32_t cid) const {
  for (const SimControl& c : d.config.controls) {
    if (c.id == cid) return &c;
  }
  if (cid == V4L2_CID_USER_CLASS && !d.config.controls.empty()) return &userClass();
  return nullptr;
}

bool V4l2Sim::volatileNow(const Device& d, const SimControl& c) const {
  if (c.isVolatile) return true;
  if (c.cluster == 0) return false;
  auto master = d.values.find(c.cluster);
  return master != d.values.end() && master->second != 0;
}

// What the hardware reports now; it becomes the control's value.
int32_t V4l2Sim::hardwareValue(Device& d, const SimControl& c) {
  int32_t& value = d.values[c.id];
  if (!c.hardware.empty()) {
    size_t& next = d.hardwareNext[c.id];
    value = c.hardware[next % c.hardware.size()];
    ++next;
  }
  return value;
}

void V4l2Sim::adjustFormat(const Device& d, v4l2_pix_format* f) const {
  const auto& fmts = d.config.formats;
  if (std::find(fmts.begin(), fmts.end(), f->pixelformat) == fmts.end()) {
    f->pixelformat = fmts.empty() ? V4L2_PIX_FMT_SBGGR8 : fmts[0];
  }
  const auto& sizes = d.config.sizes;
  if (d.config.scaling && !sizes.empty()) {
    uint32_t minW = sizes.front().first, maxW = minW, minH = sizes.front().second, maxH = minH;
    for (const auto& [w, h] : sizes) {
      minW = std::min(minW, w);
      maxW = std::max(maxW, w);
      minH = std::min(minH, h);
      maxH = std::max(maxH, h);
    }
    // The request is read as a signed size, as the kernel's clamp does.
    int32_t w = static_cast<int32_t>(f->width), h = static_cast<int32_t>(f->height);
    f->width = static_cast<uint32_t>(std::clamp<int64_t>(w, minW, maxW));
    f->height = static_cast<uint32_t>(std::clamp<int64_t>(h, minH, maxH));
  } else if (!sizes.empty()) {
    int64_t w = static_cast<int32_t>(f->width), h = static_cast<int32_t>(f->height);
    int64_t best = -1;
    for (const auto& [sw, sh] : sizes) {
      int64_t err = std::llabs(static_cast<int64_t>(sw) - w) + std::llabs(static_cast<int64_t>(sh) - h);
      if (best < 0 || err < best) {
        best = err;
        f->width = sw;
        f->height = sh;
      }
    }
  }
  const auto& fields = d.config.fields;
  if (fields.empty()) {
    f->field = V4L2_FIELD_NONE;
  } else if (f->field == V4L2_FIELD_ANY ||
             std::find(fields.begin(), fields.end(), f->field) == fields.end()) {
    f->field = fields.front();
  }
  if (f->bytesperline < f->width) f->bytesperline = f->width;
  f->sizeimage = d.config.sizeimage != 0 ? d.config.sizeimage : f->bytesperline * f->height;
  f->colorspace = V4L2_COLORSPACE_SRGB;
}

void V4l2Sim::stopStreaming(Device& d) {
  d.streaming = false;
  d.fatal = false;
  d.queued.clear();
  d.done.clear();
  for (Buffer& b : d.buffers) b.queued = b.done = b.error = false;
}

// Does not touch the queued and done lists; callers clear them as well, or they would hold indexes
// of buffers that no longer exist.
void V4l2Sim::freeBuffers(Device& d) {
  if (d.map != nullptr) munmap(d.map, d.mapLength);
  d.map = nullptr;
  d.mapLength = 0;
  d.buffers.clear();
}

short V4l2Sim::revents(const Device& d, const File& f) {
  if (d.gone) return POLLERR | POLLHUP;
  if (d.owner != f.serial || d.readMode || !d.streaming || d.fatal) return POLLERR;
  if (!d.done.empty()) return POLLIN | POLLRDNORM;
  if (!d.queuedSinceStreamOn) return POLLERR;
  return 0;
}

int V4l2Sim::poll(struct pollfd* fds, nfds_t n, int timeoutMs) {
  std::unique_lock<std::mutex> lock(m_);
  if (takeEintr(kPollCall)) return -EINTR;
  const uint64_t epoch = epoch_;
  std::vector<Device*> devs(n, nullptr);
  // Held for the whole call: a close from another thread meanwhile leaves the release to it.
  std::vector<std::shared_ptr<File>> files(n);
  struct Calls {
    V4l2Sim& sim;
    std::vector<std::shared_ptr<File>>& files;
    uint64_t epoch;
    ~Calls() {
      for (const auto& f : files) {
        if (f != nullptr) sim.endCall(*f, epoch);
      }
    }
  } calls{*this, files, epoch};
  std::vector<bool> wasGone(n, false);
  for (nfds_t i = 0; i < n; ++i) {
    if (fds[i].fd < 0) continue;
    auto it = fds_.find(fds[i].fd);
    // Camera nodes are polled alone: the camera code never mixes them with other descriptors.
    if (it == fds_.end()) return -EINVAL;
    files[i] = it->second;
    ++files[i]->calls;
    Device& d = device(files[i]->device);
    devs[i] = &d;
    wasGone[i] = d.gone;
    ++d.stats.polls;
    // The kernel's poll on a fresh queue starts read() capture.
    if (!d.gone && d.owner == 0 && (fds[i].events & POLLIN) != 0) {
      d.owner = files[i]->serial;
      d.readMode = true;
    }
  }
  const auto ready = [&] {
    if (epoch_ != epoch) return true;  // stopped: the devices are gone from memory
    int count = 0;
    for (nfds_t i = 0; i < n; ++i) {
      struct pollfd& p = fds[i];
      p.revents = 0;
      if (devs[i] == nullptr) continue;
      short r = revents(*devs[i], *files[i]);
      // Woken by the removal itself; a driver that only marks its node gone sends no POLLPRI.
      if (devs[i]->gone && !devs[i]->queueRuns && !wasGone[i]) r |= POLLPRI;
      p.revents = static_cast<short>(r & (p.events | POLLHUP | POLLERR | POLLNVAL | POLLPRI));
      if (p.revents != 0) ++count;
    }
    return count > 0;
  };
  if (!ready()) {
    for (Device* d : devs) {
      if (d != nullptr) ++d->stats.pollsWaiting;
    }
    cv_.notify_all();
    if (timeoutMs < 0) {
      cv_.wait(lock, ready);
    } else {
      cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    if (epoch_ != epoch) return -EINTR;
    for (Device* d : devs) {
      if (d != nullptr) --d->stats.pollsWaiting;
    }
  }
  int count = 0;
  for (nfds_t i = 0; i < n; ++i) count += fds[i].revents != 0 ? 1 : 0;
  return count;
}

int V4l2Sim::ioctl(int fd, unsigned long request, void* arg) {
  std::unique_lock<std::mutex> lock(m_);
  auto it = fds_.find(fd);
  if (it == fds_.end()) return -EBADF;
  if (takeEintr(request)) return -EINTR;
  // Held for the whole call: a close from another thread meanwhile leaves the release to it.
  const std::shared_ptr<File> file = it->second;
  File& f = *file;
  auto dit = devices_.find(f.device);
  if (dit == devices_.end()) return -ENODEV;
  Device& d = *dit->second;
  if (d.gone) return -ENODEV;
  ++d.stats.ioctls[request];
  auto fit = d.failures.find(request);
  if (fit != d.failures.end() && fit->second.second != 0) {
    if (fit->second.second > 0) --fit->second.second;
    return -fit->second.first;
  }
  if (arg == nullptr && request != VIDIOC_LOG_STATUS) return -EFAULT;
  const uint64_t epoch = epoch_;
  ++f.calls;
  const int r = dispatch(fd, f, d, request, arg, lock);
  endCall(f, epoch);
  if (epoch_ == epoch) cv_.notify_all();  // for the tests that wait on the statistics
  return r;
}

// Capture requests reach only a capture node; the other nodes of a device answer EINVAL.
bool V4l2Sim::captureType(const Device& d, uint32_t type) {
  return (d.config.deviceCaps & V4L2_CAP_VIDEO_CAPTURE) != 0 && type == V4L2_BUF_TYPE_VIDEO_CAPTURE;
}

int V4l2Sim::reqbufs(int fd, const File& f, Device& d, v4l2_requestbuffers* r) {
  if (!captureType(d, r->type) || r->memory != V4L2_MEMORY_MMAP) return -EINVAL;
  if (notOwner(d, f) == -EBUSY) return -EBUSY;
  if (d.streaming) return -EBUSY;
  freeBuffers(d);
  d.queued.clear();
  d.done.clear();
  if (r->count == 0) {
    d.owner = 0;
    return 0;
  }
  uint32_t count = std::clamp(r->count, d.config.minBuffers, d.config.maxBuffers);
  if (d.config.grantExactly >= 0) count = static_cast<uint32_t>(d.config.grantExactly);
  r->count = count;
  if (count == 0) {
    d.owner = 0;
    return 0;
  }
  d.bufferLength = d.config.bufferLength != 0 ? d.config.bufferLength : d.fmt.sizeimage;
  d.bufferStride = (d.bufferLength + kPage - 1) / kPage * kPage;
  d.mapLength = d.bufferStride * count;
  if (ftruncate(fd, static_cast<off_t>(d.mapLength)) != 0) return -ENOMEM;
  void* p = mmap(nullptr, d.mapLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return -ENOMEM;
  d.map = static_cast<uint8_t*>(p);
  d.buffers.assign(count, Buffer{});
  d.owner = f.serial;
  return 0;
}

int V4l2Sim::dqbuf(const File& f, Device& d, v4l2_buffer* b, std::unique_lock<std::mutex>& lock) {
  if (!captureType(d, b->type) || b->memory != V4L2_MEMORY_MMAP) return -EINVAL;
  if (int e = notOwner(d, f)) return e;
  const uint64_t epoch = epoch_;
  if (d.holdNext) {
    d.holdNext = false;
    d.holding = true;
    cv_.notify_all();
    cv_.wait(lock, [&] { return epoch_ != epoch || d.released || d.gone || !d.streaming; });
    if (epoch_ != epoch) return -EINVAL;
    d.holding = false;
  }
  for (;;) {
    // A removal ends a DQBUF asleep here; a driver that only marks its node gone leaves it.
    if ((d.gone && !d.queueRuns) || !d.streaming) return -EINVAL;
    if (d.fatal) return -EIO;
    if (!d.done.empty()) break;
    if ((f.flags & O_NONBLOCK) != 0) return -EAGAIN;
    ++d.stats.dqbufsWaiting;
    cv_.notify_all();
    cv_.wait(lock);
    if (epoch_ != epoch) return -EINVAL;
    --d.stats.dqbufsWaiting;
    ++d.stats.dqbufWakeups;
  }
  uint32_t index = d.done.front();
  d.done.pop_front();
  Buffer& buf = d.buffers[index];
  buf.done = false;
  b->index = d.config.dqbufIndex >= 0 ? static_cast<uint32_t>(d.config.dqbufIndex) : index;
  b->bytesused = d.config.bytesusedZero ? 0u : static_cast<uint32_t>(d.bufferLength);
  b->flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC |
             (buf.error ? V4L2_BUF_FLAG_ERROR : 0u);
  buf.error = false;
  // An alternating input hands out one field per buffer, top first.
  b->field = d.fmt.field;
  if (b->field == V4L2_FIELD_ALTERNATE) b->field = buf.sequence % 2 == 0 ? V4L2_FIELD_TOP : V4L2_FIELD_BOTTOM;
  b->sequence = buf.sequence;
  b->timestamp = buf.timestamp;
  b->length = d.config.dqbufLength != 0 ? d.config.dqbufLength : static_cast<uint32_t>(d.bufferLength);
  b->m.offset = static_cast<uint32_t>(index * d.bufferStride);
  return 0;
}

int V4l2Sim::dispatch(int fd, const File& f, Device& d, unsigned long request, void* arg,
                      std::unique_lock<std::mutex>& lock) {
  const auto capture = [&d](uint32_t type) { return captureType(d, type); };
  switch (request) {
    case VIDIOC_QUERYCAP: {
      if (d.config.queryCapFails) return -ENOTTY;
      auto* c = static_cast<v4l2_capability*>(arg);
      memset(c, 0, sizeof *c);
      const bool nul = !d.config.unterminatedNames;
      copyName(c->driver, sizeof c->driver, d.config.driver, nul);
      copyName(c->card, sizeof c->card, d.config.card, nul);
      copyName(c->bus_info, sizeof c->bus_info, d.config.busInfo, nul);
      c->version = (6u << 16) | (1u << 8);
      if (d.config.reportsDeviceCaps) {
        // The whole device's set on every node; only device_caps tells what this node is.
        c->capabilities = d.busCaps | V4L2_CAP_DEVICE_CAPS;
        c->device_caps = d.config.deviceCaps;
      } else {
        c->capabilities = d.config.deviceCaps;
      }
      return 0;
    }
    // A node without video inputs (output, metadata) has no input requests at all.
    case VIDIOC_G_INPUT:
      if (d.config.inputs <= 0) return -ENOTTY;
      *static_cast<int*>(arg) = 0;
      return 0;
    case VIDIOC_S_INPUT: {
      if (d.config.inputs <= 0) return -ENOTTY;
      const int input = *static_cast<int*>(arg);
      if (input < 0 || input >= d.config.inputs) return -EINVAL;
      return input != 0 && (!d.buffers.empty() || d.streaming) ? -EBUSY : 0;
    }
    case VIDIOC_ENUMINPUT: {
      if (d.config.inputs <= 0) return -ENOTTY;
      auto* in = static_cast<v4l2_input*>(arg);
      if (in->index >= static_cast<uint32_t>(d.config.inputs)) return -EINVAL;
      const uint32_t index = in->index;
      memset(in, 0, sizeof *in);
      in->index = index;
      copyName(in->name, sizeof in->name, "Camera " + std::to_string(index));
      in->type = V4L2_INPUT_TYPE_CAMERA;
      return 0;
    }
    case VIDIOC_CROPCAP: {
      if (!d.config.cropping) return -ENODATA;
      auto* c = static_cast<v4l2_cropcap*>(arg);
      if (!capture(c->type)) return -EINVAL;
      c->bounds = {0, 0, 640, 480};
      c->defrect = {0, 0, 640, 480};
      c->pixelaspect = {1, 1};
      return 0;
    }
    case VIDIOC_G_CROP:
    case VIDIOC_S_CROP: {
      if (!d.config.cropping) return -ENODATA;
      auto* c = static_cast<v4l2_crop*>(arg);
      if (!capture(c->type)) return -EINVAL;
      if (request == VIDIOC_G_CROP) {
        c->c = d.crop;
        return 0;
      }
      v4l2_rect r = c->c;
      r.width = std::clamp<uint32_t>(r.width & ~1u, 16, 640);
      r.height = std::clamp<uint32_t>(r.height & ~1u, 16, 480);
      r.left = std::clamp<int32_t>(r.left, 0, static_cast<int32_t>(640 - r.width));
      r.top = std::clamp<int32_t>(r.top, 0, static_cast<int32_t>(480 - r.height));
      d.crop = r;
      return 0;
    }
    case VIDIOC_ENUM_FMT: {
      auto* e = static_cast<v4l2_fmtdesc*>(arg);
      if (!capture(e->type) || e->index >= d.config.formats.size()) return -EINVAL;
      e->pixelformat = d.config.formats[e->index];
      e->flags = 0;
      return 0;
    }
    case VIDIOC_G_FMT: {
      auto* fm = static_cast<v4l2_format*>(arg);
      if (!capture(fm->type)) return -EINVAL;
      fm->fmt.pix = d.fmt;
      return 0;
    }
    case VIDIOC_TRY_FMT:
    case VIDIOC_S_FMT: {
      auto* fm = static_cast<v4l2_format*>(arg);
      if (!capture(fm->type)) return -EINVAL;
      if (request == VIDIOC_S_FMT && (!d.buffers.empty() || d.streaming || d.readMode)) return -EBUSY;
      adjustFormat(d, &fm->fmt.pix);
      if (request == VIDIOC_S_FMT) d.fmt = fm->fmt.pix;
      return 0;
    }
    case VIDIOC_QUERYCTRL: {
      auto* q = static_cast<v4l2_queryctrl*>(arg);
      const SimControl* c = nullptr;
      if ((q->id & V4L2_CTRL_FLAG_NEXT_CTRL) != 0) {
        uint32_t after = q->id & ~V4L2_CTRL_FLAG_NEXT_CTRL;
        for (const SimControl& k : d.config.controls) {
          if (k.id > after && (c == nullptr || k.id < c->id)) c = &k;
        }
        if (c != nullptr && after < V4L2_CID_USER_CLASS) c = control(d, V4L2_CID_USER_CLASS);
      } else {
        c = control(d, q->id);
      }
      if (c == nullptr) return -EINVAL;
      memset(q, 0, sizeof *q);
      q->id = c->id;
      q->type = c->type;
      copyName(q->name, sizeof q->name, c->name);
      q->minimum = c->minimum;
      q->maximum = c->maximum;
      q->step = c->step;
      q->default_value = c->defaultValue;
      q->flags = c->flags;
      if (c->isVolatile) q->flags |= V4L2_CTRL_FLAG_VOLATILE;
      if (c->cluster != 0 && volatileNow(d, *c)) q->flags |= V4L2_CTRL_FLAG_INACTIVE | V4L2_CTRL_FLAG_VOLATILE;
      return 0;
    }
    case VIDIOC_G_CTRL: {
      auto* v = static_cast<v4l2_control*>(arg);
      const SimControl* c = control(d, v->id);
      if (c == nullptr) return -EINVAL;
      if ((c->flags & V4L2_CTRL_FLAG_WRITE_ONLY) != 0) return -EACCES;
      if (c->readError != 0) return -c->readError;
      v->value = volatileNow(d, *c) ? hardwareValue(d, *c) : d.values[c->id];
      return 0;
    }
    case VIDIOC_S_CTRL: {
      auto* v = static_cast<v4l2_control*>(arg);
      const SimControl* c = control(d, v->id);
      if (c == nullptr) return -EINVAL;
      if ((c->flags & V4L2_CTRL_FLAG_READ_ONLY) != 0) return -EACCES;
      int32_t value = v->value;
      if (c->type == V4L2_CTRL_TYPE_BOOLEAN) {
        value = value != 0 ? 1 : 0;
      } else if (c->type == V4L2_CTRL_TYPE_MENU) {
        if (value < c->minimum || value > c->maximum) return -ERANGE;
      } else {
        value = std::clamp(value, c->minimum, c->maximum);
      }
      d.values[c->id] = value;
      // Accepted, but the hardware keeps its own value and that is what comes back.
      v->value = volatileNow(d, *c) ? hardwareValue(d, *c) : value;
      return 0;
    }
    case VIDIOC_REQBUFS:
      if (d.readMode && d.owner == f.serial) return -EBUSY;
      return reqbufs(fd, f, d, static_cast<v4l2_requestbuffers*>(arg));
    case VIDIOC_QUERYBUF: {
      auto* b = static_cast<v4l2_buffer*>(arg);
      if (!capture(b->type) || b->index >= d.buffers.size()) return -EINVAL;
      const Buffer& buf = d.buffers[b->index];
      b->memory = V4L2_MEMORY_MMAP;
      b->length = static_cast<uint32_t>(d.bufferLength);
      b->m.offset = static_cast<uint32_t>(b->index * d.bufferStride);
      b->flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC |
                 (buf.queued ? V4L2_BUF_FLAG_QUEUED : 0u) | (buf.done ? V4L2_BUF_FLAG_DONE : 0u);
      b->bytesused = buf.done ? static_cast<uint32_t>(d.bufferLength) : 0u;
      return 0;
    }
    case VIDIOC_QBUF: {
      auto* b = static_cast<v4l2_buffer*>(arg);
      if (!capture(b->type) || b->memory != V4L2_MEMORY_MMAP) return -EINVAL;
      if (d.holdNextQbuf) {
        d.holdNextQbuf = false;
        d.holding = true;
        cv_.notify_all();
        const uint64_t epoch = epoch_;
        cv_.wait(lock, [&] { return epoch_ != epoch || d.released || d.gone; });
        if (epoch_ != epoch) return -ENODEV;
        d.holding = false;
        if (d.gone) return -ENODEV;
      }
      if (int e = notOwner(d, f)) return e;
      if (d.fatal) return -EIO;
      if (b->index >= d.buffers.size()) return -EINVAL;
      Buffer& buf = d.buffers[b->index];
      if (buf.queued || buf.done) return -EINVAL;
      buf.queued = true;
      d.queued.push_back(b->index);
      if (d.streaming) d.queuedSinceStreamOn = true;
      b->flags |= V4L2_BUF_FLAG_QUEUED;
      cv_.notify_all();
      return 0;
    }
    case VIDIOC_DQBUF:
      return dqbuf(f, d, static_cast<v4l2_buffer*>(arg), lock);
    case VIDIOC_STREAMON: {
      if (!capture(*static_cast<int*>(arg))) return -EINVAL;
      if (int e = notOwner(d, f)) return e;
      if (d.buffers.empty()) return -EINVAL;
      if (d.streaming) return 0;
      d.streaming = true;
      d.sequence = 0;
      d.queuedSinceStreamOn = !d.queued.empty();
      d.nextFrame = Clock::now();
      cv_.notify_all();
      return 0;
    }
    case VIDIOC_STREAMOFF: {
      if (!capture(*static_cast<int*>(arg))) return -EINVAL;
      if (notOwner(d, f) == -EBUSY) return -EBUSY;
      stopStreaming(d);
      cv_.notify_all();
      return 0;
    }
    default:
      return -ENOTTY;
  }
}

}  // namespace drl::camsim
