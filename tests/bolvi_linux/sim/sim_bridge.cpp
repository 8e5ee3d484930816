#include "tests/bolvi_linux/sim/sim_bridge.h"

#include "tests/bolvi_linux/sim/UsbfsSim.h"

using drl::usbsim::UsbfsSim;

extern "C" {

int drl_usbsim_active(void) {
  // Asked first, so a thread that is already inside the simulation gets 0 whether or not it is
  // running.
  if (UsbfsSim::inSim()) return 0;
  return UsbfsSim::instance().running() ? 1 : 0;
}

int drl_usbsim_is_path(const char* path) { return UsbfsSim::instance().isSimPath(path) ? 1 : 0; }

int drl_usbsim_before_open(const char* path, int flags) {
  return UsbfsSim::instance().beforeOpen(path, flags);
}

void drl_usbsim_on_open(const char* path, int flags, int fd) {
  UsbfsSim::instance().onOpen(path, flags, fd);
}

int drl_usbsim_owns_fd(int fd) { return UsbfsSim::instance().ownsFd(fd) ? 1 : 0; }

int drl_usbsim_ioctl(int fd, unsigned long request, void* arg) {
  return UsbfsSim::instance().ioctl(fd, request, arg);
}

int drl_usbsim_before_read(int fd) { return UsbfsSim::instance().beforeRead(fd); }

int drl_usbsim_poll(struct pollfd* fds, nfds_t n, int timeoutMs, drl_usbsim_real_poll realPoll) {
  return UsbfsSim::instance().poll(fds, n, timeoutMs, realPoll);
}

int drl_usbsim_before_close(int fd) { return UsbfsSim::instance().beforeClose(fd); }

int drl_usbsim_before_opendir(const char* path) { return UsbfsSim::instance().beforeOpendir(path); }

void drl_usbsim_after_close(int fd, int result, int error) {
  UsbfsSim::instance().afterClose(fd, result, error);
}

int drl_usbsim_pinned_time(struct timeval* tv) { return UsbfsSim::pinnedTime(tv) ? 1 : 0; }

}  // extern "C"
