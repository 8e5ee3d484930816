// The Linux camera over the simulated V4L2 camera: open and its refusals, controls and
// properties, capture with frame numbers, waits, image reads, and the faults of devices and
// drivers (EINTR everywhere, unplug, bad buffer indexes, short buffers, flagged frames, races
// with disable).

#include <errno.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "camera/Cam.h"
#include "support/drl_log.h"
#include "tests/camera_linux/held_memory.h"
#include "tests/camera_linux/sim_fixture.h"

namespace drl::camsim {
namespace {

// The pointer gives back its reference instead of deleting, because the camera frees itself when
// the last reference goes.
struct Unref {
  void operator()(Cam* c) const { c->unref(); }
};
using CamPtr = std::unique_ptr<Cam, Unref>;

constexpr int kRgb = 352 * 288 * 3;

class CamTest : public CamSimTest {
 protected:
  CamPtr open(int id, int handle = 7) {
    std::string path = sim().nodePath(id);
    char entry[Cam::DEV_PATH_SIZE] = {};
    strncpy(entry, path.c_str(), Cam::DEV_PATH_SIZE - 1);
    CamPtr cam(new Cam(handle, entry));
    cam->startup();
    return cam;
  }
  CamPtr capturing(int id) {
    CamPtr cam = open(id);
    EXPECT_EQ(cam->enableCapture(), 0);
    return cam;
  }
  // One frame from the sensor, numbered by the camera: returns the new frame number.
  int nextFrame(Cam& cam, int id, int mod) {
    EXPECT_EQ(sim().produce(id), 1);
    EXPECT_EQ(cam.waitForImage(mod, 5000), 0);
    int now = 0;
    EXPECT_EQ(cam.getImageMod(&now), 0);
    return now;
  }
  static std::vector<CamProperty> props(Cam& cam) {
    std::vector<CamProperty*> p;
    cam.getProperties(p);
    std::vector<CamProperty> out;
    for (CamProperty* r : p) out.push_back(*r);
    return out;
  }
  static int mod(Cam& cam) {
    int now = 0;
    EXPECT_EQ(cam.getImageMod(&now), 0);
    return now;
  }
  // Waits until the capture thread has given back `n` buffers in all (each after its frame).
  void awaitGivenBack(int id, int n) {
    ASSERT_TRUE(sim().awaitStats(id, [n](const CameraStats& s) {
      auto it = s.ioctls.find(VIDIOC_QBUF);
      return it != s.ioctls.end() && it->second >= n;
    }, std::chrono::seconds(5)));
  }
  static int given(const CameraStats& s) {
    auto it = s.ioctls.find(VIDIOC_QBUF);
    return it == s.ioctls.end() ? 0 : it->second;
  }
  // Waits until waitForImage calls have gone to sleep n times in all.
  static void awaitSleeps(Cam& cam, uint64_t n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (cam.frameSleeps() < n) {
      ASSERT_LT(std::chrono::steady_clock::now(), end);
      std::this_thread::yield();
    }
  }
  // A thread in waitForImage(mod, ms), handed back once it is asleep on the frame signal.
  struct Waiter {
    std::future<int> result;
    std::thread thread;
  };
  static Waiter sleepingWaiter(Cam& cam, int mod, int ms) {
    const uint64_t sleeps = cam.frameSleeps();
    std::packaged_task<int()> wait([&cam, mod, ms] { return cam.waitForImage(mod, ms); });
    Waiter w{wait.get_future(), std::thread(std::move(wait))};
    awaitSleeps(cam, sleeps + 1);
    return w;
  }
  static bool uniform(const std::vector<uint8_t>& rgb, uint8_t value) {
    for (uint8_t b : rgb) {
      if (b != value) return false;
    }
    return true;
  }
};

TEST_F(CamTest, DriverAndCapabilityTable) {
  struct Case {
    const char* driver;
    uint32_t caps;
    bool queryFails;
    int health;
    bool named;  // a refused driver still reports its names; a refused capability does not
  } cases[] = {
      {"sn9c102", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, false, 0, true},
      {"sn9c10", V4L2_CAP_VIDEO_CAPTURE, false, 0, true},
      {"sn9c10x-long", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, false, 0, true},
      {"sn9c1", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, false, -ENOTSUP, true},
      {"gspca_sn9c20x", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, false, -ENOTSUP, true},
      {"SN9C102", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, false, -ENOTSUP, true},
      // Streaming alone is no capture node.
      {"sn9c102", V4L2_CAP_STREAMING, false, -ENOTSUP, false},
      {"sn9c102", V4L2_CAP_VIDEO_OUTPUT, false, -ENOTSUP, false},
      {"sn9c102", V4L2_CAP_VIDEO_CAPTURE_MPLANE | V4L2_CAP_STREAMING, false, -ENOTSUP, false},
      {"sn9c102", V4L2_CAP_VIDEO_CAPTURE, true, -ENOTSUP, false},
  };
  for (const Case& c : cases) {
    CameraConfig config;
    config.driver = c.driver;
    config.deviceCaps = c.caps;
    config.queryCapFails = c.queryFails;
    config.card = std::string("Card of ") + c.driver;
    CamPtr cam = open(plug(config));
    EXPECT_EQ(cam->getHealthCode(), c.health) << c.driver << " " << c.caps;
    EXPECT_EQ(std::string(cam->getDescrip()), c.named ? config.card : "") << c.driver;
    int size = 0;
    EXPECT_EQ(cam->getImageSize(&size), c.health == 0 ? 0 : c.health);
    if (c.health == 0) {
      EXPECT_EQ(size, kRgb);
    }
  }
}

// On every node of a device with several, `capabilities` is the whole device's set (it claims
// capture on the output node too); what a node is, device_caps says.
TEST_F(CamTest, ANodeIsWhatItsDeviceCapsSay) {
  CameraConfig old;
  old.reportsDeviceCaps = false;
  CameraConfig oldOutput = outputNode(old);
  oldOutput.reportsDeviceCaps = false;
  struct Case {
    const char* what;
    std::vector<CameraConfig> device;
    size_t node;
    int health;
  } cases[] = {
      {"capture node beside an output node", {CameraConfig(), outputNode()}, 0, 0},
      {"output node beside a capture node", {CameraConfig(), outputNode()}, 1, -ENOTSUP},
      {"metadata node beside a capture node", {CameraConfig(), metadataNode()}, 1, -ENOTSUP},
      {"capture node, kernel without device_caps", {old}, 0, 0},
      {"output node, kernel without device_caps", {old, oldOutput}, 1, -ENOTSUP},
  };
  for (const Case& c : cases) {
    const std::vector<int> ids = sim().plugDevice(c.device);
    CamPtr cam = open(ids[c.node]);
    EXPECT_EQ(cam->getHealthCode(), c.health) << c.what;
    // A node without video inputs answers the presence probe with ENOTTY: it is still there.
    EXPECT_FALSE(cam->isGhost()) << c.what;
    EXPECT_EQ(cam->getHealthCode(), c.health) << c.what;
    EXPECT_EQ(sim().ioctlCount(ids[c.node], VIDIOC_REQBUFS), c.health == 0 ? 1 : 0) << c.what;
  }
}

// Only ENODEV says the device went away; whatever else the presence probe meets, a driver answered.
TEST_F(CamTest, OnlyARemovalErrorMakesAGhost) {
  for (int error : {ENOTTY, EIO, EINVAL, EBUSY, EPERM, ENODEV}) {
    int id = plug();
    CamPtr cam = open(id);
    sim().failIoctl(id, VIDIOC_G_INPUT, error);
    EXPECT_EQ(cam->isGhost(), error == ENODEV) << error;
    EXPECT_EQ(cam->getHealthCode(), error == ENODEV ? -ENODEV : 0) << error;
  }
}

// The V4L2 card field holds 32 bytes and need not end in a zero. Of the 40 letters 32 arrive, and
// a copy that looks for a terminator would run on into the next field.
TEST_F(CamTest, NamesAreCopiedWithinTheirFields) {
  CameraConfig config;
  config.unterminatedNames = true;
  config.card = std::string(40, 'C');
  CamPtr cam = open(plug(config));
  EXPECT_EQ(cam->getHealthCode(), 0);
  EXPECT_EQ(std::string(cam->getDescrip()), std::string(32, 'C'));
}

// A device may settle on another size than 352 x 288, such as 320 x 240, as long as the image can
// be converted. That takes the SBGGR8 format, even sides above zero and at least width times
// height bytes: 101375 bytes for 352 x 288 are refused, 4096 surplus bytes are fine.
TEST_F(CamTest, FormatNegotiationTakesWhatConvertsAndRefusesTheRest) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    bool scaling;
    std::vector<uint32_t> formats;
    uint32_t sizeimage;
    int health;
    int width, height;
  } cases[] = {
      {"listed", {{176, 144}, {352, 288}}, false, {V4L2_PIX_FMT_SBGGR8}, 0, 0, 352, 288},
      {"adjusted to the nearest", {{176, 144}, {320, 240}}, false, {V4L2_PIX_FMT_SBGGR8}, 0, 0, 320, 240},
      {"other fourcc", {{352, 288}}, false, {V4L2_PIX_FMT_YUYV}, 0, -ENXIO, 0, 0},
      {"odd size", {{101, 101}, {351, 287}}, true, {V4L2_PIX_FMT_SBGGR8}, 0, -ENXIO, 0, 0},
      {"zero size", {{0, 0}}, false, {V4L2_PIX_FMT_SBGGR8}, 0, -ENXIO, 0, 0},
      {"short image", {{352, 288}}, false, {V4L2_PIX_FMT_SBGGR8}, 352 * 288 - 1, -ENXIO, 0, 0},
      {"padded image", {{352, 288}}, false, {V4L2_PIX_FMT_SBGGR8}, 352 * 288 + 4096, 0, 352, 288},
      // The rows of the larger size the device was left in must not stay as padding.
      {"from a larger size", {{640, 480}, {352, 288}}, false, {V4L2_PIX_FMT_SBGGR8}, 0, 0, 352, 288},
  };
  for (const Case& c : cases) {
    CameraConfig config;
    config.sizes = c.sizes;
    config.scaling = c.scaling;
    config.formats = c.formats;
    config.sizeimage = c.sizeimage;
    // The device starts in the first size of the list, which decides whether the camera has to
    // change it.
    config.initialWidth = c.sizes[0].first;
    config.initialHeight = c.sizes[0].second;
    CamPtr cam = open(plug(config));
    EXPECT_EQ(cam->getHealthCode(), c.health) << c.what;
    // A refused format leaves no sizes to compare.
    if (c.health != 0) continue;
    int w = 0, h = 0, size = 0;
    EXPECT_EQ(cam->getImageWidth(&w), 0);
    EXPECT_EQ(cam->getImageHeight(&h), 0);
    EXPECT_EQ(cam->getImageSize(&size), 0);
    EXPECT_EQ(w, c.width) << c.what;
    EXPECT_EQ(h, c.height) << c.what;
    EXPECT_EQ(size, c.width * c.height * 3) << c.what;
  }
}

// An interlaced input stays interlaced whatever is asked: its buffers still hold whole frames
// in row order. Field orders that do not (one field a buffer, one field after the other) are
// refused.
TEST_F(CamTest, FieldOrders) {
  struct Case {
    std::vector<uint32_t> fields;
    int health;
  } cases[] = {
      {{V4L2_FIELD_NONE}, 0},
      {{V4L2_FIELD_INTERLACED}, 0},
      {{V4L2_FIELD_INTERLACED_BT}, 0},
      {{V4L2_FIELD_SEQ_TB}, -ENXIO},
      {{V4L2_FIELD_ALTERNATE}, -ENXIO},
      {{V4L2_FIELD_TOP}, -ENXIO},
  };
  for (const Case& c : cases) {
    CameraConfig config;
    config.fields = c.fields;
    int id = plug(config);
    CamPtr cam = open(id);
    EXPECT_EQ(cam->getHealthCode(), c.health) << c.fields[0];
    if (c.health != 0) continue;
    ASSERT_EQ(cam->enableCapture(), 0);
    EXPECT_EQ(nextFrame(*cam, id, 1), 2) << c.fields[0];
    std::vector<uint8_t> rgb(kRgb);
    int got = 0;
    ASSERT_EQ(cam->getImage(0, rgb.data(), kRgb, &got), 0);
    EXPECT_TRUE(uniform(rgb, 1)) << c.fields[0];
  }
}

TEST_F(CamTest, AFormatAlreadySetIsNotSetAgainAndCropIsResetWhereThereIsOne) {
  CameraConfig config;
  config.initialWidth = 352;
  config.initialHeight = 288;
  config.cropping = true;
  int id = plug(config);
  CamPtr cam = open(id);
  EXPECT_EQ(cam->getHealthCode(), 0);
  // The device already stands at 352 x 288, so the camera sends no request to set the format.
  EXPECT_EQ(sim().ioctlCount(id, VIDIOC_S_FMT), 0);
  EXPECT_EQ(sim().ioctlCount(id, VIDIOC_S_CROP), 1);
  int other = plug();  // no cropping: CROPCAP fails, the camera opens all the same
  CamPtr second = open(other);
  EXPECT_EQ(second->getHealthCode(), 0);
  EXPECT_EQ(sim().ioctlCount(other, VIDIOC_S_FMT), 1);
  EXPECT_EQ(sim().ioctlCount(other, VIDIOC_S_CROP), 0);
}

TEST_F(CamTest, ControlsBecomeRecordsInTableOrder) {
  CameraConfig config;
  for (SimControl& c : config.controls) {
    if (c.id == V4L2_CID_EXPOSURE) c.readError = EIO;
  }
  int id = plug(config);
  CamPtr cam = open(id);
  std::vector<CamProperty> p = props(*cam);
  // Saturation is absent, hue is disabled, gamma stands twice, exposure cannot be read.
  const int types[] = {1, 2, 16, 17, 6, 6, 12, 10, 11, 18, 19};
  ASSERT_EQ(p.size(), sizeof types / sizeof types[0]);
  for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].type, types[i]) << i;
  EXPECT_EQ(p[0].minimum, 0);
  EXPECT_EQ(p[0].maximum, 255);
  EXPECT_EQ(p[0].defaultValue, 128);
  EXPECT_EQ(p[0].step, 1);
  EXPECT_EQ(p[0].value, 128);
  EXPECT_EQ(p[4].value, p[5].value);
  EXPECT_EQ(p[6].value, 0);

  CameraConfig broken;
  broken.controls[1].id = V4L2_CID_CONTRAST;
  int bad = plug(broken);
  // An error such as EIO while asking for a control fails the whole start with -ENXIO. That
  // differs from a control the device merely lacks, which is left out of the records.
  sim().failIoctl(bad, VIDIOC_QUERYCTRL, EIO);
  EXPECT_EQ(open(bad)->getHealthCode(), -ENXIO);
}

// Values outside the range of a control are moved to its nearest end: brightness 999 becomes 255
// and -5 becomes 0, and gamma 0 becomes its minimum 1. Reading the property back gives the value
// sent, not the one asked for.
TEST_F(CamTest, PropertiesAreClampedBeforeTheyAreSent) {
  int id = plug();
  CamPtr cam = open(id);
  struct Case {
    CAMPROPTYPE type;
    int value;
    uint32_t cid;
    int sent;
  } cases[] = {
      {CAMPROPTYPE_BRIGHTNESS, 999, V4L2_CID_BRIGHTNESS, 255},
      {CAMPROPTYPE_BRIGHTNESS, -5, V4L2_CID_BRIGHTNESS, 0},
      {CAMPROPTYPE_CONTRAST, 40, V4L2_CID_CONTRAST, 40},
      {CAMPROPTYPE_AUTOGAIN, 5, V4L2_CID_AUTOGAIN, 1},
      {CAMPROPTYPE_GAMMA, 0, V4L2_CID_GAMMA, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cam->setProperty(c.type, c.value), 0);
    EXPECT_EQ(sim().controlValue(id, c.cid), c.sent);
    int back = -1;
    EXPECT_EQ(cam->getProperty(c.type, &back), 0);
    EXPECT_EQ(back, c.sent);
  }
  std::vector<CamProperty> p = props(*cam);
  // The last brightness written was -5, so the record holds the clamped 0.
  EXPECT_EQ(p[0].value, 0);
  EXPECT_EQ(p[4].value, 1);  // the first gamma record only
  EXPECT_EQ(p[5].value, 4);
  // The count proves that the two refused properties never reached the device.
  int before = sim().ioctlCount(id, VIDIOC_S_CTRL);
  EXPECT_EQ(cam->setProperty(CAMPROPTYPE_SATURATION, 3), -EINVAL);
  EXPECT_EQ(cam->setProperty(static_cast<CAMPROPTYPE>(5), 3), -EINVAL);
  EXPECT_EQ(sim().ioctlCount(id, VIDIOC_S_CTRL), before);
  EXPECT_EQ(cam->getProperty(CAMPROPTYPE_BRIGHTNESS, nullptr), -EINVAL);
  int bw = 0;
  // The call succeeds without effect: 3 is accepted, yet the bandwidth read back is 8.
  EXPECT_EQ(cam->setBandwidth(3), 0);
  EXPECT_EQ(cam->getBandwidth(&bw), 0);
  EXPECT_EQ(bw, 8);
  EXPECT_EQ(cam->showPropPanel(), -ENOSYS);
}

// The measured driver's own controls: no gamma or exposure, and a gain the hardware owns while
// autogain is on (inactive and volatile: reads drift, a write comes back with another value).
TEST_F(CamTest, ADriversOwnControlsAndAVolatileGain) {
  CameraConfig config;
  config.controls = virtualDriverControls();
  int id = plug(config);
  CamPtr cam = open(id);
  std::vector<CamProperty> p = props(*cam);
  const int types[] = {1, 2, 4, 3, 10, 11, 18, 19};
  ASSERT_EQ(p.size(), sizeof types / sizeof types[0]);
  for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].type, types[i]) << i;
  EXPECT_EQ(p[5].value, 13);  // what the hardware reported at open
  EXPECT_EQ(cam->setProperty(CAMPROPTYPE_GAMMA, 3), -EINVAL);
  EXPECT_EQ(cam->setProperty(CAMPROPTYPE_EXPOSURE, 3), -EINVAL);

  ASSERT_EQ(cam->setProperty(CAMPROPTYPE_GAIN, 50), 0);
  EXPECT_EQ(props(*cam)[5].value, 16);  // the value the device wrote back, not the one sent
  EXPECT_EQ(sim().controlValue(id, V4L2_CID_GAIN), 16);
  int now = 0;
  ASSERT_EQ(cam->getProperty(CAMPROPTYPE_GAIN, &now), 0);
  EXPECT_EQ(now, 22);
  EXPECT_EQ(props(*cam)[5].value, 22);

  ASSERT_EQ(cam->setProperty(CAMPROPTYPE_AUTOGAIN, 0), 0);
  ASSERT_EQ(cam->setProperty(CAMPROPTYPE_GAIN, 50), 0);
  EXPECT_EQ(props(*cam)[5].value, 50);
  ASSERT_EQ(cam->getProperty(CAMPROPTYPE_GAIN, &now), 0);
  EXPECT_EQ(now, 50);
}

// The driver may grant another number of buffers than requested. A single one fails the start with
// -ENXIO, while four work.
TEST_F(CamTest, BufferGrants) {
  CameraConfig one;
  one.grantExactly = 1;
  EXPECT_EQ(open(plug(one))->getHealthCode(), -ENXIO);
  CameraConfig four;
  four.grantExactly = 4;
  int id = plug(four);
  CamPtr cam = capturing(id);
  EXPECT_EQ(nextFrame(*cam, id, 1), 2);
  EXPECT_EQ(cam->disableCapture(), 0);
}

// Number 1 stands for the time before the first frame, and real frames count from 2. The caller
// passes the number it already has: waits and reads go ahead when the camera's number differs,
// which makes 0 a way to ask for whatever is there.
TEST_F(CamTest, FramesAreNumberedFromTwoAndWaitsTimeOutOrEnd) {
  int id = plug();
  CamPtr cam = open(id);
  EXPECT_EQ(cam->waitForImage(0, 0), -EPIPE);  // not capturing
  int mod = 0;
  ASSERT_EQ(cam->getImageMod(&mod), 0);
  EXPECT_EQ(mod, 1);
  std::vector<uint8_t> rgb(kRgb, 0xEE);
  int got = 0;
  ASSERT_EQ(cam->getImage(0, rgb.data(), kRgb, &got), 0);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(rgb[0], 0);  // the slots start zeroed

  ASSERT_EQ(cam->enableCapture(), 0);
  EXPECT_EQ(cam->enableCapture(), 0);  // already capturing
  EXPECT_EQ(cam->waitForImage(1, 30), -ETIMEDOUT);
  EXPECT_EQ(cam->waitForImage(5, 30), 0);  // another number: at once
  EXPECT_EQ(nextFrame(*cam, id, 1), 2);
  EXPECT_EQ(nextFrame(*cam, id, 2), 3);
  EXPECT_EQ(nextFrame(*cam, id, 3), 4);
  // The caller already has frame 4, so there is nothing new to copy.
  EXPECT_EQ(cam->getImage(4, rgb.data(), kRgb, &got), -EAGAIN);
  ASSERT_EQ(cam->getImage(0, rgb.data(), kRgb, &got), 0);
  EXPECT_EQ(got, 4);

  int result = 0;
  // Whether the waiter is asleep when shutdown begins or arrives after it, it sees the end.
  std::thread waiter([&] { result = cam->waitForImage(4, -1); });
  // Shutdown must wake a waiter without a time limit, or the join below would hang.
  cam->shutdown();
  waiter.join();
  EXPECT_EQ(result, -EPIPE);
  EXPECT_EQ(cam->waitForImage(4, 0), -EPIPE);
}

TEST_F(CamTest, ShortArraysReceiveTheStartOfTheImage) {
  int id = plug();
  // Neighbouring bytes differ in this pattern, so a copy that starts at the wrong offset does not
  // match.
  sim().setPattern(id, [](uint8_t* p, size_t n, uint32_t) {
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(i * 7 + 3);
  });
  CamPtr cam = capturing(id);
  nextFrame(*cam, id, 1);
  std::vector<uint8_t> whole(kRgb);
  int got = 0;
  ASSERT_EQ(cam->getImage(0, whole.data(), kRgb, &got), 0);
  for (int len : {0, 1, 10, kRgb - 1}) {
    // The extra byte behind the array is a guard: it must still be 0xEE after the read.
    std::vector<uint8_t> part(static_cast<size_t>(len) + 1, 0xEE);
    int n = 0;
    ASSERT_EQ(cam->getImage(0, part.data(), len, &n), 0);
    EXPECT_EQ(n, got);
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + len, whole.begin())) << len;
    EXPECT_EQ(part[len], 0xEE) << len;
  }
  EXPECT_EQ(cam->getImage(0, whole.data(), -1, &got), -EINVAL);
}

TEST_F(CamTest, EveryRequestInterruptedOnceStillCaptures) {
  int id = plug();
  // Set before the camera opens, so that opening, starting, the control write, the frame and the
  // stop all meet the interruption.
  sim().setEintrEveryCall(true);
  CamPtr cam = capturing(id);
  EXPECT_EQ(cam->getHealthCode(), 0);
  EXPECT_EQ(cam->setProperty(CAMPROPTYPE_GAIN, 20), 0);
  EXPECT_EQ(nextFrame(*cam, id, 1), 2);
  EXPECT_EQ(cam->disableCapture(), 0);
  sim().setEintrEveryCall(false);
  EXPECT_EQ(sim().ioctlCount(id, VIDIOC_REQBUFS), 1);
  EXPECT_EQ(sim().controlValue(id, V4L2_CID_GAIN), 20);
}

TEST_F(CamTest, UnplugMakesAGhostAndEndsCapture) {
  int id = plug();
  CamPtr cam = capturing(id);
  nextFrame(*cam, id, 1);
  // The capture thread is running and finds the loss itself. The health then says -ENODEV, and
  // later calls repeat that code.
  sim().unplug(id);
  EXPECT_EQ(cam->waitForImage(2, 5000), -EPIPE);  // the thread ends and wakes no one: the state tells
  EXPECT_EQ(cam->getHealthCode(), -ENODEV);
  EXPECT_TRUE(cam->isGhost());
  int mod = 0;
  EXPECT_EQ(cam->getImageMod(&mod), -ENODEV);
  EXPECT_EQ(cam->enableCapture(), -ENODEV);
  cam->shutdown();
  // One close in all, although the capture had already ended by itself before shutdown().
  EXPECT_EQ(sim().stats(id).closes, 1);

  int idle = plug();
  CamPtr ready = open(idle);
  EXPECT_FALSE(ready->isGhost());
  sim().unplug(idle);
  // No capture runs here that could notice the unplug. The test asks isGhost() first and reads the
  // health after it.
  EXPECT_TRUE(ready->isGhost());
  EXPECT_EQ(ready->getHealthCode(), -ENODEV);
}

TEST_F(CamTest, CaptureFaultsWhileTheDeviceAnswersAreCaptureErrors) {
  int id = plug();
  CamPtr cam = capturing(id);
  sim().failQueue(id);
  // The wait ends with -EPIPE whatever stopped the capture; the health code tells the reason. It
  // is -EIO here because the device still answers, and for the same reason the camera is no ghost.
  EXPECT_EQ(cam->waitForImage(1, 5000), -EPIPE);
  EXPECT_EQ(cam->getHealthCode(), -EIO);
  EXPECT_FALSE(cam->isGhost());
  EXPECT_EQ(cam->disableCapture(), 0);  // failed, not running: nothing to do

  CameraConfig bad;
  bad.dqbufIndex = 3;  // a buffer that was never queued
  int other = plug(bad);
  CamPtr second = capturing(other);
  sim().produce(other);
  EXPECT_EQ(second->waitForImage(1, 5000), -EPIPE);
  EXPECT_EQ(second->getHealthCode(), -EIO);
}

TEST_F(CamTest, AThreadThatFailsAtOnceIsReportedByEnable) {
  int id = plug();
  CamPtr cam = open(id);
  sim().failIoctl(id, VIDIOC_G_INPUT, ENODEV);
  EXPECT_EQ(cam->enableCapture(), -ENODEV);
}

// The copy out of a driver buffer is bounded by the slot and by the mapping, whatever length the
// driver reports, and also when it reports no count of used bytes at all.
TEST_F(CamTest, CopiesStopAtTheSlotAndTheMapping) {
  const uint32_t image = 352 * 288;
  struct Case {
    const char* what;
    uint32_t bufferLength;  // mapped
    uint32_t dqbufLength;   // what DQBUF claims (0: the buffer's)
    bool bytesusedZero;
    bool wholeImage;        // the image is there to its last row
  } cases[] = {
      {"mapping shorter than the image", 352 * 100, 0, false, false},
      {"mapping shorter, no count, a longer claim", 352 * 100, 1u << 20, true, false},
      {"buffer longer than the image, no count", image + 65536, 0, true, true},
      {"buffer longer than the image, a longer claim", image + 65536, 1u << 22, true, true},
  };
  for (const Case& c : cases) {
    CameraConfig config;
    config.bufferLength = c.bufferLength;
    config.dqbufLength = c.dqbufLength;
    config.bytesusedZero = c.bytesusedZero;
    int id = plug(config);
    sim().setPattern(id, [](uint8_t* p, size_t n, uint32_t) { memset(p, 200, n); });
    CamPtr cam = capturing(id);
    // A frame from each buffer: a read past the second's mapping would meet the first's data.
    nextFrame(*cam, id, 1);
    nextFrame(*cam, id, 2);
    std::vector<uint8_t> rgb(kRgb);
    int got = 0;
    ASSERT_EQ(cam->getImage(0, rgb.data(), kRgb, &got), 0);
    EXPECT_EQ(got, 3);
    EXPECT_EQ(rgb[3 * 352 * 50], 200) << c.what;
    // Rows past the mapping keep the slot's zeros.
    EXPECT_EQ(rgb[kRgb - 1], c.wholeImage ? 200 : 0) << c.what;
    EXPECT_EQ(cam->disableCapture(), 0);
  }
}

// A buffer the driver flags as bad is given back unread: no frame number, no wake-up, and the
// image stays the last good one.
TEST_F(CamTest, AFlaggedBufferIsGivenBackUnread) {
  int id = plug();
  CamPtr cam = capturing(id);
  EXPECT_EQ(nextFrame(*cam, id, 1), 2);
  const int before = given(sim().stats(id));
  ASSERT_EQ(sim().produceBad(id), 1);
  awaitGivenBack(id, before + 1);
  EXPECT_EQ(mod(*cam), 2);
  EXPECT_EQ(cam->waitForImage(2, 0), -ETIMEDOUT);
  std::vector<uint8_t> rgb(kRgb);
  int got = 0;
  ASSERT_EQ(cam->getImage(0, rgb.data(), kRgb, &got), 0);
  EXPECT_EQ(got, 2);
  EXPECT_TRUE(uniform(rgb, 1));
  // The bad frame was counted by the driver (sequence 1); the next good one is the camera's 3.
  EXPECT_EQ(nextFrame(*cam, id, 2), 3);
  ASSERT_EQ(cam->getImage(0, rgb.data(), kRgb, &got), 0);
  EXPECT_TRUE(uniform(rgb, 3));
  EXPECT_EQ(cam->getHealthCode(), 0);
}

// A driver that hands back a buffer it was never given is an internal fault: the capture thread
// ends by its exception, logged as an error, and only at a log level that has errors.
TEST_F(CamTest, TheCaptureThreadsExceptionIsLoggedAtTheErrorLevelOnly) {
  char tmpl[] = "/tmp/drl-camlog-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string log = std::string(tmpl) + "/drlLog.txt";
  const auto contents = [&] {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  CameraConfig bad;
  bad.dqbufIndex = 3;
  for (int level : {-1, 0}) {
    ASSERT_EQ(set_default_log_file(log.c_str()), 1);
    set_log_level(level);
    if (level >= 0) drl_log("before");  // the first line truncates
    int id = plug(bad);
    CamPtr cam = capturing(id);
    sim().produce(id);
    EXPECT_EQ(cam->waitForImage(1, 5000), -EPIPE);
    EXPECT_EQ(cam->getHealthCode(), -EIO);
    const std::string text = contents();
    if (level < 0) {
      EXPECT_EQ(text, "");
    } else {
      EXPECT_EQ(text, "before\nCam worker thread encountered exception:\n"
                      " Cam::fetchDriverData : v4lBuf.index < 2 : 0 \n");
    }
  }
  set_log_level(0);
  set_default_log_file("drlLog.txt");
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
}

TEST_F(CamTest, DisableDuringAFetchLeavesTheCameraReady) {
  int id = plug();
  CamPtr cam = capturing(id);
  // The hold is armed before the frame exists; otherwise the capture thread could fetch the frame
  // before it can be stopped.
  sim().holdNextDqbuf(id);
  sim().produce(id);
  sim().awaitDqbufHeld(id);
  EXPECT_EQ(cam->disableCapture(), 0);
  EXPECT_EQ(cam->getHealthCode(), 0);
  EXPECT_EQ(cam->waitForImage(1, 0), -EPIPE);
  ASSERT_EQ(cam->enableCapture(), 0);
  // The frame that was being fetched during the stop got no number: the camera still stood at 1,
  // and the first frame of the new capture is 2.
  EXPECT_EQ(nextFrame(*cam, id, 1), 2);
}

TEST_F(CamTest, DisableWakesAFrameWaiter) {
  int id = plug();
  CamPtr cam = capturing(id);
  Waiter waiter = sleepingWaiter(*cam, 1, -1);
  EXPECT_EQ(cam->disableCapture(), 0);
  const bool ended = waiter.result.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!ended) cam->shutdown();  // frees the waiter so that the test can end
  waiter.thread.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(waiter.result.get(), -EPIPE);
}

// The capture thread has copied a frame and is about to give its buffer back when disable stops
// the stream: the buffer reaches the driver after the stop, queued while not streaming.
class CamStopDuringGiveBack : public CamTest {
 protected:
  // On return the stream is off and the capture thread is still held with its buffer. The caller
  // must call releaseDqbuf() and then join the returned thread: disableCapture() is waiting in it,
  // and destroying a joinable std::thread ends the program.
  std::thread holdGiveBackAndDisable(int id, Cam& cam) {
    sim().holdNextQbuf(id);
    sim().produce(id);
    sim().awaitDqbufHeld(id);
    std::thread stopper([&cam] { cam.disableCapture(); });
    EXPECT_TRUE(sim().awaitStreamOff(id, std::chrono::seconds(5)));
    return stopper;
  }
  // Healthy, capturing, and the next frame follows the last one.
  void expectCapturing(int id, Cam& cam) {
    EXPECT_EQ(cam.getHealthCode(), 0);
    int mod = 0;
    ASSERT_EQ(cam.getImageMod(&mod), 0);
    // Compares with the number just read, because the count carries on over a stop and a new
    // start.
    EXPECT_EQ(nextFrame(cam, id, mod), mod + 1);
  }
};

// Once released, the old thread queues its buffer on a stream that is already off. The stop has to
// deal with that buffer, or the next enable would queue the same one twice.
TEST_F(CamStopDuringGiveBack, TheNextEnableFindsNoBufferLeftQueued) {
  int id = plug();
  CamPtr cam = capturing(id);
  std::thread stopper = holdGiveBackAndDisable(id, *cam);
  sim().releaseDqbuf(id);
  stopper.join();
  EXPECT_EQ(cam->getHealthCode(), 0);
  ASSERT_EQ(cam->enableCapture(), 0);
  expectCapturing(id, *cam);
}

TEST_F(CamStopDuringGiveBack, AnEnableMeanwhileWaitsForTheOldThread) {
  int id = plug();
  CamPtr cam = capturing(id);
  std::thread stopper = holdGiveBackAndDisable(id, *cam);
  // 1 is neither success nor an errno code, so the check below cannot pass unless the thread
  // stored its result.
  int enabled = 1;
  std::thread starter([&] { enabled = cam->enableCapture(); });
  // An enable that does not wait starts a second thread beside the old one, whose late buffer
  // then clashes with the new stream; one that waits leaves the stream off meanwhile.
  EXPECT_FALSE(sim().awaitStreamingQueued(id, std::chrono::milliseconds(200)));
  sim().releaseDqbuf(id);
  stopper.join();
  starter.join();
  EXPECT_EQ(enabled, 0);
  expectCapturing(id, *cam);
}

// Closing early would pull the descriptor and the mapped buffers from under a thread that still
// uses them. shutdown() therefore has to wait for the old thread, even though another caller is
// already stopping the capture.
TEST_F(CamStopDuringGiveBack, AShutdownMeanwhileClosesOnlyAfterTheOldThreadEnded) {
  int id = plug();
  CamPtr cam = capturing(id);
  std::thread stopper = holdGiveBackAndDisable(id, *cam);
  std::thread closer([&] { cam->shutdown(); });
  // The old thread is still in the device: its buffer and descriptor must stay.
  EXPECT_FALSE(sim().awaitClosed(id, std::chrono::milliseconds(200)));
  sim().releaseDqbuf(id);
  stopper.join();
  closer.join();
  EXPECT_EQ(sim().stats(id).closes, 1);
}

TEST_F(CamTest, ShutdownWakesASleepingFrameWaiter) {
  int id = plug();
  CamPtr cam = capturing(id);
  Waiter waiter = sleepingWaiter(*cam, 1, 30000);
  cam->shutdown();
  // Woken at once, not at the end of its time.
  EXPECT_EQ(waiter.result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  waiter.thread.join();
  EXPECT_EQ(waiter.result.get(), -EPIPE);
}

// A wake-up whose readable frame still carries the caller's number is no new frame: the wait goes
// on. (A frame numbered as the caller's comes once the counter has gone round.)
TEST_F(CamTest, AWakeUpWithoutAnotherFrameNumberWaitsOn) {
  int id = plug();
  CamPtr cam = capturing(id);
  EXPECT_EQ(nextFrame(*cam, id, 1), 2);
  const uint64_t sleeps = cam->frameSleeps();
  Waiter waiter = sleepingWaiter(*cam, 2, 30000);
  std::future<int>& result = waiter.result;
  cam->setFrameCounter(1);  // the next frame is numbered 2 again
  EXPECT_EQ(sim().produce(id), 1);
  // Woken by that frame, the waiter either returns or sleeps a second time.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (cam->frameSleeps() < sleeps + 2 &&
         result.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::yield();
  }
  EXPECT_EQ(cam->frameSleeps(), sleeps + 2);
  EXPECT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  EXPECT_EQ(mod(*cam), 2);
  EXPECT_EQ(sim().produce(id), 1);  // numbered 3
  waiter.thread.join();
  EXPECT_EQ(result.get(), 0);
  EXPECT_EQ(mod(*cam), 3);
}

TEST_F(CamTest, TheFrameCounterGoesRoundToOneNeverToZero) {
  int id = plug();
  CamPtr cam = capturing(id);
  cam->setFrameCounter(0xFFFFFFFEu);
  EXPECT_EQ(nextFrame(*cam, id, 1), -1);  // 4294967295 as Java sees it
  EXPECT_EQ(nextFrame(*cam, id, -1), 1);
  EXPECT_EQ(nextFrame(*cam, id, 1), 2);
  std::vector<uint8_t> rgb(kRgb);
  int got = 0;
  ASSERT_EQ(cam->getImage(0, rgb.data(), kRgb, &got), 0);
  EXPECT_EQ(got, 2);
}

// Two reads of one slot: the first to finish must not free it while the second still converts,
// or the capture thread writes the next frame into it under the second reader.
TEST_F(CamTest, ASlotStaysBeingReadUntilItsLastReaderEnds) {
  int id = plug();
  CamPtr cam = capturing(id);
  ASSERT_EQ(nextFrame(*cam, id, 1), 2);  // into slot 0, value 1
  HeldMemory held(kRgb);
  int heldMod = 0, heldResult = 1;
  std::thread slow([&] { heldResult = cam->getImage(0, held.data(), kRgb, &heldMod); });
  EXPECT_TRUE(held.awaitHeld(std::chrono::seconds(5)));
  std::vector<uint8_t> rgb(kRgb);
  int got = 0;
  EXPECT_EQ(cam->getImage(0, rgb.data(), kRgb, &got), 0);  // the same slot, read whole
  EXPECT_EQ(got, 2);
  const int before = given(sim().stats(id));
  EXPECT_EQ(nextFrame(*cam, id, 2), 3);  // into slot 1
  awaitGivenBack(id, before + 1);
  // The next frame's slot is slot 0, still being read: the frame waits in the driver, and the
  // thread keeps looking (its polls go on) instead of taking it.
  const int polls = sim().stats(id).polls;
  EXPECT_EQ(sim().produce(id), 1);
  EXPECT_TRUE(sim().awaitStats(id, [&](const CameraStats& s) {
    return given(s) > before + 1 || s.polls >= polls + 3;
  }, std::chrono::seconds(5)));
  EXPECT_EQ(given(sim().stats(id)), before + 1);
  held.release();
  slow.join();
  EXPECT_EQ(heldResult, 0);
  EXPECT_EQ(heldMod, 2);
  EXPECT_TRUE(uniform(std::vector<uint8_t>(held.data(), held.data() + kRgb), 1));
  // Slot 0 is free again: the waiting frame is taken.
  EXPECT_EQ(cam->waitForImage(3, 5000), 0);
  EXPECT_EQ(mod(*cam), 4);
}

// The enabling thread is held before its look while the capture thread starts and sits in the
// device waiting for a frame; a disable lands in between. The enable must end with the camera
// healthy instead of waiting out its time and failing it.
class HeldStartLooks {
 public:
  HeldStartLooks() {
    arrived_ = open_ = false;
    Cam::setStartLookHook(&hold);
  }
  ~HeldStartLooks() {
    open();
    Cam::setStartLookHook(nullptr);
  }
  static void awaitArrived() {
    std::unique_lock<std::mutex> lock(lock_);
    change_.wait(lock, [] { return arrived_; });
  }
  static void open() {
    {
      std::lock_guard<std::mutex> lock(lock_);
      open_ = true;
    }
    change_.notify_all();
  }

 private:
  static void hold() {
    std::unique_lock<std::mutex> lock(lock_);
    arrived_ = true;
    change_.notify_all();
    change_.wait(lock, [] { return open_; });
  }
  static inline std::mutex lock_;
  static inline std::condition_variable change_;
  static inline bool arrived_ = false;
  static inline bool open_ = false;
};

TEST_F(CamTest, ADisableBetweenTheThreadsStartAndEnablesLookLeavesTheCameraHealthy) {
  int id = plug();
  CamPtr cam = open(id);
  int enabled = 1;
  {
    HeldStartLooks looks;
    std::thread enabler([&] { enabled = cam->enableCapture(); });
    looks.awaitArrived();
    // The capture thread has set running: it is asleep in the device's poll.
    EXPECT_TRUE(sim().awaitStats(id, [](const CameraStats& s) { return s.pollsWaiting >= 1; },
                                 std::chrono::seconds(5)));
    EXPECT_EQ(cam->disableCapture(), 0);
    looks.open();
    enabler.join();
  }
  EXPECT_EQ(enabled, 0);
  EXPECT_EQ(cam->getHealthCode(), 0);
  ASSERT_EQ(cam->enableCapture(), 0);
  EXPECT_EQ(nextFrame(*cam, id, 1), 2);
}

TEST_F(CamTest, ConcurrentShutdownsCloseOnce) {
  int id = plug();
  CamPtr cam = capturing(id);
  std::thread a([&] { cam->shutdown(); });
  std::thread b([&] { cam->shutdown(); });
  a.join();
  b.join();
  // Drops the last reference, so the counts below also cover the destructor: it must not close a
  // second time.
  cam.reset();
  EXPECT_EQ(sim().stats(id).closes, 1);
  EXPECT_EQ(sim().stats(id).openFds, 0);
}

// A uniform sensor frame converts to equal bytes throughout. One byte that differs from the first
// therefore means that an image was mixed from two frames.
TEST_F(CamTest, StressUniformFramesAreNeverTorn) {
  int id = plug();
  CamPtr cam = capturing(id);
  sim().setRate(id, 4000);
  std::atomic<int> torn{0}, images{0}, backwards{0};
  auto reader = [&] {
    std::vector<uint8_t> rgb(kRgb);
    int last = 0;
    for (int i = 0; i < 150; ++i) {
      int got = 0;
      if (cam->waitForImage(last, 2000) != 0) continue;
      if (cam->getImage(0, rgb.data(), kRgb, &got) != 0) continue;
      ++images;
      // Compared as unsigned, so that a number which runs past the largest int does not look like
      // a step back.
      if (static_cast<unsigned>(got) < static_cast<unsigned>(last)) ++backwards;
      last = got;
      for (int k = 1; k < kRgb; ++k) {
        if (rgb[k] != rgb[0]) {
          ++torn;
          // Counts a torn image once, however many of its bytes differ.
          break;
        }
      }
    }
  };
  std::thread r1(reader), r2(reader), r3(reader);
  r1.join();
  r2.join();
  r3.join();
  sim().setRate(id, 0);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(backwards.load(), 0);
  // Three readers with 150 turns each. A failed wait or read skips the count, so 450 means that
  // not one of them failed.
  EXPECT_EQ(images.load(), 450);
  EXPECT_EQ(cam->disableCapture(), 0);
}

}  // namespace
}  // namespace drl::camsim
