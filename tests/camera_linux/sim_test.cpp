// The simulated camera answers as the kernel's V4L2 core and videobuf2 do (the rows of the
// project's measured V4L2 note that the camera code meets), through the camera's own device seam.

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "camera/V4l2Io.h"
#include "tests/camera_linux/sim_fixture.h"

namespace drl::camsim {
namespace {

using drl::v4l2::request;

class SimSemantics : public CamSimTest {
 protected:
  int openNode(int id) {
    int fd = v4l2::openDevice(sim().nodePath(id).c_str());
    EXPECT_GE(fd, 0);
    return fd;
  }
  static int reqbufs(int fd, uint32_t count, uint32_t* granted = nullptr) {
    v4l2_requestbuffers r = {};
    r.count = count;
    r.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    r.memory = V4L2_MEMORY_MMAP;
    int e = request(fd, VIDIOC_REQBUFS, &r);
    if (granted != nullptr) *granted = r.count;
    return e;
  }
  static int buf(int fd, unsigned long code, uint32_t index, v4l2_buffer* out = nullptr) {
    v4l2_buffer b = {};
    b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b.memory = V4L2_MEMORY_MMAP;
    b.index = index;
    int e = request(fd, code, &b);
    if (out != nullptr) *out = b;
    return e;
  }
  static int stream(int fd, unsigned long code) {
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    return request(fd, code, &type);
  }
  static v4l2_pix_format setFmt(int fd, uint32_t w, uint32_t h, uint32_t fourcc, int* err,
                                 uint32_t field = V4L2_FIELD_INTERLACED) {
    v4l2_format f = {};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.width = w;
    f.fmt.pix.height = h;
    f.fmt.pix.pixelformat = fourcc;
    f.fmt.pix.field = field;
    *err = request(fd, VIDIOC_S_FMT, &f);
    return f.fmt.pix;
  }
  static int input(int fd) {
    int in = -1;
    return request(fd, VIDIOC_G_INPUT, &in);
  }
  // A descriptor that streams from two queued buffers.
  int streamingNode(int id, int flags = O_RDWR | O_NONBLOCK) {
    int fd = ::open(sim().nodePath(id).c_str(), flags);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(reqbufs(fd, 2), 0);
    EXPECT_EQ(buf(fd, VIDIOC_QBUF, 0), 0);
    EXPECT_EQ(buf(fd, VIDIOC_QBUF, 1), 0);
    EXPECT_EQ(stream(fd, VIDIOC_STREAMON), 0);
    return fd;
  }
  static short pollOnce(int fd) {
    struct pollfd p = {fd, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 1);
    return p.revents;
  }
};

TEST_F(SimSemantics, CapabilitiesInputCropAndUnknownRequests) {
  int fd = openNode(plug());
  v4l2_capability cap;
  ASSERT_EQ(request(fd, VIDIOC_QUERYCAP, &cap), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(cap.driver), "sn9c102");
  // This flag says that device_caps is filled in, so it is checked before that field is read.
  EXPECT_NE(cap.capabilities & V4L2_CAP_DEVICE_CAPS, 0u);
  EXPECT_NE(cap.device_caps & V4L2_CAP_VIDEO_CAPTURE, 0u);
  int input = -1;
  EXPECT_EQ(request(fd, VIDIOC_G_INPUT, &input), 0);
  EXPECT_EQ(input, 0);
  v4l2_cropcap cc = {};
  cc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  EXPECT_EQ(request(fd, VIDIOC_CROPCAP, &cc), -ENODATA);
  // V4L2 request codes use the type letter 'V'; the lower-case one belongs to no V4L2 request, so
  // the answer is ENOTTY whatever the argument is.
  EXPECT_EQ(request(fd, _IO('v', 99), &cc), -ENOTTY);
  EXPECT_EQ(v4l2::closeDevice(fd), 0);
}

TEST_F(SimSemantics, QueryCapHasTheDevicesSetOnEveryNodeAndDeviceCapsTheNodes) {
  const std::vector<int> ids = sim().plugDevice({CameraConfig(), outputNode(), metadataNode()});
  const uint32_t own[] = {V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_READWRITE,
                          0x05220002u,  // as the output node of the measured driver
                          V4L2_CAP_META_CAPTURE | V4L2_CAP_READWRITE | V4L2_CAP_STREAMING};
  const uint32_t whole = own[0] | own[1] | own[2] | V4L2_CAP_DEVICE_CAPS;
  EXPECT_EQ(sim().deviceNodes(ids[1]), ids);
  for (size_t i = 0; i < ids.size(); ++i) {
    int fd = openNode(ids[i]);
    v4l2_capability cap;
    ASSERT_EQ(request(fd, VIDIOC_QUERYCAP, &cap), 0);
    EXPECT_EQ(cap.capabilities, whole) << i;
    EXPECT_EQ(cap.device_caps, own[i]) << i;
    // The nodes without video inputs have no input requests; capture requests are refused.
    EXPECT_EQ(input(fd), i == 0 ? 0 : -ENOTTY) << i;
    v4l2_format f = {};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    EXPECT_EQ(request(fd, VIDIOC_G_FMT, &f), i == 0 ? 0 : -EINVAL) << i;
    EXPECT_EQ(reqbufs(fd, 2), i == 0 ? 0 : -EINVAL) << i;
    v4l2::closeDevice(fd);
  }
  CameraConfig old;
  old.reportsDeviceCaps = false;  // a kernel from before device_caps
  int fd = openNode(plug(old));
  v4l2_capability cap;
  ASSERT_EQ(request(fd, VIDIOC_QUERYCAP, &cap), 0);
  EXPECT_EQ(cap.capabilities, old.deviceCaps);
  EXPECT_EQ(cap.device_caps, 0u);
  v4l2::closeDevice(fd);
}

TEST_F(SimSemantics, AnInterlacedInputKeepsItsFieldOrder) {
  CameraConfig svideo;
  svideo.fields = {V4L2_FIELD_INTERLACED, V4L2_FIELD_SEQ_TB};
  int id = plug(svideo);
  int fd = openNode(id);
  struct Case {
    uint32_t asked, got;
  } cases[] = {
      {V4L2_FIELD_ANY, V4L2_FIELD_INTERLACED},
      {V4L2_FIELD_NONE, V4L2_FIELD_INTERLACED},
      {V4L2_FIELD_SEQ_TB, V4L2_FIELD_SEQ_TB},
      {V4L2_FIELD_TOP, V4L2_FIELD_INTERLACED},
  };
  int e = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(setFmt(fd, 352, 288, V4L2_PIX_FMT_SBGGR8, &e, c.asked).field, c.got) << c.asked;
    EXPECT_EQ(e, 0);
  }
  setFmt(fd, 352, 288, V4L2_PIX_FMT_SBGGR8, &e, V4L2_FIELD_NONE);
  v4l2::closeDevice(fd);
  fd = streamingNode(id);
  sim().produce(id);
  v4l2_buffer b;
  ASSERT_EQ(buf(fd, VIDIOC_DQBUF, 0, &b), 0);
  EXPECT_EQ(b.field, static_cast<uint32_t>(V4L2_FIELD_INTERLACED));
  v4l2::closeDevice(fd);
}

// S_FMT succeeds with the nearest listed size and the camera's only pixel format: 350 x 290
// becomes 352 x 288, and YUYV becomes SBGGR8. The all-ones size ends at the smallest entry, not
// the largest, so this is no plain clamp. With one byte a pixel, 352 x 288 gives a sizeimage of
// 101376.
TEST_F(SimSemantics, FormatsAreAdjustedNeverRefused) {
  int fd = openNode(plug());
  int e = 0;
  struct Case {
    uint32_t w, h, fourcc, wantW, wantH;
  } cases[] = {
      {352, 288, V4L2_PIX_FMT_SBGGR8, 352, 288},
      {350, 290, V4L2_PIX_FMT_SBGGR8, 352, 288},
      {0, 0, V4L2_PIX_FMT_SBGGR8, 176, 144},
      {0xffffffffu, 0xffffffffu, V4L2_PIX_FMT_SBGGR8, 176, 144},
      {352, 288, V4L2_PIX_FMT_YUYV, 352, 288},
  };
  for (const Case& c : cases) {
    v4l2_pix_format p = setFmt(fd, c.w, c.h, c.fourcc, &e);
    EXPECT_EQ(e, 0);
    EXPECT_EQ(p.width, c.wantW);
    EXPECT_EQ(p.height, c.wantH);
    EXPECT_EQ(p.pixelformat, V4L2_PIX_FMT_SBGGR8);
    EXPECT_EQ(p.field, static_cast<uint32_t>(V4L2_FIELD_NONE));
    EXPECT_EQ(p.sizeimage, p.width * p.height);
  }
  // Allocated buffers lock the format: even asking again for the size that the last case already
  // set is refused with EBUSY.
  ASSERT_EQ(reqbufs(fd, 2), 0);
  setFmt(fd, 352, 288, V4L2_PIX_FMT_SBGGR8, &e);
  EXPECT_EQ(e, -EBUSY);
  v4l2::closeDevice(fd);
}

TEST_F(SimSemantics, ControlsClampAndIterate) {
  int id = plug();
  int fd = openNode(id);
  // An out-of-range value is no error: the call succeeds and writes the value it really set back
  // into the structure, here 999 to 255 and, for the on/off autogain, 5 to 1.
  v4l2_control c = {V4L2_CID_BRIGHTNESS, 999};
  EXPECT_EQ(request(fd, VIDIOC_S_CTRL, &c), 0);
  EXPECT_EQ(c.value, 255);
  c = {V4L2_CID_AUTOGAIN, 5};
  EXPECT_EQ(request(fd, VIDIOC_S_CTRL, &c), 0);
  EXPECT_EQ(c.value, 1);
  c = {0, 0};
  EXPECT_EQ(request(fd, VIDIOC_G_CTRL, &c), -EINVAL);
  v4l2_queryctrl q = {};
  // A control the camera does not list fails with EINVAL, while the listed but disabled hue
  // succeeds and shows its state only in the flags, so a caller has to look at both.
  q.id = V4L2_CID_SATURATION;
  EXPECT_EQ(request(fd, VIDIOC_QUERYCTRL, &q), -EINVAL);
  q.id = V4L2_CID_HUE;
  ASSERT_EQ(request(fd, VIDIOC_QUERYCTRL, &q), 0);
  EXPECT_NE(q.flags & V4L2_CTRL_FLAG_DISABLED, 0u);
  uint32_t last = 0;
  int n = 0;
  // NEXT_CTRL asks for the first control with an id above the given one. The answer replaces q.id
  // with a plain id, so the flag is set again before each further call; the walk ends when no
  // higher id is left and the request fails.
  for (q.id = V4L2_CTRL_FLAG_NEXT_CTRL; request(fd, VIDIOC_QUERYCTRL, &q) == 0;
       q.id |= V4L2_CTRL_FLAG_NEXT_CTRL) {
    EXPECT_GT(q.id, last);
    if (n == 0) {
      EXPECT_EQ(q.type, static_cast<uint32_t>(V4L2_CTRL_TYPE_CTRL_CLASS));  // the class first
    }
    last = q.id;
    ++n;
  }
  // The extra one is the class heading. It holds no value, hence the EACCES for reading and
  // writing it below.
  EXPECT_EQ(n, static_cast<int>(defaultControls().size()) + 1);
  c = {V4L2_CID_USER_CLASS, 0};
  EXPECT_EQ(request(fd, VIDIOC_G_CTRL, &c), -EACCES);
  EXPECT_EQ(request(fd, VIDIOC_S_CTRL, &c), -EACCES);
  v4l2::closeDevice(fd);
}

TEST_F(SimSemantics, ADriversOwnControlsWithAVolatileGainUnderAutogain) {
  CameraConfig config;
  config.controls = virtualDriverControls();
  int fd = openNode(plug(config));
  v4l2_queryctrl q = {};
  for (uint32_t absent : {V4L2_CID_GAMMA, V4L2_CID_EXPOSURE}) {
    q.id = absent;
    EXPECT_EQ(request(fd, VIDIOC_QUERYCTRL, &q), -EINVAL);
  }
  q.id = V4L2_CID_GAIN;
  ASSERT_EQ(request(fd, VIDIOC_QUERYCTRL, &q), 0);
  EXPECT_EQ(q.flags, static_cast<uint32_t>(V4L2_CTRL_FLAG_INACTIVE | V4L2_CTRL_FLAG_VOLATILE));
  // Autogain on: reads drift, and a write is accepted with another value written back.
  v4l2_control c = {V4L2_CID_GAIN, 0};
  for (int drift : {13, 16, 22}) {
    ASSERT_EQ(request(fd, VIDIOC_G_CTRL, &c), 0);
    EXPECT_EQ(c.value, drift);
  }
  c.value = 50;
  ASSERT_EQ(request(fd, VIDIOC_S_CTRL, &c), 0);
  EXPECT_EQ(c.value, 100);
  // Autogain off: gain is a plain control again.
  c = {V4L2_CID_AUTOGAIN, 0};
  ASSERT_EQ(request(fd, VIDIOC_S_CTRL, &c), 0);
  ASSERT_EQ(request(fd, VIDIOC_QUERYCTRL, &q), 0);
  EXPECT_EQ(q.flags, 0u);
  c = {V4L2_CID_GAIN, 50};
  ASSERT_EQ(request(fd, VIDIOC_S_CTRL, &c), 0);
  EXPECT_EQ(c.value, 50);
  ASSERT_EQ(request(fd, VIDIOC_G_CTRL, &c), 0);
  EXPECT_EQ(c.value, 50);
  v4l2::closeDevice(fd);
}

TEST_F(SimSemantics, ABadFrameIsFlaggedAndTheNextIsGood) {
  CameraConfig config;
  config.bytesusedZero = true;
  config.dqbufLength = 1 << 20;
  int id = plug(config);
  int fd = streamingNode(id);
  EXPECT_EQ(sim().produceBad(id), 1);
  EXPECT_EQ(sim().produce(id), 1);
  v4l2_buffer b;
  ASSERT_EQ(buf(fd, VIDIOC_DQBUF, 0, &b), 0);
  EXPECT_NE(b.flags & V4L2_BUF_FLAG_ERROR, 0u);
  EXPECT_EQ(b.sequence, 0u);
  EXPECT_EQ(b.bytesused, 0u);      // this driver reports no count
  EXPECT_EQ(b.length, 1u << 20);   // nor the buffer's own length
  ASSERT_EQ(buf(fd, VIDIOC_QBUF, b.index), 0);
  ASSERT_EQ(buf(fd, VIDIOC_DQBUF, 0, &b), 0);
  EXPECT_EQ(b.flags & V4L2_BUF_FLAG_ERROR, 0u);
  EXPECT_EQ(b.sequence, 1u);
  v4l2::closeDevice(fd);
}

TEST_F(SimSemantics, BuffersStreamingAndFrameSequence) {
  int id = plug();
  int fd = openNode(id);
  uint32_t granted = 0;
  // The grant is kept within the camera's 2 to 32 buffers, so 1 becomes 2 and 100 becomes 32. Each
  // new request replaces the earlier set; the last leaves two buffers, which makes index 2 the
  // first invalid one.
  ASSERT_EQ(reqbufs(fd, 1, &granted), 0);
  EXPECT_EQ(granted, 2u);
  ASSERT_EQ(reqbufs(fd, 100, &granted), 0);
  EXPECT_EQ(granted, 32u);
  ASSERT_EQ(reqbufs(fd, 2, &granted), 0);
  v4l2_buffer b;
  ASSERT_EQ(buf(fd, VIDIOC_QUERYBUF, 1, &b), 0);
  // mmap accepts only offsets that are a multiple of the page size.
  EXPECT_EQ(b.m.offset % 4096, 0u);
  EXPECT_EQ(buf(fd, VIDIOC_QUERYBUF, 2), -EINVAL);
  void* map = nullptr;
  ASSERT_EQ(v4l2::mapBuffer(fd, b.length, b.m.offset, &map), 0);

  EXPECT_EQ(buf(fd, VIDIOC_DQBUF, 0), -EINVAL);  // not streaming
  EXPECT_EQ(v4l2::waitReadable(fd, 0), -EIO);     // poll after REQBUFS, before STREAMON: POLLERR
  ASSERT_EQ(buf(fd, VIDIOC_QBUF, 1), 0);
  EXPECT_EQ(buf(fd, VIDIOC_QBUF, 1), -EINVAL);
  ASSERT_EQ(stream(fd, VIDIOC_STREAMON), 0);
  EXPECT_EQ(buf(fd, VIDIOC_DQBUF, 0), -EAGAIN);
  EXPECT_EQ(v4l2::waitReadable(fd, 0), -ETIMEDOUT);
  // Each frame carries its own number: sequence 0 fills the buffer with 40, sequence 1 is lost,
  // and sequence 2 fills it with 42, which the checks below read through the mapping.
  sim().setPattern(id, [](uint8_t* p, size_t n, uint32_t seq) { memset(p, static_cast<int>(seq + 40), n); });
  EXPECT_EQ(sim().produce(id, 2), 1);  // the second frame finds no buffer and is dropped
  EXPECT_EQ(v4l2::waitReadable(fd, 0), 0);
  ASSERT_EQ(buf(fd, VIDIOC_DQBUF, 0, &b), 0);
  EXPECT_EQ(b.index, 1u);
  EXPECT_EQ(b.sequence, 0u);
  EXPECT_EQ(static_cast<uint8_t*>(map)[0], 40);
  ASSERT_EQ(buf(fd, VIDIOC_QBUF, 1), 0);
  sim().produce(id, 1);
  ASSERT_EQ(buf(fd, VIDIOC_DQBUF, 0, &b), 0);
  EXPECT_EQ(b.sequence, 2u);  // the dropped frame was counted
  EXPECT_EQ(static_cast<uint8_t*>(map)[b.bytesused - 1], 42);
  ASSERT_EQ(stream(fd, VIDIOC_STREAMOFF), 0);
  // Stopping a stream that is already stopped succeeds, so cleanup code may call it without
  // knowing the state.
  EXPECT_EQ(stream(fd, VIDIOC_STREAMOFF), 0);
  EXPECT_EQ(v4l2::waitReadable(fd, 0), -EIO);
  v4l2::unmapBuffer(map, b.length);
  v4l2::closeDevice(fd);
}

TEST_F(SimSemantics, StreamOffWakesAHeldDequeueAndABlockedPoll) {
  int id = plug();
  int fd = openNode(id);
  ASSERT_EQ(reqbufs(fd, 2), 0);
  ASSERT_EQ(buf(fd, VIDIOC_QBUF, 0), 0);
  ASSERT_EQ(stream(fd, VIDIOC_STREAMON), 0);
  // The hold is armed before the thread starts, and both threads are known to have reached the
  // simulation before STREAMOFF is sent; otherwise the calls could arrive after it and the test
  // would not show a wake-up. The results are read only after the joins, which make the plain ints
  // visible here.
  sim().holdNextDqbuf(id);
  int dq = 0, wait = 0;
  std::thread t([&] { dq = buf(fd, VIDIOC_DQBUF, 0); });
  sim().awaitDqbufHeld(id);
  std::thread p([&] { wait = v4l2::waitReadable(fd, -1); });
  while (sim().stats(id).polls == 0) std::this_thread::yield();
  ASSERT_EQ(stream(fd, VIDIOC_STREAMOFF), 0);
  t.join();
  p.join();
  EXPECT_EQ(dq, -EINVAL);
  EXPECT_EQ(wait, -EIO);
  v4l2::closeDevice(fd);
}

TEST_F(SimSemantics, UnplugFailsEveryCallAndRemovesTheNode) {
  int id = plug();
  std::string path = sim().nodePath(id);
  int fd = openNode(id);
  ASSERT_EQ(reqbufs(fd, 2), 0);
  v4l2_buffer b;
  ASSERT_EQ(buf(fd, VIDIOC_QUERYBUF, 0, &b), 0);
  void* map = nullptr;
  ASSERT_EQ(v4l2::mapBuffer(fd, b.length, b.m.offset, &map), 0);
  ASSERT_EQ(buf(fd, VIDIOC_QBUF, 0), 0);
  ASSERT_EQ(stream(fd, VIDIOC_STREAMON), 0);
  sim().holdNextDqbuf(id);
  int dq = 0;
  std::thread t([&] { dq = buf(fd, VIDIOC_DQBUF, 0); });
  sim().awaitDqbufHeld(id);
  sim().unplug(id);
  t.join();
  EXPECT_EQ(dq, -EINVAL);  // a dequeue already blocked sees EINVAL, not ENODEV
  int input = 0;
  EXPECT_EQ(request(fd, VIDIOC_G_INPUT, &input), -ENODEV);
  EXPECT_EQ(buf(fd, VIDIOC_DQBUF, 0), -ENODEV);
  EXPECT_EQ(v4l2::waitReadable(fd, 0), -EIO);
  // The volatile access keeps the compiler from dropping a store that nothing reads; a mapping
  // that had died with the camera would crash the test here.
  static_cast<volatile uint8_t*>(map)[0] = 1;  // mappings stay usable
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), -1);
  EXPECT_EQ(v4l2::openDevice(path.c_str()), -ENOENT);
  // Node numbers are not reused, so the camera comes back under another path and a caller has to
  // scan the directory again.
  int again = sim().replug(id);
  EXPECT_NE(sim().nodePath(again), path);
  v4l2::unmapBuffer(map, b.length);
  EXPECT_EQ(v4l2::closeDevice(fd), 0);
}

TEST_F(SimSemantics, ARemovalTakesEveryNodeOfTheDeviceAndSeveralDevicesAtOnce) {
  const std::vector<int> pair = sim().plugDevice({CameraConfig(), outputNode()});
  const int other = plug(), third = plug(), kept = plug();
  std::vector<int> fds;
  for (int id : {pair[0], pair[1], other, third, kept}) fds.push_back(openNode(id));
  sim().unplug(pair[0]);  // the output node goes with its capture node
  sim().unplug({other, third});
  const bool gone[] = {true, true, true, true, false};
  for (size_t i = 0; i < fds.size(); ++i) {
    v4l2_capability cap;
    EXPECT_EQ(request(fds[i], VIDIOC_QUERYCAP, &cap), gone[i] ? -ENODEV : 0) << i;
  }
  struct stat st;
  EXPECT_EQ(stat(sim().nodePath(pair[1]).c_str(), &st), -1);
  for (int fd : fds) v4l2::closeDevice(fd);
}

TEST_F(SimSemantics, ANodeNumberIsFreeOnceTheLastDescriptorOfItsRemovedNodeCloses) {
  int id = plug();
  const std::string first = sim().nodePath(id);
  int fd = openNode(id);
  sim().unplug(id);
  int back = sim().replug(id);  // while the old descriptor is open: a new number
  EXPECT_NE(sim().nodePath(back), first);
  v4l2::closeDevice(fd);
  sim().unplug(back);
  EXPECT_EQ(sim().nodePath(sim().replug(back)), first);  // the lowest free one
}

TEST_F(SimSemantics, ANodeMarkedGoneWithItsQueueRunningComesBackUnderItsNumber) {
  int id = plug();
  const std::string path = sim().nodePath(id);
  int fd = streamingNode(id, O_RDWR);  // blocking
  std::promise<int> ended;
  std::future<int> dq = ended.get_future();
  std::thread sleeper([&] { ended.set_value(buf(fd, VIDIOC_DQBUF, 0)); });
  ASSERT_TRUE(sim().awaitStats(id, [](const CameraStats& s) { return s.dqbufsWaiting == 1; },
                               std::chrono::seconds(5)));
  int second = openNode(id);
  sim().markGone(id, true);
  v4l2_capability cap;
  EXPECT_EQ(request(second, VIDIOC_QUERYCAP, &cap), -ENODEV);
  EXPECT_EQ(input(second), -ENODEV);
  EXPECT_EQ(pollOnce(fd), POLLERR | POLLHUP);  // no POLLPRI: the driver did not go
  // The sleeping DQBUF woke, looked, and sleeps on.
  ASSERT_TRUE(sim().awaitStats(id, [](const CameraStats& s) { return s.dqbufWakeups >= 1 && s.dqbufsWaiting == 1; },
                               std::chrono::seconds(5)));
  EXPECT_EQ(dq.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), -1);
  EXPECT_EQ(sim().successor(id), 0);
  v4l2::closeDevice(second);
  EXPECT_EQ(sim().successor(id), 0);  // one descriptor is still open
  sim().stop();                       // the only way left to end that DQBUF
  sleeper.join();
  EXPECT_EQ(dq.get(), -EINVAL);
  v4l2::closeDevice(fd);

  sim().start(dir_);
  id = plug();
  fd = openNode(id);
  sim().markGone(id, true);
  EXPECT_EQ(sim().successor(id), 0);
  v4l2::closeDevice(fd);
  const int again = sim().successor(id);
  ASSERT_NE(again, 0);
  EXPECT_EQ(sim().nodePath(again), path);
  fd = openNode(again);
  EXPECT_EQ(request(fd, VIDIOC_QUERYCAP, &cap), 0);
  v4l2::closeDevice(fd);
}

// A call holds its descriptor's open file as the kernel's does: a close from another thread wakes
// no poll or DQBUF asleep on it, the queue stays that file's (a second descriptor may neither stop
// nor take it) until the last of them returns, and only then is it released.
TEST_F(SimSemantics, ACloseWakesNoCallAsleepOnItsDescriptorAndTheLastToReturnReleasesTheQueue) {
  struct Case {
    const char* what;
    bool dqbuf;     // a blocking DQBUF sleeps beside the poll
    int pollMs;     // -1: no time limit
    std::function<void(int id)> end;
    int dqbufResult, pollResult, reqbufsAfter;
  } cases[] = {
      {"frames", true, -1, [](int id) { sim().produce(id, 2); }, 0, 0, 0},
      {"removal", true, -1, [](int id) { sim().unplug(id); }, -EINVAL, -EIO, -ENODEV},
      {"the poll's time-out", false, 300, [](int) {}, 0, -ETIMEDOUT, 0},
  };
  for (const Case& c : cases) {
    const int id = plug();
    const int fd = streamingNode(id, O_RDWR);  // blocking
    const int second = openNode(id);
    std::future<int> dq;
    if (c.dqbuf) {
      dq = std::async(std::launch::async, [fd] { return buf(fd, VIDIOC_DQBUF, 0); });
      EXPECT_TRUE(sim().awaitStats(id, [](const CameraStats& s) { return s.dqbufsWaiting == 1; },
                                   std::chrono::seconds(5))) << c.what;
    }
    std::future<int> polled = std::async(std::launch::async, [fd, &c] { return v4l2::waitReadable(fd, c.pollMs); });
    EXPECT_TRUE(sim().awaitStats(id, [](const CameraStats& s) { return s.pollsWaiting == 1; },
                                 std::chrono::seconds(5))) << c.what;
    EXPECT_EQ(v4l2::closeDevice(fd), 0) << c.what;
    if (c.pollMs < 0) {
      // Nothing has ended them: the closed file still owns a running queue.
      EXPECT_TRUE(sim().streaming(id)) << c.what;
      EXPECT_EQ(stream(second, VIDIOC_STREAMOFF), -EBUSY) << c.what;
      EXPECT_EQ(reqbufs(second, 2), -EBUSY) << c.what;
      const CameraStats held = sim().stats(id);
      EXPECT_EQ(held.openFds, 2) << c.what;
      EXPECT_EQ(held.closes, 1) << c.what;
      EXPECT_EQ(held.pollsWaiting, 1) << c.what;
      EXPECT_EQ(held.dqbufsWaiting, 1) << c.what;
    }
    c.end(id);
    EXPECT_EQ(polled.get(), c.pollResult) << c.what;
    if (c.dqbuf) {
      EXPECT_EQ(dq.get(), c.dqbufResult) << c.what;
    }
    // The last call out released the file and its queue.
    EXPECT_EQ(sim().stats(id).openFds, 1) << c.what;
    EXPECT_FALSE(sim().streaming(id)) << c.what;
    EXPECT_EQ(reqbufs(second, 2), c.reqbufsAfter) << c.what;
    v4l2::closeDevice(second);
  }
}

// A node its driver registers again is a node of the device it belonged to: the device's whole
// set in `capabilities`, and the removal of a sibling takes it too.
TEST_F(SimSemantics, ANodeRegisteredAgainStaysANodeOfItsDevice) {
  const uint32_t whole = CameraConfig().deviceCaps | outputNode().deviceCaps | V4L2_CAP_DEVICE_CAPS;
  struct Case {
    const char* what;
    bool openWhenMarked;  // registered again at the last close, else at once
  } cases[] = {{"at once", false}, {"at its last close", true}};
  for (const Case& c : cases) {
    const std::vector<int> ids = sim().plugDevice({CameraConfig(), outputNode()});
    const int fd = c.openWhenMarked ? openNode(ids[0]) : -1;
    sim().markGone(ids[0], true);
    if (fd >= 0) v4l2::closeDevice(fd);
    const int again = sim().successor(ids[0]);
    ASSERT_NE(again, 0) << c.what;
    EXPECT_EQ(sim().deviceNodes(ids[1]), (std::vector<int>{ids[1], again})) << c.what;
    const int node = openNode(again);
    v4l2_capability cap;
    ASSERT_EQ(request(node, VIDIOC_QUERYCAP, &cap), 0) << c.what;
    EXPECT_EQ(cap.capabilities, whole) << c.what;
    EXPECT_EQ(cap.device_caps, CameraConfig().deviceCaps) << c.what;
    sim().unplug(ids[1]);
    EXPECT_EQ(request(node, VIDIOC_QUERYCAP, &cap), -ENODEV) << c.what;
    struct stat st;
    EXPECT_EQ(stat(sim().nodePath(again).c_str(), &st), -1) << c.what;
    v4l2::closeDevice(node);
    // Plugged in again, the device has its two nodes, not the one that was followed as well.
    EXPECT_EQ(sim().deviceNodes(sim().replug(ids[1])).size(), 2u) << c.what;
  }
}

TEST_F(SimSemantics, AStartRemovesTheNodesThatAnEarlierRunLeft) {
  plug();
  sim().stop();
  for (const char* name : {"video0", "video7", "video", "notes"}) std::ofstream(dir_ + "/" + name) << "x";
  sim().start(dir_);
  struct stat st;
  EXPECT_EQ(stat((dir_ + "/video0").c_str(), &st), -1);
  EXPECT_EQ(stat((dir_ + "/video7").c_str(), &st), -1);
  EXPECT_EQ(stat((dir_ + "/video").c_str(), &st), 0);  // not a node name
  EXPECT_EQ(stat((dir_ + "/notes").c_str(), &st), 0);
  EXPECT_EQ(sim().nodePath(plug()), dir_ + "/video0");
}

// The seam repeats an interrupted open or ioctl itself, so those succeed, but hands an interrupted
// poll back. The count of 1 shows that the interrupted attempt never reached the device.
TEST_F(SimSemantics, EveryCallCanBeInterruptedOnceAndTheSeamRetries) {
  int id = plug();
  sim().setEintrEveryCall(true);
  int fd = openNode(id);
  ASSERT_GE(fd, 0);
  int input = -1;
  EXPECT_EQ(request(fd, VIDIOC_G_INPUT, &input), 0);
  EXPECT_EQ(v4l2::waitReadable(fd, 0), -EINTR);  // poll reports it: the caller goes round
  sim().setEintrEveryCall(false);
  EXPECT_EQ(sim().ioctlCount(id, VIDIOC_G_INPUT), 1);
  v4l2::closeDevice(fd);
}

}  // namespace
}  // namespace drl::camsim
