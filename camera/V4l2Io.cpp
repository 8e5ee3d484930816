/*
 * Wraps the system calls on a camera node so that a failure comes back as a negated errno, taken
 * directly after the call that set it; unmapBuffer alone drops its result.
 */
#include "camera/V4l2Io.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace drl::v4l2 {

int openDevice(const char* path) {
  for (;;) {
    int fd = ::open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != EINTR) return -errno;
  }
}

int closeDevice(int fd) { return ::close(fd) == 0 ? 0 : -errno; }

int request(int fd, unsigned long code, void* arg) {
  for (;;) {
    int r = ::ioctl(fd, code, arg);
    if (r >= 0) return r;
    if (errno != EINTR) return -errno;
  }
}

int mapBuffer(int fd, size_t length, uint32_t offset, void** out) {
  void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(offset));
  // mmap signals failure with MAP_FAILED, not null; *out then stays untouched.
  if (p == MAP_FAILED) return -errno;
  *out = p;
  return 0;
}

void unmapBuffer(void* address, size_t length) { ::munmap(address, length); }

int waitReadable(int fd, int timeoutMs) {
  struct pollfd p = {fd, POLLIN, 0};
  int r = ::poll(&p, 1, timeoutMs);
  if (r < 0) return -errno;
  if (r == 0) return -ETIMEDOUT;
  // Tested before POLLIN: a device that reports POLLIN and POLLERR together gives -EIO, not 0.
  if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return -EIO;
  return (p.revents & POLLIN) != 0 ? 0 : -EIO;
}

}  // namespace drl::v4l2
