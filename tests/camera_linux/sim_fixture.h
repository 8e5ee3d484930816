#ifndef DRL_TESTS_CAMERA_LINUX_SIM_FIXTURE_H
#define DRL_TESTS_CAMERA_LINUX_SIM_FIXTURE_H

// A fresh directory of simulated camera nodes per test.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/camera_linux/sim/V4l2Sim.h"

namespace drl::camsim {

class CamSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/drl-camsim-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    sim().start(dir_);
  }
  void TearDown() override {
    sim().stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  static V4l2Sim& sim() { return V4l2Sim::instance(); }
  // An SN9C10x camera unless told otherwise; returns its id.
  int plug(const CameraConfig& config = CameraConfig()) { return sim().plug(config); }

  std::string dir_;
};

}  // namespace drl::camsim

#endif
