/*
 * Turns the textual device list into configurations and carries out control commands against the
 * running simulation. Commands name a device by its serial while the simulation knows it by id, so
 * registerDevice has to record the pair before a command can reach the device. The map between
 * them has its own lock, which is taken before the simulation's.
 */
#include "tests/bolvi_linux/sim/SimConfig.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "tests/bolvi_linux/sim/UsbfsSim.h"

namespace drl::usbsim {

namespace {

std::mutex gIdsLock;
std::map<std::string, int> gIds;  // serial -> current device id

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last part is pushed even when empty, so the result has at least one element and f[0] below
  // exists.
  parts.push_back(cur);
  return parts;
}

}  // namespace

bool parseDeviceList(const std::string& text, std::vector<DeviceConfig>* out) {
  out->clear();
  if (text.empty()) return true;
  for (const std::string& entry : split(text, ';')) {
    if (entry.empty()) continue;
    std::vector<std::string> f = split(entry, ':');
    if (f.size() > 3 || f[0].empty() || f[0].size() > 32) return false;
    DeviceConfig c;
    c.serial = f[0];
    // Widens each byte to one UTF-16 unit without decoding UTF-8.
    if (f.size() > 1) c.ownerName.assign(f[1].begin(), f[1].end());
    if (f.size() > 2) {
      try {
        // Trailing text is ignored, so "20x" gives 20; no digits or an overflow throws and rejects
        // the list.
        c.periodicMs = std::stoi(f[2]);
      } catch (...) {
        return false;
      }
    }
    out->push_back(c);
  }
  return true;
}

void registerDevice(const std::string& serial, int id) {
  std::lock_guard<std::mutex> lock(gIdsLock);
  gIds[serial] = id;
}

bool runCommand(const std::string& line) {
  UsbfsSim& sim = UsbfsSim::instance();
  std::istringstream in(line);
  std::string cmd;
  std::string serial;
  in >> cmd;
  if (cmd == "touch") {
    sim.touchDevices();
    return true;
  }
  std::lock_guard<std::mutex> lock(gIdsLock);
  if (cmd == "dump") {
    // Asked before withFirmware, which holds the simulation's lock that root() takes.
    const std::string root = sim.root();
    for (auto& [s, id] : gIds) {
      sim.withFirmware(id, [&, s = s](SimFirmware& fw) {
        std::ofstream(root + "/out-" + s + ".bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(fw.outStream.data()),
                   static_cast<std::streamsize>(fw.outStream.size()));
        std::ofstream txt(root + "/fw-" + s + ".txt");
        for (auto& b : fw.firmwareBlocks) txt << b.index << ' ' << b.data.size() << '\n';
        txt << "shutdown " << fw.shutdownRequests << '\n';
      });
    }
    return true;
  }
  in >> serial;
  auto it = gIds.find(serial);
  if (it == gIds.end()) return false;
  if (cmd == "unplug") {
    sim.unplug(it->second);
  } else if (cmd == "replug") {
    // A replug yields a new id; without storing it, later commands would go to the unplugged
    // device.
    it->second = sim.replug(it->second);
  } else if (cmd == "send") {
    std::string text;
    std::getline(in, text);
    // Drops just the separator after the serial; further spaces belong to the text.
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    sim.queueIn(it->second, text);
  } else {
    return false;
  }
  return true;
}

}  // namespace drl::usbsim
