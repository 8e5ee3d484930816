#ifndef DRL_TESTS_BOLVI_LINUX_SIM_CONTROLFIFO_H
#define DRL_TESTS_BOLVI_LINUX_SIM_CONTROLFIFO_H

// What the preloaded simulations share: their directory (named by the environment, else a fresh
// one under /tmp) and the control FIFO "<dir>/control" served by a thread of their own. After each
// command the simulation writes its sequence number (1, 2, ...) as the whole content of
// "<dir>/ack".

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace drl::simctl {

// The directory named by envName (made when missing), else a new "<tmpPrefix>XXXXXX"; empty when
// none could be made.
inline std::string simulationDirectory(const char* envName, const char* tmpPrefix) {
  if (const char* d = std::getenv(envName)) {
    mkdir(d, 0755);
    return d;
  }
  std::string tmpl = std::string(tmpPrefix) + "XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) return std::string();
  return tmpl;
}

// Makes the FIFO and serves it for the life of the process: each line goes to run, which says
// whether it knew the command; tag names the simulation in the line about one it did not.
inline void startControlFifo(const std::string& dir, const char* tag,
                             std::function<bool(const std::string&)> run) {
  mkfifo((dir + "/control").c_str(), 0600);
  std::thread([dir, tag, run = std::move(run)] {
    long seq = 0;
    for (;;) {
      std::ifstream in(dir + "/control");  // blocks until a writer opens the FIFO
      std::string line;
      while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (!run(line)) std::fprintf(stderr, "%s: bad command '%s'\n", tag, line.c_str());
        std::ofstream(dir + "/ack", std::ios::trunc) << ++seq;
      }
    }
  }).detach();
}

}  // namespace drl::simctl

#endif
