#ifndef DRL_TESTS_CAMERA_LINUX_SIM_V4L2SIM_H
#define DRL_TESTS_CAMERA_LINUX_SIM_V4L2SIM_H

// A simulated Video4Linux2 device behind the libc interposer of the usbfs simulation
// (tests/bolvi_linux/sim/interpose.c). Each node has a real node file "video<N>" in the
// simulation's directory, so that a directory scan and stat see it; opening it returns a memory
// file, so the driver buffers that QUERYBUF describes are mapped by the real mmap, and the
// simulation writes frames into the same file. ioctl and poll follow what the Linux kernel's
// V4L2 core and videobuf2 answer (see the measured V4L2 note of the project).
//
// A device has one node or several (a capture node beside an output or metadata node): QUERYCAP's
// `capabilities` is the whole device's set on every node, `device_caps` the node's own. A removal
// takes every node of the device at once and makes every later call on an open descriptor fail
// as the kernel does; a node number stays taken until the last descriptor of a removed node is
// closed, and a new node takes the lowest free number. As in the kernel, a call in progress holds
// its descriptor's open file: a close from another thread wakes no poll or DQBUF asleep on it,
// and the file (with the buffer queue it owns) is released only once the last of them returns.

#include <linux/videodev2.h>
#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace drl::camsim {

struct SimControl {
  uint32_t id = 0;
  uint32_t type = V4L2_CTRL_TYPE_INTEGER;
  std::string name;
  int32_t minimum = 0;
  int32_t maximum = 255;
  int32_t step = 1;
  int32_t defaultValue = 0;
  uint32_t flags = 0;        // V4L2_CTRL_FLAG_DISABLED, _READ_ONLY, _WRITE_ONLY, _INACTIVE
  int readError = 0;         // G_CTRL fails with this errno (0: readable)
  // Volatile: the hardware owns the value. `cluster` names the auto control that owns this one
  // while it is on (gain under autogain): then the control is INACTIVE|VOLATILE too. A volatile
  // read gives the next of `hardware` (cycling), and S_CTRL is accepted but writes back the
  // hardware's next value instead of the one stored.
  bool isVolatile = false;
  uint32_t cluster = 0;
  std::vector<int32_t> hardware;
};

// The controls of an SN9C10x-style webcam: brightness, contrast, gamma, exposure, gain, red and
// blue balance, flips, and a listed but disabled hue.
std::vector<SimControl> defaultControls();
// The list the kernel's virtual capture driver reports: brightness, contrast, saturation, hue,
// autogain, gain (volatile while autogain is on: 13, 16, 22, 100 ...), hflip and vflip; no gamma,
// no exposure.
std::vector<SimControl> virtualDriverControls();

struct CameraConfig {
  std::string driver = "sn9c102";
  std::string card = "PC Camera (SN9C10x)";
  std::string busInfo = "usb-0000:00:1d.0-1";
  // The node's own bits (device_caps).
  uint32_t deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_READWRITE;
  // False: a kernel from before device_caps, whose `capabilities` is the node's own set.
  bool reportsDeviceCaps = true;
  bool queryCapFails = false;                 // QUERYCAP gives ENOTTY (not a V4L2 node)
  // Video inputs of the node; 0 (output and metadata nodes): G_INPUT, S_INPUT and ENUMINPUT
  // give ENOTTY.
  int inputs = 1;
  bool cropping = false;                      // without: CROPCAP/G_CROP/S_CROP give ENODATA
  // The sizes the input lists (S_FMT picks the nearest); `scaling` takes any size within the
  // smallest and largest listed.
  std::vector<std::pair<uint32_t, uint32_t>> sizes = {{176, 144}, {352, 288}};
  bool scaling = false;
  std::vector<uint32_t> formats = {V4L2_PIX_FMT_SBGGR8};
  // The field orders the input gives; the first is what a request for ANY, NONE or one it does
  // not give receives (an interlaced input stays INTERLACED).
  std::vector<uint32_t> fields = {V4L2_FIELD_NONE};
  uint32_t initialWidth = 176;
  uint32_t initialHeight = 144;
  // A driver's own idea of the image size (0: bytesperline x height).
  uint32_t sizeimage = 0;
  // QUERYBUF length (0: sizeimage).
  uint32_t bufferLength = 0;
  std::vector<SimControl> controls = defaultControls();
  uint32_t minBuffers = 2;
  uint32_t maxBuffers = 32;
  int grantExactly = -1;                      // >= 0: REQBUFS grants this count whatever is asked
  int framesPerSecond = 0;                    // > 0: frames come at this rate while streaming
  // A faulty driver: names that fill their fields without a terminator, a DQBUF that reports this
  // buffer index (>= 0) for every frame, `bytesused` 0 in every DQBUF, and a DQBUF `length`
  // other than the buffer's (0: the buffer's).
  bool unterminatedNames = false;
  int dqbufIndex = -1;
  bool bytesusedZero = false;
  uint32_t dqbufLength = 0;
};

// The other nodes of a device with a capture node: output (device_caps 0x05220002 as measured)
// and metadata capture; neither has video inputs.
CameraConfig outputNode(const CameraConfig& capture = CameraConfig());
CameraConfig metadataNode(const CameraConfig& capture = CameraConfig());

// Fills one frame: the buffer, its length and the frame's sequence number.
using FramePattern = std::function<void(uint8_t* data, size_t length, uint32_t sequence)>;

struct CameraStats {
  std::map<unsigned long, int> ioctls;   // requests that reached the device, by request code
  int opens = 0;
  int closes = 0;
  int polls = 0;
  int pollsWaiting = 0;                  // polls asleep in the device now
  int dqbufsWaiting = 0;                 // blocking DQBUFs asleep in the device now
  int dqbufWakeups = 0;                  // times such a DQBUF woke and looked again
  int framesDelivered = 0;               // frames written into a queued buffer
  // Open files of the node: a closed descriptor counts until the last call in it has returned.
  int openFds = 0;
};

class V4l2Sim {
 public:
  static V4l2Sim& instance();

  // Serves devices under dir (an existing directory), which it owns: node files a previous run
  // left there are removed first. stop() forgets every device and removes their nodes
  // (descriptors still open keep failing with ENODEV).
  void start(const std::string& dir);
  void stop();
  bool running() const;
  std::string dir() const;

  // Plugs a device with one node; returns the node's id.
  int plug(const CameraConfig& config);
  // Plugs a device with several nodes, in order; returns their ids.
  std::vector<int> plugDevice(const std::vector<CameraConfig>& nodes);
  // The ids of the nodes of the device that the node belongs to, in order; a node registered
  // again stands in place of the one it followed.
  std::vector<int> deviceNodes(int id) const;
  // Removes the device of each node given, all in one step.
  void unplug(int id);
  void unplug(const std::vector<int>& ids);
  // The same device plugged in again: new ids, the lowest free node numbers. Returns the id of
  // the node that stands where `id` stood.
  int replug(int id);
  // A driver that marks the node gone without stopping its queue: new calls fail with ENODEV
  // and poll reports POLLERR|POLLHUP, but a blocking DQBUF already asleep stays asleep. With
  // registerAgain, once the node's last open file is released the driver registers it again
  // under the same number as a node of the same device (successor() names it; 0 until then).
  void markGone(int id, bool registerAgain);
  int successor(int id) const;
  std::string nodePath(int id) const;

  // Produces count frames now (each into the oldest queued buffer, or counted and dropped when
  // none is queued); only while streaming. Returns the frames that reached a buffer. Bad frames
  // are flagged V4L2_BUF_FLAG_ERROR, with full bytesused and content that is no good frame.
  int produce(int id, int count = 1);
  int produceBad(int id, int count = 1);
  void setRate(int id, int framesPerSecond);
  void setPattern(int id, FramePattern pattern);
  // A fatal queue error: a blocked DQBUF returns EIO, later QBUF/DQBUF give EIO until STREAMOFF,
  // poll reports POLLERR.
  void failQueue(int id);

  // Every request (open, ioctl, poll) fails once with EINTR before it runs, as with a signal
  // that arrives during each call.
  void setEintrEveryCall(bool on);
  // The next `times` requests of that code fail with errno `error` (-1 times: all of them).
  void failIoctl(int id, unsigned long request, int error, int times = -1);
  // The next DQBUF of the camera stops inside the driver until releaseDqbuf, STREAMOFF or an
  // unplug; awaitDqbufHeld returns once a call is held there.
  void holdNextDqbuf(int id);
  void awaitDqbufHeld(int id);
  void releaseDqbuf(int id);
  // The next QBUF stops before it runs until releaseDqbuf or an unplug (a STREAMOFF does not
  // free it): a caller preempted between giving a frame back and the call reaching the driver.
  // awaitDqbufHeld returns once it is held.
  void holdNextQbuf(int id);
  // Waits until the camera no longer streams (false on time-out).
  bool awaitStreamOff(int id, std::chrono::milliseconds limit);
  // Waits until a descriptor of the camera has been closed (false on time-out).
  bool awaitClosed(int id, std::chrono::milliseconds limit);
  // Waits until the camera has delivered at least n frames into buffers (false on time-out).
  bool awaitDelivered(int id, int n, std::chrono::milliseconds limit);
  // Waits until the camera streams with a buffer queued (false on time-out).
  bool awaitStreamingQueued(int id, std::chrono::milliseconds limit);
  // Waits until the node's statistics satisfy done (false on time-out).
  bool awaitStats(int id, const std::function<bool(const CameraStats&)>& done,
                  std::chrono::milliseconds limit);

  CameraStats stats(int id) const;
  int ioctlCount(int id, unsigned long request) const;
  bool streaming(int id) const;
  v4l2_pix_format format(int id) const;
  int32_t controlValue(int id, uint32_t cid) const;

  // ---- entry points of the interposer; results are >= 0 or -errno ----
  bool isSimPath(const char* path) const;
  int open(const char* path, int flags);
  bool ownsFd(int fd) const;
  int ioctl(int fd, unsigned long request, void* arg);
  int poll(struct pollfd* fds, nfds_t n, int timeoutMs);
  void onClose(int fd);

 private:
  struct Buffer {
    bool queued = false;
    bool done = false;
    bool error = false;
    uint32_t sequence = 0;
    struct timeval timestamp = {};
  };
  struct Device {
    int id = 0;
    int node = 0;
    int bus = 0;                 // the device the node belongs to: nodes of one bus go together
    std::string path;
    CameraConfig config;
    uint32_t busCaps = 0;        // every node's device_caps of the bus
    bool gone = false;
    bool queueRuns = false;      // marked gone by its driver, the queue left running
    bool registerAgain = false;
    int successor = 0;
    v4l2_pix_format fmt = {};
    v4l2_rect crop = {};
    std::map<uint32_t, int32_t> values;
    std::map<uint32_t, size_t> hardwareNext;
    uint64_t owner = 0;          // the open file that owns the buffer queue (0: none)
    bool readMode = false;       // a poll before REQBUFS started read() capture
    std::vector<Buffer> buffers;
    size_t bufferLength = 0;
    size_t bufferStride = 0;
    uint8_t* map = nullptr;      // the simulation's own mapping of the owner's memory file
    size_t mapLength = 0;
    std::deque<uint32_t> queued;
    std::deque<uint32_t> done;
    bool streaming = false;
    bool queuedSinceStreamOn = false;
    bool fatal = false;
    uint32_t sequence = 0;
    int framesPerSecond = 0;
    std::chrono::steady_clock::time_point nextFrame;
    FramePattern pattern;
    bool holdNext = false;
    bool holdNextQbuf = false;
    bool holding = false;
    bool released = false;
    std::map<unsigned long, std::pair<int, int>> failures;  // request -> (errno, times)
    CameraStats stats;
  };
  // What a descriptor refers to. A call holds it while it runs (the kernel's file reference), so
  // a close meanwhile only takes the descriptor away and leaves the release to the call.
  struct File {
    uint64_t serial = 0;
    int device = 0;
    int flags = 0;
    int calls = 0;               // calls in progress on it
    bool closed = false;
  };

  V4l2Sim();
  ~V4l2Sim();
  Device& device(int id);
  const Device& device(int id) const;
  Device* deviceByPath(const std::string& path);
  // sameDevice: the nodes join that device (its bus and device-wide caps) instead of a new one.
  std::vector<int> plugLocked(const std::vector<CameraConfig>& nodes, int fixedNode,
                              const Device* sameDevice = nullptr);
  int freeNodeNumber() const;
  void removeLocked(Device& d);
  void releaseLocked(const File& f);
  void endCall(File& f, uint64_t epoch);
  static int notOwner(const Device& d, const File& f);
  bool takeEintr(unsigned long call);
  static bool captureType(const Device& d, uint32_t type);
  void adjustFormat(const Device& d, v4l2_pix_format* f) const;
  const SimControl* control(const Device& d, uint32_t cid) const;
  bool volatileNow(const Device& d, const SimControl& c) const;
  int32_t hardwareValue(Device& d, const SimControl& c);
  void freeBuffers(Device& d);
  void stopStreaming(Device& d);
  int deliverOne(Device& d, bool bad);
  short revents(const Device& d, const File& f);
  int dispatch(int fd, const File& f, Device& d, unsigned long request, void* arg,
               std::unique_lock<std::mutex>& lock);
  int reqbufs(int fd, const File& f, Device& d, v4l2_requestbuffers* r);
  int dqbuf(const File& f, Device& d, v4l2_buffer* b, std::unique_lock<std::mutex>& lock);
  void clockLoop();

  mutable std::mutex m_;
  std::condition_variable cv_;
  std::thread clock_;
  bool active_ = false;
  bool stopping_ = false;
  uint64_t epoch_ = 0;  // advanced by stop(): waiters of an earlier run hold no device any more
  std::string dir_;
  int nextId_ = 1;
  int nextBus_ = 1;
  std::map<int, std::unique_ptr<Device>> devices_;
  uint64_t nextSerial_ = 1;
  std::map<int, std::shared_ptr<File>> fds_;
  bool eintrEvery_ = false;
};

}  // namespace drl::camsim

#endif
