#ifndef DRL_TESTS_BOLVI_LINUX_SIM_SIMCONFIG_H
#define DRL_TESTS_BOLVI_LINUX_SIM_SIMCONFIG_H

// Devices of a simulation described in text, for a run where the interposer is preloaded into a
// process (a JVM) that the test cannot call into:
//   DRL_USBSIM_DEVICES  "serial[:owner[:periodicMs]]" entries separated by ';'
//   DRL_USBSIM_ROOT     directory for the tree (default: a fresh directory under /tmp);
//                       USBFS_PATH is set to it unless it is set already
// The running simulation then reads commands, one a line, from the FIFO "<root>/control":
//   unplug <serial> | replug <serial> | send <serial> <text> | touch | dump
// After each command it writes its sequence number (1, 2, ...) as the whole content of
// "<root>/ack". "dump" writes "<root>/out-<serial>.bin" (every byte the device received on its
// bulk OUT endpoint) and "<root>/fw-<serial>.txt" (one "<wIndex> <length>" line per firmware
// block, then "shutdown <count>").
// Every process started with the interposer preloaded and DRL_USBSIM_DEVICES set builds a
// simulation of its own on the same root and reads the same FIFO: set both on the one process
// that is to hold the simulation (e.g. `cmake -E env ... java`), never on a wrapper around it.

#include <string>
#include <vector>

#include "tests/bolvi_linux/sim/SimFirmware.h"

namespace drl::usbsim {

// Parses the device list; false on a malformed entry.
bool parseDeviceList(const std::string& text, std::vector<DeviceConfig>* out);

// Runs one control command against the running simulation; false when it is not understood.
bool runCommand(const std::string& line);

}  // namespace drl::usbsim

#endif
