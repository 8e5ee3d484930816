#ifndef DRL_BOLVI_OSX_DRIVER_BOLVI_OSX_H
#define DRL_BOLVI_OSX_DRIVER_BOLVI_OSX_H

#include "bolvi/Bolvi.h"

// A controller reached through the IOKit driver. Every operation is one bdv* call with the
// driver handle; results are the driver's IOKit codes. No state beyond the handle, which init
// writes once before the object is shared, and no lock of its own.
class Bolvi_osX : public Bolvi {
 public:
  explicit Bolvi_osX(int handle) : Bolvi(handle) {}
  ~Bolvi_osX() override = default;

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

  int getDriverHandle() const { return driverHandle_; }

 private:
  int deviceStoreSerialNum();

  int driverHandle_ = 0;
};

#endif
