#ifndef DRL_BOLVI_LINUX_DRIVER_BOLVI_LINUX_H
#define DRL_BOLVI_LINUX_DRIVER_BOLVI_LINUX_H

#include <cstdint>

#include "bolvi/Bolvi.h"

// A controller reached through the usbfs driver. Every operation is one bdv* call with the
// driver handle; driver results (a count or a negative errno) become the controller contract's
// form (0 with the count in the out-parameter, or the negative errno). No state beyond the
// handle and no lock of its own: the driver serialises what needs it.
class Bolvi_linux : public Bolvi {
 public:
  explicit Bolvi_linux(int handle) : Bolvi(handle) {}
  ~Bolvi_linux() override = default;

  int init(char* path, int driverHandle) override;
  unsigned getDeviceDefaultReadSize() override;
  int deviceRead(unsigned char* buf, unsigned long size, unsigned long* count,
                 unsigned long timeoutMs) override;
  int deviceWrite(unsigned char* buf, unsigned long length, unsigned long* count,
                  unsigned long timeoutMs) override;
  int deviceAbortIO() override;
  int deviceGetBolviStatus(unsigned char* buf, unsigned long size, unsigned long* length,
                           unsigned long timeoutMs) override;
  int deviceRestartFirmware() override;
  int deviceShutdownFirmware() override;
  int deviceSetShutdownBehavior(int mode) override;
  int deviceUpdateFirmware(unsigned char* image, unsigned long length, unsigned long* written,
                           unsigned long timeoutMs) override;
  int deviceGetDriverVersion(unsigned char* buf, unsigned long size,
                             unsigned long* length) override;
  int deviceGetOwnerName(unsigned short* buf, unsigned long size, unsigned long* length,
                         unsigned long timeoutMs) override;
  int deviceIsRemoved() override;
  int deviceResetBolvi() override;

  uint32_t getDriverHandle() const { return driverHandle_; }

 private:
  int deviceStoreSerialNum();

  uint32_t driverHandle_ = 0;
};

#endif
