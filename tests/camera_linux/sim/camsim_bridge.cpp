/*
 * Forwards plain C calls to the single V4l2Sim instance, turning its bool answers into 1 or 0 and
 * passing descriptors, counts and negative errno values through unchanged, so that C code can use
 * the simulation without seeing a C++ type.
 */
#include "tests/camera_linux/sim/camsim_bridge.h"

#include "tests/camera_linux/sim/V4l2Sim.h"

using drl::camsim::V4l2Sim;

extern "C" {

int drl_camsim_active(void) { return V4l2Sim::instance().running() ? 1 : 0; }

int drl_camsim_is_path(const char* path) { return V4l2Sim::instance().isSimPath(path) ? 1 : 0; }

int drl_camsim_open(const char* path, int flags) { return V4l2Sim::instance().open(path, flags); }

int drl_camsim_owns_fd(int fd) { return V4l2Sim::instance().ownsFd(fd) ? 1 : 0; }

int drl_camsim_ioctl(int fd, unsigned long request, void* arg) {
  return V4l2Sim::instance().ioctl(fd, request, arg);
}

int drl_camsim_poll(struct pollfd* fds, nfds_t n, int timeoutMs) {
  return V4l2Sim::instance().poll(fds, n, timeoutMs);
}

void drl_camsim_on_close(int fd) { V4l2Sim::instance().onClose(fd); }

}  // extern "C"
