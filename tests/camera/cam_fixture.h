#pragma once
// A registry over a temporary device directory whose nodes are plain files, with scripted test
// cameras (sim/SimCamModel.h).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/CamMgr.h"

class CamFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates or removes the node dir/name; returns its path.
  std::string addNode(const std::string& name);
  void removeNode(const std::string& name);
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Handles of the listed cameras in list order.
  std::vector<int> handles();
  // The model's events of one kind ("shutdown", ...) as node names, in order.
  std::vector<std::string> eventsOf(const std::string& kind);

  std::string dir_;
  CamMgr mgr_;
};
