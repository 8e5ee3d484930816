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

#include "tests/bolvi_linux/sim/SimConfig.h"
#include "tests/bolvi_linux/sim/UsbfsSim.h"

namespace drl::usbsim {
void registerDevice(const std::string& serial, int id);
}

namespace {

void serveControl(std::string root) {
  std::string fifo = root + "/control";
  long seq = 0;
  for (;;) {
    std::ifstream in(fifo);  // blocks until a writer opens the FIFO
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty()) continue;
      if (!drl::usbsim::runCommand(line)) fprintf(stderr, "usbsim: bad command '%s'\n", line.c_str());
      std::ofstream(root + "/ack", std::ios::trunc) << ++seq;
    }
  }
}

__attribute__((constructor)) void startFromEnvironment() {
  const char* list = getenv("DRL_USBSIM_DEVICES");
  if (list == nullptr) return;
  std::vector<drl::usbsim::DeviceConfig> devices;
  if (!drl::usbsim::parseDeviceList(list, &devices)) {
    fprintf(stderr, "usbsim: bad DRL_USBSIM_DEVICES '%s'\n", list);
    return;
  }
  std::string root;
  if (const char* r = getenv("DRL_USBSIM_ROOT")) {
    root = r;
    mkdir(root.c_str(), 0755);
  } else {
    char tmpl[] = "/tmp/drl-usbsim-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return;
    root = tmpl;
  }
  drl::usbsim::UsbfsSim& sim = drl::usbsim::UsbfsSim::instance();
  sim.start(root);
  for (const auto& c : devices) drl::usbsim::registerDevice(c.serial, sim.attach(c));
  setenv("USBFS_PATH", root.c_str(), 0);
  mkfifo((root + "/control").c_str(), 0600);
  std::thread(serveControl, root).detach();
}

}  // namespace
