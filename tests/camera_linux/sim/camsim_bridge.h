#ifndef DRL_TESTS_CAMERA_LINUX_SIM_CAMSIM_BRIDGE_H
#define DRL_TESTS_CAMERA_LINUX_SIM_CAMSIM_BRIDGE_H

/* The C face of the camera simulation for the libc interposer of tests/bolvi_linux/sim, which
 * refers to these weakly: a binary without the camera simulation links and runs unchanged.
 * Results are >= 0 or -errno. */

#include <poll.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1 while the simulation serves cameras. */
int drl_camsim_active(void);
int drl_camsim_is_path(const char* path);
/* A descriptor (a memory file) or -errno. */
int drl_camsim_open(const char* path, int flags);
int drl_camsim_owns_fd(int fd);
int drl_camsim_ioctl(int fd, unsigned long request, void* arg);
/* Camera descriptors only (-EINVAL when mixed with others). */
int drl_camsim_poll(struct pollfd* fds, nfds_t n, int timeoutMs);
/* Before the real close of a descriptor the simulation owns. */
void drl_camsim_on_close(int fd);

#ifdef __cplusplus
}
#endif

#endif
