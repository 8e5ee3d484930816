// Entry of the preloadable interposer: builds the simulation that the environment describes
// (see SimConfig.h) and serves its control FIFO.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/bolvi_linux/sim/ControlFifo.h"
#include "tests/bolvi_linux/sim/SimConfig.h"
#include "tests/bolvi_linux/sim/UsbfsSim.h"

namespace drl::usbsim {
// The definition is linked in from elsewhere; it takes a serial number and the id that attach gave
// the device.
void registerDevice(const std::string& serial, int id);
}

namespace {

// Runs when the library is loaded, before main, so the tree is in place when the program first
// looks for devices. Without the variable it returns at once and starts nothing.
__attribute__((constructor)) void startFromEnvironment() {
  const char* list = getenv("DRL_USBSIM_DEVICES");
  if (list == nullptr) return;
  std::vector<drl::usbsim::DeviceConfig> devices;
  if (!drl::usbsim::parseDeviceList(list, &devices)) {
    fprintf(stderr, "usbsim: bad DRL_USBSIM_DEVICES '%s'\n", list);
    return;
  }
  const std::string root = drl::simctl::simulationDirectory("DRL_USBSIM_ROOT", "/tmp/drl-usbsim-");
  if (root.empty()) return;
  drl::usbsim::UsbfsSim& sim = drl::usbsim::UsbfsSim::instance();
  sim.start(root);
  for (const auto& c : devices) drl::usbsim::registerDevice(c.serial, sim.attach(c));
  // The last argument 0 keeps a USBFS_PATH that the environment already has; only an unset one is
  // pointed at the simulated tree.
  setenv("USBFS_PATH", root.c_str(), 0);
  drl::simctl::startControlFifo(root, "usbsim", drl::usbsim::runCommand);
}

}  // namespace
