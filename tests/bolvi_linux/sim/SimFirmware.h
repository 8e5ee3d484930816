#ifndef DRL_TESTS_BOLVI_LINUX_SIM_SIMFIRMWARE_H
#define DRL_TESTS_BOLVI_LINUX_SIM_SIMFIRMWARE_H

// The simulated controller itself: descriptors, string descriptors, the vendor requests and the
// bulk message stream. It knows nothing of usbfs or of file descriptors; the usbfs layer
// (UsbfsSim) asks it what the device answers and serialises every call.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace drl::usbsim {

struct SetupPacket {
  uint8_t requestType = 0;
  uint8_t request = 0;
  uint16_t value = 0;
  uint16_t index = 0;
  uint16_t length = 0;
};

struct DeviceConfig {
  uint16_t vendor = 0xFFFF;
  uint16_t product = 0xC2DC;
  uint8_t iManufacturer = 1;
  uint8_t iProduct = 2;
  uint8_t iSerial = 3;
  std::string manufacturer = "Dralo";
  std::string productName = "Bolvi";
  std::string serial = "SIM00001";
  std::u16string ownerName = u"Sim Owner";
  uint8_t status[4] = {0x83, 0x00, 0x00, 0x00};
  uint8_t restartReply = 0;
  // A message the firmware sends by itself every periodicMs milliseconds (0: none).
  int periodicMs = 100;
  std::string periodicText = "<msg>periodic</msg>";
  // wMaxPacketSize of both bulk endpoints: 64 at full speed, 512 at high speed.
  int maxPacket = 64;
  // When not empty, the device file holds these bytes instead of the descriptors.
  std::vector<uint8_t> rawDeviceFile;
  // Replies that replace a string descriptor, keyed by string index.
  std::map<int, std::vector<uint8_t>> rawStrings;
};

enum class InMode { Normal, Nak, ZeroLength, Stall };
// Hold: the next OUT transfer moves partialLimit bytes, then the device NAKs the rest until the
// URB is discarded or the device unplugged; later transfers are Normal again.
enum class OutMode { Normal, Nak, Stall, Partial, Hold };
enum class ControlMode { Normal, Stall, NoAnswer };

struct ControlReply {
  enum Kind { Data, Stall, NoAnswer } kind = Data;
  std::vector<uint8_t> in;  // IN data stage (at most wLength bytes)
  int outAccepted = 0;      // OUT data stage: bytes taken
};

struct ControlRecord {
  SetupPacket setup;
  std::vector<uint8_t> out;
};

struct FirmwareBlock {
  uint16_t index;
  std::vector<uint8_t> data;
};

class SimFirmware {
 public:
  explicit SimFirmware(DeviceConfig config);

  const DeviceConfig& config() const { return config_; }
  // The bytes of the device file: device descriptor, then a configuration descriptor.
  std::vector<uint8_t> deviceFile() const;

  ControlReply control(const SetupPacket& setup, const uint8_t* out);

  // Bulk OUT: how many bytes the device takes (-1: NAK, it never answers; -2: stall). *held:
  // the device took that many bytes and NAKs the rest (the URB stays pending).
  int bulkOut(const uint8_t* data, int length, bool* held);
  // Bulk OUT bytes the device takes whatever its mode (a NAKed transfer that goes through).
  void acceptOut(const uint8_t* data, int length);
  // Bulk IN, one packet at a time: the next packet of the oldest queued transfer (at most
  // maxPacket bytes; a zero-length packet where the transfer asks for one).
  enum class InResult { Chunk, ZeroLength, Nak, Stall };
  InResult nextInPacket(std::vector<uint8_t>* packet);
  bool hasInData() const { return !inQueue_.empty(); }
  // One transfer of the device; zlp: a transfer whose length is a multiple of the packet size
  // ends with a zero-length packet (without it, the host sees the transfer go on into the next).
  void queueIn(std::vector<uint8_t> bytes, bool zlp = false);
  void queueIn(const std::string& text, bool zlp = false) {
    queueIn(std::vector<uint8_t>(text.begin(), text.end()), zlp);
  }
  // Periodic traffic: called by the clock; queues the periodic message unless a backlog stands.
  void tickPeriodic();

  InMode inMode = InMode::Normal;
  OutMode outMode = OutMode::Normal;
  ControlMode controlMode = ControlMode::Normal;  // vendor requests
  int partialLimit = 1;                           // OutMode::Partial and partial firmware blocks
  bool partialFirmwareBlocks = false;
  int statusReplyLength = 4;  // bytes of the status reply, at most wLength

  // What the device has received, bounded so that long runs measure the library and not the
  // simulation: the newest kOutTransfersKept transfers, and the stream's newest bytes (at least
  // kOutStreamKept of them; outStreamDropped counts the older bytes let go).
  static constexpr size_t kOutTransfersKept = 1024;
  static constexpr size_t kOutStreamKept = size_t{1} << 20;
  std::vector<uint8_t> outStream;
  uint64_t outStreamDropped = 0;
  std::deque<std::vector<uint8_t>> outTransfers;
  std::vector<ControlRecord> vendorRequests;
  std::vector<FirmwareBlock> firmwareBlocks;
  int shutdownRequests = 0;
  bool firmwareRunning = true;
  uint8_t status[4];

 private:
  std::vector<uint8_t> stringDescriptor(int index) const;

  struct InTransfer {
    std::vector<uint8_t> bytes;
    size_t sent = 0;
    bool zlp = false;
  };
  DeviceConfig config_;
  std::deque<InTransfer> inQueue_;
};

}  // namespace drl::usbsim

#endif
