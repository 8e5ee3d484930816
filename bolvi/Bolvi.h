#ifndef DRL_BOLVI_BOLVI_H
#define DRL_BOLVI_BOLVI_H

#include <atomic>
#include <cstdint>

#include "bolvi/XmlMsgQueue.h"
#include "support/cpCriticalSection.h"
#include "support/jhandle.h"

class BolviEnumList;
class XmlMsgBoxer;
class XmlMsgWriter;
class object_access;

// Size of the controller's status block, read with deviceGetBolviStatus.
constexpr unsigned long BOLVI_STATUS_SIZE = 4;

// One attached controller: identity, life state, its two message queues and its reader and
// writer threads. Every device operation is virtual and implemented by the platform driver;
// the five static platform functions are defined once per driver, so the driver is chosen when
// the library is linked.
//
// Driver contract: codes are 0 on success and a non-zero platform code on failure; count,
// length and written out-parameters are meaningful on success only, except the counts of
// deviceRead and deviceWrite, which also on failure hold the bytes that arrived or went out
// before the transfer failed (0 when none); time-outs are milliseconds;
// every operation may run on any thread, concurrently with the others. deviceIsRemoved is called
// with the controller lock (and sometimes the registry lock) held and must not call back into
// the controller link.
class Bolvi {
 public:
  explicit Bolvi(int handle);
  virtual ~Bolvi();
  Bolvi(const Bolvi&) = delete;
  Bolvi& operator=(const Bolvi&) = delete;

  // ---- driver operations, in this order ----
  // Stores the driver handle and fills the serial number; 0 = usable.
  virtual int init(char* path, int driverHandle) = 0;
  virtual unsigned getDeviceDefaultReadSize() = 0;
  // 0 with *count bytes read (0 bytes means nothing arrived); non-zero on failure, including a
  // device that has gone.
  virtual int deviceRead(unsigned char* buf, unsigned long size, unsigned long* count,
                         unsigned long timeoutMs) = 0;
  virtual int deviceWrite(unsigned char* buf, unsigned long length, unsigned long* count,
                          unsigned long timeoutMs) = 0;
  // Makes a pending deviceRead or deviceWrite of this device return.
  virtual int deviceAbortIO() = 0;
  virtual int deviceGetBolviStatus(unsigned char* buf, unsigned long size, unsigned long* length,
                                   unsigned long timeoutMs) = 0;
  virtual int deviceRestartFirmware() = 0;
  virtual int deviceShutdownFirmware() = 0;
  virtual int deviceSetShutdownBehavior(int mode) = 0;
  // Stops the writer and then the reader (waiting), sets shutdown behaviour 0, shuts the
  // firmware down and transfers the image.
  virtual int deviceUpdateFirmware(unsigned char* image, unsigned long length,
                                   unsigned long* written, unsigned long timeoutMs) = 0;
  virtual int deviceGetDriverVersion(unsigned char* buf, unsigned long size,
                                     unsigned long* length) = 0;
  virtual int deviceGetOwnerName(unsigned short* buf, unsigned long size, unsigned long* length,
                                 unsigned long timeoutMs) = 0;
  virtual int deviceIsRemoved() = 0;
  virtual int deviceResetBolvi() = 0;

  // ---- platform functions, defined by the driver ----
  static int platGetLibraryVer32();
  static int platInitLibrary();
  static int platShutdownLibrary();
  static Bolvi* createBolvi(int handle);
  static int platEnumBolvis(BolviEnumList* list);

  // ---- reference count (the registry holds the first reference) ----
  int ref();
  int unref();  // never deletes
  int getRefCount();

  // ---- threads and queues ----
  int startMsgBoxer();
  int startMsgWriter();
  void stopMsgBoxer(int wait);
  void stopMsgWriter(int wait);
  int openQueues();
  void closeQueues(int wait);
  void closeQueues();
  void shutdown();

  // ---- life state ----
  void invalidate(const char* source, int errCode);
  int isValid();
  int isGhost();
  // Written once, in the locked section that clears the valid flag; read them after isValid
  // reported 0.
  const char* getInvalidSource() const { return invalidSource_; }
  int getInvalidCode() const { return invalidCode_; }

  int isFirmwareHealthy();
  int isFirmwareRunning();
  int isFirmwarePulsing();
  int getShutdownBehavior();

  // ---- messages ----
  int getMsgAvail();
  int waitForMsgAvail(int ms);
  int readMsgBytes(object_access* access, jhandle array);
  int writeMsg(char* text, int length);
  int writeUpdateMsg(char* buf, int length);
  jhandle getBoxerHealth(object_access* access);
  jhandle getWriterHealth(object_access* access);

  int getHandle() const { return handle_; }
  const char* getSerialNum() const { return serialNum_; }

  // Aborts that stopping one thread sends to the device. An abort reaches every pending transfer
  // of the device, so the other thread tells a failure that an abort caused from a failure of
  // the device, and carries on instead of invalidating. Aborts in progress are counted apart
  // from the aborts ended, so that overlapping aborts cannot hide each other.
  uint32_t getAbortGeneration() const { return abortGeneration_.load(); }
  // Whether an abort may have cut a transfer begun when the generation was `generation`: one
  // is running (counted perhaps before the transfer began, it may have cut it since), or one
  // has ended since.
  bool abortedSince(uint32_t generation) const {
    return abortsRunning_.load() != 0 || abortGeneration_.load() != generation;
  }
  // Aborts the device's pending transfers (deviceAbortIO), counted as above.
  void abortIO();
  // Writes length bytes with deviceWrite and timeoutMs per transfer. A transfer that an abort
  // cut is followed by one for the bytes that had not gone out yet, so that none is lost or sent
  // twice; once *stop is set (when given), a cut ends the write. 0 when every byte went out,
  // else the code of the failed transfer.
  int writeWhole(unsigned char* buf, unsigned long length, unsigned long timeoutMs,
                 const std::atomic<int>* stop);

  XmlMsgQueue& getReadQueue() { return readQueue_; }
  XmlMsgQueue& getWriteQueue() { return writeQueue_; }
  cpCriticalSection& getLock() { return lock_; }

  // The recorded thread objects (controller lock held by the caller, or for tests).
  XmlMsgBoxer* getReader() const { return reader_; }
  XmlMsgWriter* getWriter() const { return writer_; }

 protected:
  // At most 32 characters and a zero byte; filled by the driver's init.
  static constexpr int kSerialNumSize = 33;
  char serialNum_[kSerialNumSize] = {};

 private:
  int readStatus(unsigned char* status);

  int handle_;
  std::atomic<uint32_t> abortsRunning_{0};
  std::atomic<uint32_t> abortGeneration_{0};
  int refCount_ = 1;
  int valid_ = 1;
  const char* invalidSource_ = nullptr;
  int invalidCode_ = 0;
  int ghost_ = 0;
  cpCriticalSection lock_;
  XmlMsgBoxer* reader_ = nullptr;
  XmlMsgWriter* writer_ = nullptr;
  XmlMsgQueue readQueue_;
  XmlMsgQueue writeQueue_;
};

// Resolves and caches the NativeQueueHealth class and its constructor; throws
// NativeBolviException into Java when either cannot be found.
void ensureNativeQueueRefs(object_access* access);

#endif
