// Transfers through usbfs: URBs with an optional time-out, one reaper per device, vendor
// requests, firmware download and string descriptors.

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bolvi/linux_driver/usbfs_internal.h"
#include "support/drl_helpers.h"
#include "support/timevalSubtract.h"

namespace {

constexpr int kSetupSize = 8;
constexpr uint8_t kVendorIn = 0xC0;
constexpr uint8_t kVendorOut = 0x40;
constexpr uint32_t kStatusSize = 4;  // the controller's status block

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using RequestBuffer = std::unique_ptr<unsigned char[], FreeDeleter>;

// A zero-filled control request buffer: the setup packet and wLength data bytes.
RequestBuffer makeRequest(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                          uint16_t length) {
  RequestBuffer buf(static_cast<unsigned char*>(std::calloc(1, kSetupSize + length)));
  if (!buf) return buf;
  buf[0] = requestType;
  buf[1] = request;
  buf[2] = static_cast<unsigned char>(value & 0xFF);
  buf[3] = static_cast<unsigned char>(value >> 8);
  buf[4] = static_cast<unsigned char>(index & 0xFF);
  buf[5] = static_cast<unsigned char>(index >> 8);
  buf[6] = static_cast<unsigned char>(length & 0xFF);
  buf[7] = static_cast<unsigned char>(length >> 8);
  return buf;
}

void setRequestIndex(unsigned char* buf, uint16_t index) {
  buf[4] = static_cast<unsigned char>(index & 0xFF);
  buf[5] = static_cast<unsigned char>(index >> 8);
}

void setRequestLength(unsigned char* buf, uint16_t length) {
  buf[6] = static_cast<unsigned char>(length & 0xFF);
  buf[7] = static_cast<unsigned char>(length >> 8);
}

void appendPending(BdvDevice* dev, BdvPendingUrb* p) {
  p->next = nullptr;
  p->prevLink = dev->pendingTail;
  *dev->pendingTail = p;
  dev->pendingTail = &p->next;
}

void unlinkPending(BdvDevice* dev, BdvPendingUrb* p) {
  if (p->prevLink == nullptr) return;
  *p->prevLink = p->next;
  if (p->next != nullptr) {
    p->next->prevLink = p->prevLink;
  } else {
    dev->pendingTail = p->prevLink;
  }
  p->next = nullptr;
  p->prevLink = nullptr;
}

int clampMs(uint32_t ms) { return ms > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(ms); }

// The reaper's wait for a completion of the device: 0 when something is to be reaped, else the
// code that ends the wait. While the own URB is already discarded (draining) only its return
// counts: the removed flag and the deadline no longer end the wait.
int waitForCompletion(BdvDevice* dev, bool hasDeadline, const struct timeval& deadline,
                      bool draining) {
  for (;;) {
    if (!draining && dev->removed.load()) return -ECONNABORTED;
    int ms = -1;
    if (hasDeadline && !draining) {
      ms = timevalMsUntil(deadline);
      if (ms < 0) return -ETIMEDOUT;
    }
    struct pollfd pfd;
    pfd.fd = dev->fd;
    pfd.events = POLLOUT;
    pfd.revents = 0;
    int r = poll(&pfd, 1, ms);
    if (r > 0) {
      if (draining && (pfd.revents & POLLOUT) == 0) {
        // Disconnected with nothing completed yet: the kernel still owns the URB and will hand
        // it back shortly; do not spin on the hang-up.
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
      }
      return 0;
    }
    if (r == 0) return -ETIMEDOUT;
    if (errno == EINTR) continue;
    return -errno;
  }
}

// One reaping pass (urbLock held): takes back every completed URB of the device. 0 when the
// pass ended with EAGAIN, else the negative errno that ended it.
int reapCompleted(BdvDevice* dev) {
  for (;;) {
    struct usbdevfs_urb* urb = nullptr;
    if (ioctl(dev->fd, USBDEVFS_REAPURBNDELAY, &urb) < 0) {
      int e = errno;
      if (e == EINTR) continue;
      return e == EAGAIN ? 0 : -e;
    }
    if (urb == nullptr) continue;
    auto* p = static_cast<BdvPendingUrb*>(urb->usercontext);
    if (p == nullptr) continue;  // its transfer has already returned
    unlinkPending(dev, p);
    if (p->discardStatus != 0) urb->status = p->discardStatus;
    p->done = 1;
  }
}

}  // namespace

void closeFd(int fd) {
  if (fd >= 0) close(fd);
}

int discardUrb(BdvDevice* dev, BdvPendingUrb* pending, int status) {
  int r;
  do {
    r = ioctl(dev->fd, USBDEVFS_DISCARDURB, pending->urb);
  } while (r < 0 && errno == EINTR);
  const int result = r < 0 ? -errno : 0;
  // EINVAL means the URB had completed before the discard: it reaps with its own status and
  // data, and a write that went out whole or a request that was answered must not be reported
  // as failed. Any other failure (ENODEV once the device is unplugged) leaves the URB to come
  // back with whatever the host controller gives it, so the transfer must still report why it
  // was given up: the removal's abort, the removed flag or its own time-out.
  if (result != -EINVAL) pending->discardStatus = status;
  return result;
}

int doUrbTransfer(BdvDevice* dev, struct usbdevfs_urb* urb, uint32_t timeoutMs) {
  urb->status = 0;
  urb->actual_length = 0;
  urb->error_count = 0;
  urb->signr = 0;
  BdvPendingUrb pending;
  pending.next = nullptr;
  pending.prevLink = nullptr;
  pending.urb = urb;
  pending.done = 0;
  pending.discardStatus = 0;
  urb->usercontext = &pending;
  bool hasDeadline = timeoutMs != 0;
  struct timeval deadline = {0, 0};
  if (hasDeadline) calcExpirationMsTv(clampMs(timeoutMs), &deadline);

  pthread_mutex_lock(&dev->urbLock);
  int r;
  do {
    r = ioctl(dev->fd, USBDEVFS_SUBMITURB, urb);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    int e = errno;
    urb->usercontext = nullptr;
    pthread_mutex_unlock(&dev->urbLock);
    return -e;
  }
  appendPending(dev, &pending);

  // Once the own URB has been discarded because of a failure, the transfer only waits for it to
  // come back: returning earlier would leave the kernel writing into this frame at its reap.
  bool draining = false;
  for (;;) {
    if (pending.done) {
      urb->usercontext = nullptr;
      pthread_mutex_unlock(&dev->urbLock);
      return urb->status < 0 ? urb->status : urb->actual_length;
    }
    if (dev->reaping) {
      if (hasDeadline) {
        struct timespec ts;
        ts.tv_sec = deadline.tv_sec;
        ts.tv_nsec = deadline.tv_usec * 1000L;
        int w = pthread_cond_timedwait(&dev->urbCond, &dev->urbLock, &ts);
        if (w == ETIMEDOUT && !pending.done) {
          discardUrb(dev, &pending, -ETIMEDOUT);
          hasDeadline = false;
          draining = true;
        }
      } else {
        pthread_cond_wait(&dev->urbCond, &dev->urbLock);
      }
      continue;
    }
    dev->reaping = 1;
    pthread_mutex_unlock(&dev->urbLock);
    int waited = waitForCompletion(dev, hasDeadline, deadline, draining);
    pthread_mutex_lock(&dev->urbLock);
    if (waited < 0 && !pending.done && !draining) {
      discardUrb(dev, &pending, waited);
      draining = true;
    }
    int reaped = reapCompleted(dev);
    dev->reaping = 0;
    pthread_cond_broadcast(&dev->urbCond);
    if (reaped < 0) {
      if (pending.done) {
        urb->usercontext = nullptr;
        pthread_mutex_unlock(&dev->urbLock);
        return reaped;
      }
      // The reap failed while the kernel may still hold the own URB: give it back with this
      // error and wait for it.
      if (!draining) {
        discardUrb(dev, &pending, reaped);
        draining = true;
      } else if (pending.discardStatus == 0) {
        // Not a discard but this reaper's own failed pass, which it reports just as when its
        // URB came back in that pass (above); a status that a discard stored says why the
        // transfer was given up and stays. It is still 0 here only after a discard that found
        // the URB completed (EINVAL).
        pending.discardStatus = reaped;
      }
    }
  }
}

int abortIO(BdvDevice* dev) {
  int result = 0;
  pthread_mutex_lock(&dev->urbLock);
  for (BdvPendingUrb* p = dev->pendingHead; p != nullptr; p = p->next) {
    int r = discardUrb(dev, p, -EIO);
    if (r < 0 && result == 0) result = r;
  }
  pthread_mutex_unlock(&dev->urbLock);
  return result;
}

int controlTransfer(BdvDevice* dev, unsigned char* request, uint32_t timeoutMs) {
  struct usbdevfs_urb urb;
  std::memset(&urb, 0, sizeof urb);
  urb.type = USBDEVFS_URB_TYPE_CONTROL;
  urb.endpoint = 0;
  urb.buffer = request;
  urb.buffer_length = kSetupSize + (request[6] | (request[7] << 8));
  return doUrbTransfer(dev, &urb, timeoutMs);
}

namespace {

// *moved (when not NULL) receives the bytes the URB carried, also when it failed: a bulk URB
// discarded or cut off mid-way may already have moved part of its buffer.
int bulkTransfer(BdvDevice* dev, unsigned char endpoint, void* buf, uint32_t size,
                 uint32_t timeoutMs, uint32_t* moved) {
  if (moved != nullptr) *moved = 0;
  if (buf == nullptr) return -EINVAL;
  struct usbdevfs_urb urb;
  std::memset(&urb, 0, sizeof urb);
  urb.type = USBDEVFS_URB_TYPE_BULK;
  urb.endpoint = endpoint;
  urb.buffer = buf;
  urb.buffer_length = size > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
  int r = doUrbTransfer(dev, &urb, timeoutMs);
  if (moved != nullptr && urb.actual_length > 0) {
    *moved = static_cast<uint32_t>(urb.actual_length) > size ? size
                                                              : static_cast<uint32_t>(urb.actual_length);
  }
  return r;
}

}  // namespace

int bulkRead(BdvDevice* dev, void* buf, uint32_t size, uint32_t timeoutMs, uint32_t* received) {
  return bulkTransfer(dev, BOLVI_EP_BULK_IN, buf, size, timeoutMs, received);
}

int bulkWrite(BdvDevice* dev, const void* buf, uint32_t size, uint32_t timeoutMs, uint32_t* sent) {
  // usbfs only reads an OUT buffer; the URB's buffer field is not const.
  return bulkTransfer(dev, BOLVI_EP_BULK_OUT, const_cast<void*>(buf), size, timeoutMs, sent);
}

int readBolviStatus(BdvDevice* dev, void* buf, uint32_t size) {
  if (buf == nullptr || size < kStatusSize) return -EINVAL;
  RequestBuffer req = makeRequest(kVendorIn, BOLVI_REQ_STATUS, 0, 0, kStatusSize);
  if (!req) return -ENOMEM;
  int r = controlTransfer(dev, req.get(), BOLVI_CONTROL_TIMEOUT_MS);
  if (r < 0) return r;
  if (r != static_cast<int>(kStatusSize)) return -EBADMSG;
  std::memcpy(buf, req.get() + kSetupSize, kStatusSize);
  return static_cast<int>(kStatusSize);
}

int restartFirmware(BdvDevice* dev, uint32_t* reply) {
  RequestBuffer req = makeRequest(kVendorIn, BOLVI_REQ_RESTART_FIRMWARE, 0, 0, 1);
  if (!req) return -ENOMEM;
  int r = controlTransfer(dev, req.get(), BOLVI_CONTROL_TIMEOUT_MS);
  if (r < 0) return r;
  if (r != 1) return -EBADMSG;
  if (reply == nullptr) return 0;
  *reply = req[kSetupSize];
  return 1;
}

int shutdownFirmware(BdvDevice* dev) {
  RequestBuffer req = makeRequest(kVendorOut, BOLVI_REQ_SHUTDOWN_FIRMWARE, 0, 0, 0);
  if (!req) return -ENOMEM;
  return controlTransfer(dev, req.get(), BOLVI_CONTROL_TIMEOUT_MS);
}

int setShutdownBehavior(BdvDevice* dev, int mode) {
  RequestBuffer req =
      makeRequest(kVendorOut, BOLVI_REQ_SET_SHUTDOWN_BEHAVIOR, mode != 0 ? 1 : 0, 0, 0);
  if (!req) return -ENOMEM;
  return controlTransfer(dev, req.get(), BOLVI_CONTROL_TIMEOUT_MS);
}

int updateFirmware(BdvDevice* dev, const void* image, uint32_t size, uint32_t blockSize,
                   uint32_t firstIndex, uint16_t lastMark) {
  if (blockSize == 0 || blockSize > 0xFFFF) return -EINVAL;
  uint32_t blocks = size / blockSize;
  uint32_t rest = size % blockSize;
  RequestBuffer req = makeRequest(kVendorOut, BOLVI_REQ_FIRMWARE_BLOCK, 0, 0,
                                  static_cast<uint16_t>(blockSize));
  if (!req) return -ENOMEM;
  const unsigned char* src = static_cast<const unsigned char*>(image);
  int sent = 0;
  int failure = 0;
  for (uint32_t i = 0; i < blocks; ++i) {
    uint16_t index = (i == blocks - 1 && rest == 0) ? lastMark
                                                    : static_cast<uint16_t>(firstIndex + i);
    setRequestIndex(req.get(), index);
    std::memcpy(req.get() + kSetupSize, src, blockSize);
    int r = controlTransfer(dev, req.get(), BOLVI_CONTROL_TIMEOUT_MS);
    if (r < 0) {
      failure = r;
      break;
    }
    sent += r;
    src += r;
    if (static_cast<uint32_t>(r) != blockSize) {
      failure = -EIO;
      break;
    }
  }
  if (failure == 0 && rest != 0) {
    setRequestIndex(req.get(), lastMark);
    setRequestLength(req.get(), static_cast<uint16_t>(rest));
    std::memcpy(req.get() + kSetupSize, src, rest);
    int r = controlTransfer(dev, req.get(), BOLVI_CONTROL_TIMEOUT_MS);
    if (r < 0) {
      failure = r;
    } else {
      sent += r;
      if (static_cast<uint32_t>(r) != rest) failure = -EIO;
    }
  }
  return failure != 0 ? failure : sent;
}

int readStringDescriptorUnicode(int fd, int index, uint16_t* dst, uint32_t maxUnits) {
  if (dst == nullptr) return -EINVAL;
  if (maxUnits == 0) return 0;
  if (maxUnits == 1) {
    dst[0] = 0;
    return 1;
  }
  unsigned char reply[256];
  std::memset(reply, 0, sizeof reply);
  struct usbdevfs_ctrltransfer ctrl;
  std::memset(&ctrl, 0, sizeof ctrl);
  ctrl.bRequestType = 0x80;
  ctrl.bRequest = 6;  // GET_DESCRIPTOR
  ctrl.wValue = static_cast<uint16_t>(0x0300 | (index & 0xFF));
  ctrl.wIndex = BOLVI_LANGID;
  ctrl.wLength = 255;
  ctrl.timeout = BOLVI_CONTROL_TIMEOUT_MS;
  ctrl.data = reply;
  int r = ioctl(fd, USBDEVFS_CONTROL, &ctrl);
  if (r < 0) return -errno;
  if (r < 4) return -ENOMSG;
  uint32_t units = static_cast<uint32_t>(r - 2) / 2;
  if (units > maxUnits - 1) units = maxUnits - 1;
  for (uint32_t i = 0; i < units; ++i) {
    dst[i] = static_cast<uint16_t>(reply[2 + 2 * i] | (reply[3 + 2 * i] << 8));
  }
  dst[units] = 0;
  return static_cast<int>(units + 1);
}

int readStringDescriptorAscii(int fd, int index, char* dst, uint32_t maxChars) {
  if (dst == nullptr) return -EINVAL;
  if (maxChars == 0) return 0;
  if (maxChars == 1) {
    dst[0] = 0;
    return 1;
  }
  std::unique_ptr<uint16_t[], FreeDeleter> units(
      static_cast<uint16_t*>(std::calloc(maxChars, sizeof(uint16_t))));
  if (!units) return -ENOMEM;
  int r = readStringDescriptorUnicode(fd, index, units.get(), maxChars);
  if (r < 0) return r;
  int written = 0;
  for (int i = 0; i < r; ++i) {
    char c = static_cast<char>(units[i] & 0x7F);
    if (c == 0x7F) c = '@';
    dst[written++] = c;
    if (c == 0) break;
  }
  return written;
}
