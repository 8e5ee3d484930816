/*
 * Gives each test a registry over its own temporary directory, and reads back the registry's list
 * and the camera model's events. The directory variable, the model's reset and the handle counter
 * are all set before startup().
 */
#include "tests/camera/cam_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/camera/sim/SimCamModel.h"

void CamFixture::SetUp() {
  char tmpl[] = "/tmp/drl_camdev_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir_ = tmpl;
  ASSERT_EQ(setenv("V4L2_DEV_PATH", dir_.c_str(), 1), 0);
  camsim::reset();
  CamMgr::setHandleCounter(1);
  mgr_.startup();
}

void CamFixture::TearDown() {
  // Emptied before the count, so a camera still alive is one whose reference was not released.
  mgr_.clearList();
  EXPECT_EQ(camsim::liveCams(), 0);
  unsetenv("V4L2_DEV_PATH");
  std::filesystem::remove_all(dir_);
}

std::string CamFixture::addNode(const std::string& name) {
  std::ofstream(path(name)).put('\n');
  return path(name);
}

void CamFixture::removeNode(const std::string& name) { std::remove(path(name).c_str()); }

std::vector<int> CamFixture::handles() {
  std::vector<int> out;
  Cam* cam = nullptr;
  for (int i = 0; mgr_.enumCam(i, &cam) == 0; ++i) {
    out.push_back(cam->getHandle());
    // Each successful enumCam must be paired with a release, or TearDown finds the camera alive.
    CamMgr::releaseCam(cam);
  }
  return out;
}

std::vector<std::string> CamFixture::eventsOf(const std::string& kind) {
  std::vector<std::string> out;
  const std::string start = kind + " " + dir_ + "/";
  for (const std::string& e : camsim::events()) {
    if (e.compare(0, start.size(), start) == 0) out.push_back(e.substr(start.size()));
  }
  return out;
}
