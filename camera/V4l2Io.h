#ifndef DRL_CAMERA_V4L2IO_H
#define DRL_CAMERA_V4L2IO_H

// The one seam through which the Linux camera reaches a Video4Linux2 device: every system call
// on a camera node passes here. Results are 0 (or a non-negative count) or a negative errno.

#include <cstddef>
#include <cstdint>

namespace drl::v4l2 {

// Opens the node read-write and non-blocking (a dequeue never sleeps in the driver, where a
// device that vanishes could keep it forever); repeated while interrupted. A descriptor or -errno.
int openDevice(const char* path);

// Closes once: Linux frees the descriptor even when close reports EINTR, so a retry could close
// a descriptor that another thread has just been given.
int closeDevice(int fd);

// An ioctl, repeated for as long as it fails with EINTR.
int request(int fd, unsigned long code, void* arg);

// Maps a driver buffer readable and writable, shared with the driver.
int mapBuffer(int fd, size_t length, uint32_t offset, void** out);
void unmapBuffer(void* address, size_t length);

// Waits at most timeoutMs (-1: without limit) for a finished frame: 0 when one is ready,
// -ETIMEDOUT, -EINTR when a signal ended the wait, -EIO when the device reports an error
// condition (stream stopped, queue failed, device gone), another -errno when poll fails.
int waitReadable(int fd, int timeoutMs);

}  // namespace drl::v4l2

#endif
