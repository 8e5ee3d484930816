// The camera registry over the Linux camera and the simulated devices, as the kernel presents
// them: nodes that are not capture nodes, several nodes that go at once, and a node that its
// driver marks gone and registers again under the same number.

#include <errno.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "camera/Cam.h"
#include "camera/CamMgr.h"
#include "tests/camera_linux/sim_fixture.h"

namespace drl::camsim {
namespace {

class CamRegistryTest : public CamSimTest {
 protected:
  void SetUp() override {
    CamSimTest::SetUp();
    setenv("V4L2_DEV_PATH", dir_.c_str(), 1);
    mgr_.startup();
  }
  void TearDown() override {
    mgr_.clearList();
    unsetenv("V4L2_DEV_PATH");
    CamSimTest::TearDown();
  }
  struct Listed {
    int handle;
    std::string path;
    int health;
    bool operator==(const Listed& o) const {
      return handle == o.handle && path == o.path && health == o.health;
    }
  };
  std::vector<Listed> listed() {
    std::vector<Listed> out;
    Cam* cam = nullptr;
    for (int i = 0; mgr_.enumCam(i, &cam) == 0; ++i) {
      CamHold hold(cam);
      out.push_back(Listed{cam->getHandle(), cam->getDevPath(), cam->getHealthCode()});
    }
    return out;
  }
  std::vector<Listed> refreshed() {
    EXPECT_EQ(mgr_.refreshList(), 0);
    return listed();
  }
  CamHold grab(int handle) {
    Cam* cam = nullptr;
    return mgr_.grabCam(handle, &cam) == 0 ? CamHold(cam) : CamHold();
  }

  CamMgr mgr_;
};

TEST_F(CamRegistryTest, NodesThatAreNoCaptureNodesKeepTheirHandles) {
  const std::vector<int> ids = sim().plugDevice({CameraConfig(), outputNode(), metadataNode()});
  const std::vector<Listed> first = refreshed();
  ASSERT_EQ(first.size(), 3u);
  const int health[] = {0, -ENOTSUP, -ENOTSUP};
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].path, sim().nodePath(ids[i]));
    EXPECT_EQ(first[i].health, health[i]) << i;
  }
  for (int round = 0; round < 3; ++round) EXPECT_EQ(refreshed(), first) << round;
  for (int id : ids) EXPECT_EQ(sim().stats(id).opens, 1);  // opened once, never again

  // The device goes: all three nodes at once.
  sim().unplug(ids[1]);
  EXPECT_TRUE(refreshed().empty());
  for (int id : ids) EXPECT_EQ(sim().stats(id).openFds, 0);
}

TEST_F(CamRegistryTest, SeveralDevicesRemovedAtOnceEndEveryCapture) {
  const int a = sim().plug(CameraConfig()), b = sim().plug(CameraConfig()), kept = sim().plug(CameraConfig());
  const std::vector<Listed> before = refreshed();
  ASSERT_EQ(before.size(), 3u);
  {
    CamHold camA = grab(before[0].handle), camB = grab(before[1].handle);
    ASSERT_TRUE(camA && camB);
    ASSERT_EQ(camA->enableCapture(), 0);
    ASSERT_EQ(camB->enableCapture(), 0);
    sim().unplug({a, b});
    // Each capture thread ends at its frame wait, and its waiters learn of it.
    EXPECT_EQ(camA->waitForImage(1, 5000), -EPIPE);
    EXPECT_EQ(camB->waitForImage(1, 5000), -EPIPE);
    EXPECT_EQ(camA->getHealthCode(), -ENODEV);
    EXPECT_EQ(camB->getHealthCode(), -ENODEV);
  }
  const std::vector<Listed> after = refreshed();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0], before[2]);
  EXPECT_EQ(sim().stats(a).openFds, 0);
  EXPECT_EQ(sim().stats(b).openFds, 0);
  EXPECT_EQ(sim().stats(kept).openFds, 1);
}

// A driver that marks its node gone but leaves the queue running: capture ends with the camera
// disconnected; once the ghost is detached (its descriptor closed) the driver registers the node
// again under the same number, and the same refresh attaches it as a new camera.
TEST_F(CamRegistryTest, ANodeMarkedGoneComesBackAsANewCameraUnderTheSamePath) {
  const int id = sim().plug(CameraConfig());
  const std::vector<Listed> before = refreshed();
  ASSERT_EQ(before.size(), 1u);
  {
    CamHold cam = grab(before[0].handle);
    ASSERT_TRUE(cam);
    ASSERT_EQ(cam->enableCapture(), 0);
    sim().markGone(id, true);
    EXPECT_EQ(cam->waitForImage(1, 5000), -EPIPE);
    EXPECT_EQ(cam->getHealthCode(), -ENODEV);
    EXPECT_TRUE(cam->isGhost());
  }
  EXPECT_EQ(sim().successor(id), 0);  // the camera still holds the node open
  const std::vector<Listed> after = refreshed();
  const int again = sim().successor(id);
  ASSERT_NE(again, 0);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0].handle, before[0].handle);
  EXPECT_EQ(after[0].path, before[0].path);
  EXPECT_EQ(after[0].health, 0);
  CamHold cam = grab(after[0].handle);
  ASSERT_TRUE(cam);
  ASSERT_EQ(cam->enableCapture(), 0);
  EXPECT_EQ(sim().produce(again), 1);
  EXPECT_EQ(cam->waitForImage(1, 5000), 0);
  EXPECT_EQ(cam->disableCapture(), 0);
}

}  // namespace
}  // namespace drl::camsim
