// The macOS stub body of Cam: every operation reports -ENOSYS, the health is -ENODEV, the
// camera is always a ghost and carries no identity.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "camera/Cam.h"
#include "camera/CamMgr.h"

TEST(CamStubTest, OperationsReportNoSystem) {
  CamMgr::SYS_CAM entry{};
  std::strcpy(entry.path, "/dev/video0");
  Cam* cam = new Cam(5, &entry);
  cam->startup();
  int value = 77;
  char buffer[4] = {1, 2, 3, 4};
  EXPECT_EQ(cam->getHealthCode(), -ENODEV);
  EXPECT_TRUE(cam->isGhost());
  EXPECT_EQ(cam->getHandle(), 0);
  EXPECT_EQ(cam->getDevPath(), nullptr);
  EXPECT_EQ(cam->getDescrip(), nullptr);
  const int results[] = {
      cam->getProperty(CAMPROPTYPE_GAIN, &value), cam->setProperty(CAMPROPTYPE_GAIN, 1),
      cam->showPropPanel(),     cam->enableCapture(),
      cam->disableCapture(),    cam->setBandwidth(3),
      cam->getBandwidth(&value), cam->waitForImage(0, 10),
      cam->getImageMod(&value), cam->getImage(0, buffer, 4, &value),
      cam->getImageWidth(&value), cam->getImageHeight(&value),
      cam->getImageSize(&value)};
  for (int rc : results) EXPECT_EQ(rc, -ENOSYS);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(buffer[0], 1);
  std::vector<CamProperty*> properties;
  cam->getProperties(properties);
  EXPECT_TRUE(properties.empty());
  cam->shutdown();
  // The registry's pairing of references frees the camera (LeakSanitizer checks).
  cam->ref();
  cam->unref();
  cam->unref();
}

// With the stub body a refresh attaches whatever the enumeration lists and the next one drops it
// again as a ghost, freeing it.
TEST(CamStubTest, RegistryDropsStubCamerasAsGhosts) {
  char tmpl[] = "/tmp/drl_stubdev_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string node = std::string(tmpl) + "/video0";
  FILE* f = std::fopen(node.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  setenv("V4L2_DEV_PATH", tmpl, 1);
  CamMgr mgr;
  mgr.startup();
  ASSERT_EQ(mgr.refreshList(), 0);
  Cam* cam = nullptr;
  ASSERT_EQ(mgr.enumCam(0, &cam), 0);
  EXPECT_EQ(cam->getHandle(), 0);
  CamMgr::releaseCam(cam);
  std::remove(node.c_str());
  ASSERT_EQ(mgr.refreshList(), 0);
  EXPECT_EQ(mgr.enumCam(0, &cam), -ENODEV);
  unsetenv("V4L2_DEV_PATH");
  std::remove(tmpl);
}
