/* libc interposer of the usbfs simulation: descriptors opened on simulated device files are
 * answered by the simulation (ioctl, poll, select, read's failures after an unplug), and
 * gettimeofday reads the simulation's clock while a test holds it; every other call passes
 * through. Camera nodes of the camera simulation (tests/camera_linux/sim), when it is
 * linked in, are answered by it the same way (open, close, ioctl, poll). Linked ahead of libc
 * into the C++ tests, or preloaded into a JVM. Under a sanitizer the calls that pass through go
 * to the sanitizer's own interceptor, so its bookkeeping stays whole. */

#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdarg.h>
#include <stddef.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/time.h>
#include <sys/types.h>
#include <unistd.h>

#include "tests/bolvi_linux/sim/sim_bridge.h"
#include "tests/camera_linux/sim/camsim_bridge.h"

/* The camera simulation is optional: without it these stay null and its paths never match. */
#pragma weak drl_camsim_active
#pragma weak drl_camsim_is_path
#pragma weak drl_camsim_open
#pragma weak drl_camsim_owns_fd
#pragma weak drl_camsim_ioctl
#pragma weak drl_camsim_poll
#pragma weak drl_camsim_on_close

static int camsimOn(void) { return drl_camsim_active != NULL && drl_camsim_active(); }
static int camsimFd(int fd) { return fd >= 0 && camsimOn() && drl_camsim_owns_fd(fd); }

/* The next definition after this interposer, whatever the load order. A sanitizer's interceptor
 * is taken when it lies in this same object (a test binary) or after it; one that was loaded
 * ahead of a preloaded interposer forwards to the next definition after itself, which is ours,
 * so calling it would recurse until the stack overflows. */
static int sameObject(const void* a, const void* b) {
  Dl_info ia, ib;
  if (dladdr(a, &ia) == 0 || dladdr(b, &ib) == 0) return 0;
  return ia.dli_fbase == ib.dli_fbase;
}

static void* resolve(const char* name, const char* interceptor) {
  void* f = dlsym(RTLD_NEXT, interceptor);
  if (f == NULL) {
    f = dlsym(RTLD_DEFAULT, interceptor);
    if (f != NULL && !sameObject(f, (const void*)&resolve)) f = NULL;
  }
  if (f == NULL) f = dlsym(RTLD_NEXT, name);
  return f;
}

/* Threads may race to the first lookup; each finds the same function, and the atomic access
 * keeps the race well defined. */
#define REAL(type, name)                                                        \
  static type real_##name(void) {                                               \
    static type fn;                                                             \
    type f = __atomic_load_n(&fn, __ATOMIC_ACQUIRE);                            \
    if (f == NULL) {                                                            \
      f = (type)resolve(#name, "__interceptor_" #name);                         \
      __atomic_store_n(&fn, f, __ATOMIC_RELEASE);                               \
    }                                                                           \
    return f;                                                                   \
  }

typedef int (*open_fn)(const char*, int, ...);
typedef int (*openat_fn)(int, const char*, int, ...);
typedef int (*close_fn)(int);
typedef ssize_t (*read_fn)(int, void*, size_t);
typedef int (*ioctl_fn)(int, unsigned long, ...);
typedef int (*poll_fn)(struct pollfd*, nfds_t, int);
typedef int (*select_fn)(int, fd_set*, fd_set*, fd_set*, struct timeval*);
typedef DIR* (*opendir_fn)(const char*);
typedef int (*gettimeofday_fn)(struct timeval*, void*);

REAL(open_fn, open)
REAL(open_fn, open64)
REAL(openat_fn, openat)
REAL(openat_fn, openat64)
REAL(close_fn, close)
REAL(read_fn, read)
REAL(ioctl_fn, ioctl)
REAL(poll_fn, poll)
REAL(select_fn, select)
REAL(opendir_fn, opendir)
REAL(gettimeofday_fn, gettimeofday)

static int fail(int negErrno) {
  errno = -negErrno;
  return -1;
}

static mode_t takeMode(int flags, va_list ap) {
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) return (mode_t)va_arg(ap, int);
  return 0;
}

static int simOpen(int dirfd, const char* path, int flags, mode_t mode, int useAt, int large) {
  if (path != NULL && path[0] == '/' && camsimOn() && drl_camsim_is_path(path)) {
    int r = drl_camsim_open(path, flags);
    return r < 0 ? fail(r) : r;
  }
  int sim = drl_usbsim_active() && path != NULL && path[0] == '/' && drl_usbsim_is_path(path);
  if (sim) {
    int r = drl_usbsim_before_open(path, flags);
    if (r < 0) return fail(r);
  }
  int fd;
  if (useAt) {
    fd = (large ? real_openat64() : real_openat())(dirfd, path, flags, mode);
  } else {
    fd = (large ? real_open64() : real_open())(path, flags, mode);
  }
  if (sim && fd >= 0) drl_usbsim_on_open(path, flags, fd);
  return fd;
}

int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = takeMode(flags, ap);
  va_end(ap);
  return simOpen(AT_FDCWD, path, flags, mode, 0, 0);
}

int open64(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = takeMode(flags, ap);
  va_end(ap);
  return simOpen(AT_FDCWD, path, flags, mode, 0, 1);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = takeMode(flags, ap);
  va_end(ap);
  return simOpen(dirfd, path, flags, mode, 1, 0);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = takeMode(flags, ap);
  va_end(ap);
  return simOpen(dirfd, path, flags, mode, 1, 1);
}

int __open_2(const char* path, int flags) { return simOpen(AT_FDCWD, path, flags, 0, 0, 0); }
int __open64_2(const char* path, int flags) { return simOpen(AT_FDCWD, path, flags, 0, 0, 1); }

DIR* opendir(const char* path) {
  if (drl_usbsim_active() && drl_usbsim_is_path(path)) {
    int r = drl_usbsim_before_opendir(path);
    if (r < 0) {
      errno = -r;
      return NULL;
    }
  }
  return real_opendir()(path);
}

int close(int fd) {
  if (camsimFd(fd)) drl_camsim_on_close(fd);
  if (!drl_usbsim_active() || !drl_usbsim_owns_fd(fd)) {
    int r = real_close()(fd);
    if (r < 0 && errno == EBADF && drl_usbsim_active()) drl_usbsim_after_close(fd, r, EBADF);
    return r;
  }
  /* Forgets the descriptor first: the number may be reused the moment the real close ends. */
  int injected = drl_usbsim_before_close(fd);
  int r = real_close()(fd);
  if (injected < 0 && r == 0) return fail(injected); /* Linux: closed, yet EINTR */
  return r;
}

ssize_t read(int fd, void* buf, size_t n) {
  if (drl_usbsim_active() && drl_usbsim_owns_fd(fd)) {
    int r = drl_usbsim_before_read(fd);
    if (r < 0) return fail(r);
  }
  return real_read()(fd, buf, n);
}

ssize_t __read_chk(int fd, void* buf, size_t n, size_t buflen) {
  (void)buflen;
  return read(fd, buf, n);
}

int ioctl(int fd, unsigned long request, ...) {
  va_list ap;
  va_start(ap, request);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  if (camsimFd(fd)) {
    int r = drl_camsim_ioctl(fd, request, arg);
    return r < 0 ? fail(r) : r;
  }
  if (drl_usbsim_active() && drl_usbsim_owns_fd(fd)) {
    int r = drl_usbsim_ioctl(fd, request, arg);
    return r < 0 ? fail(r) : r;
  }
  return real_ioctl()(fd, request, arg);
}

static int realPoll(struct pollfd* fds, nfds_t n, int timeoutMs) {
  return real_poll()(fds, n, timeoutMs);
}

static int anySimFd(const struct pollfd* fds, nfds_t n) {
  for (nfds_t i = 0; i < n; ++i) {
    if (fds[i].fd >= 0 && drl_usbsim_owns_fd(fds[i].fd)) return 1;
  }
  return 0;
}

int poll(struct pollfd* fds, nfds_t n, int timeoutMs) {
  for (nfds_t i = 0; i < n; ++i) {
    if (camsimFd(fds[i].fd)) {
      int r = drl_camsim_poll(fds, n, timeoutMs);
      return r < 0 ? fail(r) : r;
    }
  }
  if (drl_usbsim_active() && anySimFd(fds, n)) {
    int r = drl_usbsim_poll(fds, n, timeoutMs, realPoll);
    return r < 0 ? fail(r) : r;
  }
  return real_poll()(fds, n, timeoutMs);
}

int __poll_chk(struct pollfd* fds, nfds_t n, int timeoutMs, size_t fdslen) {
  (void)fdslen;
  return poll(fds, n, timeoutMs);
}

int select(int nfds, fd_set* rd, fd_set* wr, fd_set* ex, struct timeval* tv) {
  int sim = 0;
  if (drl_usbsim_active()) {
    for (int fd = 0; fd < nfds && fd < FD_SETSIZE && !sim; ++fd) {
      int used = (rd && FD_ISSET(fd, rd)) || (wr && FD_ISSET(fd, wr)) || (ex && FD_ISSET(fd, ex));
      if (used && drl_usbsim_owns_fd(fd)) sim = 1;
    }
  }
  if (!sim) return real_select()(nfds, rd, wr, ex, tv);
  struct pollfd fds[FD_SETSIZE];
  nfds_t n = 0;
  for (int fd = 0; fd < nfds && fd < FD_SETSIZE; ++fd) {
    short ev = 0;
    if (rd && FD_ISSET(fd, rd)) ev |= POLLIN;
    if (wr && FD_ISSET(fd, wr)) ev |= POLLOUT;
    if (ex && FD_ISSET(fd, ex)) ev |= POLLPRI;
    if (ev == 0) continue;
    fds[n].fd = fd;
    fds[n].events = ev;
    fds[n].revents = 0;
    ++n;
  }
  int ms = tv == NULL ? -1 : (int)(tv->tv_sec * 1000 + (tv->tv_usec + 999) / 1000);
  int r = drl_usbsim_poll(fds, n, ms, realPoll);
  if (r < 0) return fail(r);
  if (rd) FD_ZERO(rd);
  if (wr) FD_ZERO(wr);
  if (ex) FD_ZERO(ex);
  int count = 0;
  for (nfds_t i = 0; i < n; ++i) {
    short re = fds[i].revents;
    /* A hung-up usbfs descriptor reads as readable and writable to select. */
    if (rd && (fds[i].events & POLLIN) && (re & (POLLIN | POLLHUP | POLLERR))) {
      FD_SET(fds[i].fd, rd);
      ++count;
    }
    if (wr && (fds[i].events & POLLOUT) && (re & (POLLOUT | POLLHUP | POLLERR))) {
      FD_SET(fds[i].fd, wr);
      ++count;
    }
    if (ex && (fds[i].events & POLLPRI) && (re & POLLPRI)) {
      FD_SET(fds[i].fd, ex);
      ++count;
    }
  }
  return count;
}

int gettimeofday(struct timeval* restrict tv, void* restrict tz) {
  int r = real_gettimeofday()(tv, tz);
  if (r == 0) drl_usbsim_pinned_time(tv);
  return r;
}
