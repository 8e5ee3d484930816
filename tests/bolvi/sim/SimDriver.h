#ifndef DRL_TESTS_BOLVI_SIM_SIMDRIVER_H
#define DRL_TESTS_BOLVI_SIM_SIMDRIVER_H

// A scripted driver behind the controller link's driver contract, for tests and benchmarks only.
// It defines Bolvi's five platform functions, so linking it picks it as the driver; the registry
// starts it while the program is constructed. Tests attach and detach devices, queue incoming
// chunks and read errors, capture writes, inject failures and read the call log.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bolvi/Bolvi.h"

namespace bolvi_sim {

// Codes the simulated device reports (Linux style negative errno values).
constexpr int kErrNoDevice = -19;   // -ENODEV: the device has gone
constexpr int kErrAborted = -2;     // -ENOENT: the transfer was cancelled by deviceAbortIO
constexpr int kErrTimedOut = -110;  // -ETIMEDOUT

// What a read does while no step is queued.
enum class Silence {
  Heartbeat,  // after heartbeatMs returns the heartbeat message (the default)
  ZeroBytes,  // after zeroBytesMs returns 0 bytes (nothing arrived)
  Block,      // waits for a step, deviceAbortIO or detach, without limit
  TimeOut,    // waits for the caller's time-out (or timeOutMs when set) and fails with it
};

// One simulated controller. Shared between the driver, its controller objects and the test, so
// it outlives the objects that the registry deletes.
class SimDevice {
 public:
  SimDevice(std::string serial, int driverHandle);

  const std::string& serial() const { return serial_; }
  int driverHandle() const { return driverHandle_; }

  // ---- presence ----
  void attach();
  void detach();  // pending and later transfers fail with kErrNoDevice; deviceIsRemoved = 1
  bool attached();

  // ---- incoming road ----
  void pushChunk(const std::string& bytes);   // one read returns these bytes (split by size)
  void pushChunks(const std::vector<std::string>& chunks);
  void pushReadError(int code);               // one read fails with code
  void pushZeroRead();                        // one read returns 0 bytes at once
  void setSilence(Silence mode);
  void setHeartbeat(const std::string& text, int periodMs);
  void setZeroBytesMs(int ms);
  void setTimeOutMs(int ms);                  // -1: the caller's time-out
  // The next n reads that start get stuck: they ignore queued steps, aborts and detach until
  // releaseStuck hands them a step.
  void setStuckReads(int n);
  void releaseStuck(const std::string& bytes, int code);  // code != 0: they fail with it
  void setReadSize(unsigned size);
  // Called on the reading thread at the start of every read, before anything else.
  void setOnRead(std::function<void()> hook);
  // Called on the aborting thread at the start of every abort, before any transfer is cut.
  void setOnAbort(std::function<void()> hook);
  // Called on the aborting thread after the transfers were cut, before the abort returns (to
  // make an abort slow: the cut transfers come back while it still runs).
  void setAfterAbort(std::function<void()> hook);
  int readsWaiting();
  long readCalls();
  bool waitForReadsWaiting(int n, int ms);
  size_t pendingSteps();

  // ---- outgoing road ----
  std::vector<std::string> writes();
  void clearWrites();
  void failNextWrites(int code, int n);
  void setWriteGate(bool closed);  // closed: writes wait until it opens, an abort or detach
  bool waitForWrites(size_t n, int ms);
  int writesWaiting();
  // Called on the writing thread right after a write is captured (e.g. to time the hand-off).
  void setOnWrite(std::function<void(const std::string&)> hook);

  // ---- other operations ----
  void setInitResult(int code);
  void setStatus(const std::vector<unsigned char>& bytes, int code);
  void setOwnerName(const std::u16string& name);
  void setResults(int restart, int reset, int shutdownBehavior, int update);
  // deviceGetOwnerName: a non-zero code fails with it after filling the whole buffer with
  // non-zero units; unterminated fills every unit and reports success without a terminator.
  void setOwnerNameMode(int code, bool unterminated);
  // deviceResetBolvi throws instead of answering: 0 no, 1 std::bad_alloc, 2 DrlFatalException.
  void setResetThrows(int kind);
  int lastShutdownMode();
  std::string updateImage();
  long abortCalls();
  long isRemovedCalls();
  long shutdownCalls();

 private:
  friend class SimBolvi;
  struct Step {
    int code = 0;        // non-zero: the read fails
    bool zero = false;   // returns 0 bytes
    std::string bytes;
  };

  int read(unsigned char* buf, unsigned long size, unsigned long* count, unsigned long timeoutMs);
  int write(const unsigned char* buf, unsigned long length, unsigned long timeoutMs);
  int takeStep(Step& step, unsigned char* buf, unsigned long size, unsigned long* count);
  void abortIO();

  const std::string serial_;
  const int driverHandle_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool attached_ = true;
  std::deque<Step> steps_;
  Silence silence_ = Silence::Heartbeat;
  std::string heartbeat_ = "<msg>hb</msg>";
  int heartbeatMs_ = 10;
  int zeroBytesMs_ = 2;
  int timeOutMs_ = -1;
  int stuckToCome_ = 0;
  unsigned long stuckGen_ = 0;
  Step stuckStep_;
  unsigned long abortGen_ = 0;
  unsigned readSize_ = 1024;
  int readsWaiting_ = 0;
  long readCalls_ = 0;
  std::function<void()> onRead_;
  std::function<void()> onAbort_;
  std::function<void()> afterAbort_;

  std::vector<std::string> writes_;
  int failWritesLeft_ = 0;
  int failWriteCode_ = 0;
  bool writeGateClosed_ = false;
  int writesWaiting_ = 0;
  std::function<void(const std::string&)> onWrite_;

  int initResult_ = 0;
  std::vector<unsigned char> status_{0x83, 0, 0, 0};
  int statusResult_ = 0;
  std::u16string ownerName_ = u"Sim Owner";
  int ownerNameResult_ = 0;
  bool ownerNameUnterminated_ = false;
  int resetThrows_ = 0;
  int restartResult_ = 0;
  int resetResult_ = 0;
  int shutdownBehaviorResult_ = 0;
  int updateResult_ = 0;
  int lastShutdownMode_ = -1;
  std::string updateImage_;
  long abortCalls_ = 0;
  long isRemovedCalls_ = 0;
  long shutdownCalls_ = 0;
};

// The controller class of the simulated driver.
class SimBolvi : public Bolvi {
 public:
  explicit SimBolvi(int handle);
  ~SimBolvi() override;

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

  const std::shared_ptr<SimDevice>& device() const { return device_; }
  // A controller bound to a device without going through the registry (tests of one object).
  static std::unique_ptr<SimBolvi> makeBound(int handle, const std::shared_ptr<SimDevice>& dev);

 private:
  std::shared_ptr<SimDevice> device_;
};

// The driver: its device list, failure switches and call log.
class SimDriver {
 public:
  static SimDriver& instance();

  // A new attached device with a fresh driver handle.
  std::shared_ptr<SimDevice> addDevice(const std::string& serial);
  std::shared_ptr<SimDevice> findDevice(int driverHandle);
  void removeDevice(const std::shared_ptr<SimDevice>& device);  // leaves the list at once
  void removeAllDevices();

  void setCreateFails(bool fails);
  // Runs inside platEnumBolvis, after the list was filled, without any driver lock held.
  void setOnEnumerate(std::function<void()> hook);

  void log(const std::string& entry);
  std::vector<std::string> callLog();
  void clearLog();
  // The first entry ever logged (clearLog does not forget it).
  std::string firstCall();
  int count(const std::string& entry);

  int initLibraryCalls();
  int shutdownLibraryCalls();
  int liveObjects();

 private:
  friend class SimBolvi;
  friend int ::Bolvi::platInitLibrary();
  friend int ::Bolvi::platShutdownLibrary();
  friend Bolvi* ::Bolvi::createBolvi(int);
  friend int ::Bolvi::platEnumBolvis(BolviEnumList*);

  std::mutex mutex_;
  std::vector<std::shared_ptr<SimDevice>> devices_;
  int nextHandle_ = 1;
  bool createFails_ = false;
  std::function<void()> onEnumerate_;
  int initCalls_ = 0;
  int shutdownCalls_ = 0;
  int liveObjects_ = 0;

  std::mutex logMutex_;
  std::vector<std::string> log_;
  std::string firstCall_;
};

}  // namespace bolvi_sim

#endif
