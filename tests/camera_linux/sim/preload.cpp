// Entry of the preloadable camera simulation: builds the cameras that the environment describes
// and serves a control FIFO, for a process (a JVM) that the test cannot call into.
//   DRL_CAMSIM_DIR      directory of the camera nodes (made when missing; default: a fresh
//                       directory under /tmp); V4L2_DEV_PATH is set to it unless it is set already
//   DRL_CAMSIM_CAMERAS  "card[:framesPerSecond][+output][+metadata]" entries separated by ';',
//                       one device each (driver "sn9c102"): its capture node, then an output and
//                       a metadata node beside it when named, plugged in order as video0, ...
// Commands, one a line, on the FIFO "<dir>/control"; node is the N of "video<N>":
//   frames <node> <count> | rate <node> <fps> | unplug <node> (its whole device) | replug <node>
//   | gone <node> [again] (marked gone by its driver, the queue left running; "again": registered
//   again under its number once its last descriptor closes) | gradient <node>
//   | picture <node> <352 x 288 binary PPM>
// After each command the simulation writes its sequence number (1, 2, ...) as the whole
// content of "<dir>/ack". Every run starts from a clean simulation: the nodes and the "ack" an
// earlier run left are removed. As with the usbfs simulation, set the environment on the one
// process that is to hold the simulation, never on a wrapper around it.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/bolvi_linux/sim/ControlFifo.h"
#include "tests/camera_linux/sim/V4l2Sim.h"

namespace {

using drl::camsim::V4l2Sim;

// Reached from the load-time constructor, before the static objects of this file may exist.
std::map<int, int>& idByNode() {
  static std::map<int, int>* ids = new std::map<int, int>();
  return *ids;
}

int nodeOf(int id) {
  std::string path = V4l2Sim::instance().nodePath(id);
  return std::atoi(path.c_str() + path.rfind("video") + 5);
}

// Commands name nodes by number: every node of the device of id gets its number's entry.
void nameNodes(int id) {
  for (int node : V4l2Sim::instance().deviceNodes(id)) idByNode()[nodeOf(node)] = node;
}

// The Bayer frame (BGGR: blue at even row and column, red at odd row and column) that a
// 352 x 288 binary PPM gives; empty when the file is not one.
std::vector<uint8_t> mosaicOf(const std::string& path) {
  constexpr int kWidth = 352, kHeight = 288;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  in.get();
  if (!in || magic != "P6" || width != kWidth || height != kHeight || maxval != 255) return {};
  std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) return {};
  std::vector<uint8_t> bayer(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int channel = (y & 1) == 0 ? ((x & 1) == 0 ? 2 : 1) : ((x & 1) == 0 ? 1 : 0);
      const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
      bayer[i] = rgb[i * 3 + static_cast<size_t>(channel)];
    }
  }
  return bayer;
}

bool runCommand(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  int node = -1;
  in >> verb >> node;
  auto it = idByNode().find(node);
  if (it == idByNode().end()) return false;
  V4l2Sim& sim = V4l2Sim::instance();
  int id = it->second;
  // A node its driver registered again under the same number is the one the number names now.
  while (int next = sim.successor(id)) id = next;
  if (verb == "frames") {
    int count = 1;
    in >> count;
    sim.produce(id, count);
  } else if (verb == "rate") {
    int fps = 0;
    in >> fps;
    sim.setRate(id, fps);
  } else if (verb == "unplug") {
    sim.unplug(id);
  } else if (verb == "replug") {
    nameNodes(sim.replug(id));
  } else if (verb == "gone") {
    std::string again;
    in >> again;
    sim.markGone(id, again == "again");
  } else if (verb == "picture") {
    // What the lens sees: a binary PPM of the frame's size, sampled through the BGGR mosaic.
    std::string path;
    in >> path;
    std::vector<uint8_t> bayer = mosaicOf(path);
    if (bayer.empty()) return false;
    sim.setPattern(id, [bayer](uint8_t* p, size_t n, uint32_t) {
      std::memcpy(p, bayer.data(), std::min(n, bayer.size()));
    });
  } else if (verb == "gradient") {
    // A picture a person can recognise: brighter to the right, a horizontal band of red.
    sim.setPattern(id, [](uint8_t* p, size_t n, uint32_t seq) {
      const size_t w = 352;
      for (size_t i = 0; i < n; ++i) {
        size_t x = i % w, y = i / w;
        bool red = (y & 1) == 1 && (x & 1) == 1;
        bool band = y >= 120 && y < 168;
        p[i] = static_cast<uint8_t>(band ? (red ? 230 : 30) : (x * 200 / w + 20 + seq % 16));
      }
    });
  } else {
    return false;
  }
  return true;
}

__attribute__((constructor)) void startFromEnvironment() {
  const char* list = getenv("DRL_CAMSIM_CAMERAS");
  if (list == nullptr) return;
  const std::string dir = drl::simctl::simulationDirectory("DRL_CAMSIM_DIR", "/tmp/drl-camsim-");
  if (dir.empty()) return;
  V4l2Sim& sim = V4l2Sim::instance();
  sim.start(dir);  // removes the nodes an earlier run left
  unlink((dir + "/ack").c_str());  // an earlier run's count would acknowledge commands not yet run
  std::istringstream entries(list);
  std::string entry;
  while (std::getline(entries, entry, ';')) {
    if (entry.empty()) continue;
    std::istringstream parts(entry);
    std::string capture, sibling;
    std::getline(parts, capture, '+');
    drl::camsim::CameraConfig config;
    size_t colon = capture.find(':');
    config.card = capture.substr(0, colon);
    if (colon != std::string::npos) config.framesPerSecond = std::atoi(capture.c_str() + colon + 1);
    std::vector<drl::camsim::CameraConfig> nodes = {config};
    while (std::getline(parts, sibling, '+')) {
      if (sibling == "output") nodes.push_back(drl::camsim::outputNode(config));
      if (sibling == "metadata") nodes.push_back(drl::camsim::metadataNode(config));
    }
    nameNodes(sim.plugDevice(nodes).front());
  }
  setenv("V4L2_DEV_PATH", dir.c_str(), 0);
  drl::simctl::startControlFifo(dir, "camsim", runCommand);
}

}  // namespace
