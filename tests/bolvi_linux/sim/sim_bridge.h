#ifndef DRL_TESTS_BOLVI_LINUX_SIM_SIM_BRIDGE_H
#define DRL_TESTS_BOLVI_LINUX_SIM_SIM_BRIDGE_H

/* The C face of the usbfs simulation for the libc interposer. Results are >= 0 or -errno. */

#include <poll.h>
#include <sys/time.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*drl_usbsim_real_poll)(struct pollfd*, nfds_t, int);

/* 1 when the simulation runs and the calling thread is not inside it. */
int drl_usbsim_active(void);
int drl_usbsim_is_path(const char* path);
int drl_usbsim_before_open(const char* path, int flags);
void drl_usbsim_on_open(const char* path, int flags, int fd);
int drl_usbsim_owns_fd(int fd);
int drl_usbsim_ioctl(int fd, unsigned long request, void* arg);
int drl_usbsim_before_read(int fd);
int drl_usbsim_poll(struct pollfd* fds, nfds_t n, int timeoutMs, drl_usbsim_real_poll realPoll);
int drl_usbsim_before_close(int fd);
/* An injected failure of opendir on the tree's root (-errno) or 0. */
int drl_usbsim_before_opendir(const char* path);
void drl_usbsim_after_close(int fd, int result, int error);
/* 1 with the pinned time in *tv while a test holds the process's clock (see UsbfsSim), else 0. */
int drl_usbsim_pinned_time(struct timeval* tv);

#ifdef __cplusplus
}
#endif

#endif
