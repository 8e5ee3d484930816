#include "tests/bolvi_linux/sim/SimFirmware.h"

#include <algorithm>
#include <cstring>

namespace drl::usbsim {

namespace {
constexpr size_t kPeriodicBacklog = 64;
}

SimFirmware::SimFirmware(DeviceConfig config) : config_(std::move(config)) {
  std::memcpy(status, config_.status, sizeof status);
}

std::vector<uint8_t> SimFirmware::deviceFile() const {
  if (!config_.rawDeviceFile.empty()) return config_.rawDeviceFile;
  std::vector<uint8_t> d = {18,   1,    0x00, 0x02, 0xFF, 0x00, 0x00, 64,
                            static_cast<uint8_t>(config_.vendor & 0xFF),
                            static_cast<uint8_t>(config_.vendor >> 8),
                            static_cast<uint8_t>(config_.product & 0xFF),
                            static_cast<uint8_t>(config_.product >> 8),
                            0x00, 0x01, config_.iManufacturer, config_.iProduct, config_.iSerial,
                            1};
  // Configuration descriptor with one interface and its two bulk endpoints.
  const uint8_t lo = static_cast<uint8_t>(config_.maxPacket & 0xFF);
  const uint8_t hi = static_cast<uint8_t>(config_.maxPacket >> 8);
  // The total length 32 covers all four descriptors, 9 + 9 + 7 + 7, and has to follow any change
  // to this table.
  const uint8_t cfg[] = {9, 2, 32, 0, 1, 1, 0, 0x80, 50,  9, 4, 0, 0, 2, 0xFF, 0, 0, 0,
                         7, 5, 0x81, 2, lo, hi, 0,  7, 5, 0x01, 2, lo, hi, 0};
  d.insert(d.end(), cfg, cfg + sizeof cfg);
  return d;
}

std::vector<uint8_t> SimFirmware::stringDescriptor(int index) const {
  // Looked up first, so a configured reply can also replace index 0, the language list, or supply
  // an index that would otherwise stall.
  auto raw = config_.rawStrings.find(index);
  if (raw != config_.rawStrings.end()) return raw->second;
  std::u16string text;
  if (index == 0) return {4, 3, 0x09, 0x04};
  if (index == config_.iManufacturer) {
    text.assign(config_.manufacturer.begin(), config_.manufacturer.end());
  } else if (index == config_.iProduct) {
    text.assign(config_.productName.begin(), config_.productName.end());
  } else if (index == config_.iSerial) {
    text.assign(config_.serial.begin(), config_.serial.end());
  } else if (index == 4) {
    text = config_.ownerName;
  } else {
    return {};
  }
  // The length byte counts itself and the type byte plus two bytes per unit: "Bolvi" gives 2 + 2 *
  // 5 = 12. One byte has room for 126 units.
  std::vector<uint8_t> d = {static_cast<uint8_t>(2 + 2 * text.size()), 3};
  for (char16_t u : text) {
    d.push_back(static_cast<uint8_t>(u & 0xFF));
    d.push_back(static_cast<uint8_t>(u >> 8));
  }
  return d;
}

ControlReply SimFirmware::control(const SetupPacket& setup, const uint8_t* out) {
  ControlReply reply;
  if (setup.requestType == 0x80 && setup.request == 6 && (setup.value >> 8) == 3) {
    int index = setup.value & 0xFF;
    // Index 0 lists the languages, so it is answered for any language id; other strings exist in
    // 0x0409 alone.
    if (index != 0 && setup.index != 0x0409) {
      reply.kind = ControlReply::Stall;
      return reply;
    }
    std::vector<uint8_t> d = stringDescriptor(index);
    if (d.empty()) {
      reply.kind = ControlReply::Stall;
      return reply;
    }
    // Cuts to wLength and cannot grow the reply: a host asking for 2 bytes gets just the length
    // and type.
    d.resize(std::min<size_t>(d.size(), setup.length));
    reply.in = std::move(d);
    return reply;
  }
  if ((setup.requestType & 0x60) != 0x40) {
    reply.kind = ControlReply::Stall;
    return reply;
  }
  ControlRecord record;
  record.setup = setup;
  if ((setup.requestType & 0x80) == 0 && out != nullptr) record.out.assign(out, out + setup.length);
  // Recorded before the modes are looked at, so requests that stall or stay unanswered are listed
  // too.
  vendorRequests.push_back(record);
  if (controlMode == ControlMode::Stall) {
    reply.kind = ControlReply::Stall;
    return reply;
  }
  if (controlMode == ControlMode::NoAnswer) {
    reply.kind = ControlReply::NoAnswer;
    return reply;
  }
  bool in = (setup.requestType & 0x80) != 0;
  switch (setup.request) {
    case 0:
      if (!in) break;
      reply.in.assign(status, status + std::min<int>({4, statusReplyLength, static_cast<int>(setup.length)}));
      return reply;
    case 1:
      if (!in) break;
      firmwareRunning = true;
      if (setup.length > 0) reply.in.push_back(config_.restartReply);
      return reply;
    case 2:
      if (in) break;
      ++shutdownRequests;
      firmwareRunning = false;
      return reply;
    case 3: {
      if (in) break;
      int taken = partialFirmwareBlocks ? std::min<int>(partialLimit, setup.length) : setup.length;
      firmwareBlocks.push_back({setup.index, std::vector<uint8_t>(out, out + taken)});
      reply.outAccepted = taken;
      return reply;
    }
    case 4:
      if (in) break;
      // Replaces bit 0 and keeps the rest: 0x82 with a value of 5 becomes 0x83, with 0 it stays
      // 0x82.
      status[2] = static_cast<uint8_t>((status[2] & ~1) | (setup.value != 0 ? 1 : 0));
      return reply;
    default:
      break;
  }
  // Reached by an unknown request or one sent in the wrong direction.
  reply.kind = ControlReply::Stall;
  return reply;
}

int SimFirmware::bulkOut(const uint8_t* data, int length, bool* held) {
  *held = false;
  switch (outMode) {
    case OutMode::Hold:
      length = std::min(length, partialLimit);
      *held = true;
      outMode = OutMode::Normal;
      break;
    case OutMode::Nak:
      return -1;
    case OutMode::Stall:
      return -2;
    case OutMode::Partial:
      length = std::min(length, partialLimit);
      break;
    case OutMode::Normal:
      break;
  }
  acceptOut(data, length);
  return length;
}

void SimFirmware::acceptOut(const uint8_t* data, int length) {
  outTransfers.emplace_back(data, data + length);
  if (outTransfers.size() > kOutTransfersKept) outTransfers.pop_front();
  outStream.insert(outStream.end(), data, data + length);
  if (outStream.size() > 2 * kOutStreamKept) {
    // Dropping half at a time keeps the cost per byte constant.
    const size_t drop = outStream.size() - kOutStreamKept;
    outStream.erase(outStream.begin(), outStream.begin() + static_cast<std::ptrdiff_t>(drop));
    outStreamDropped += drop;
  }
}

SimFirmware::InResult SimFirmware::nextInPacket(std::vector<uint8_t>* packet) {
  switch (inMode) {
    case InMode::Stall:
      return InResult::Stall;
    case InMode::ZeroLength:
      return InResult::ZeroLength;
    case InMode::Nak:
      return InResult::Nak;
    case InMode::Normal:
      break;
  }
  if (inQueue_.empty()) return InResult::Nak;
  InTransfer& t = inQueue_.front();
  const size_t packetSize = static_cast<size_t>(std::max(1, config_.maxPacket));
  // The bytes all went out in earlier calls, yet the transfer is still queued: it owes the host a
  // zero-length packet.
  if (t.sent == t.bytes.size() && !t.bytes.empty()) {
    inQueue_.pop_front();  // only a zero-length packet was left of it
    return InResult::ZeroLength;
  }
  const size_t n = std::min(packetSize, t.bytes.size() - t.sent);
  packet->assign(t.bytes.begin() + static_cast<long>(t.sent),
                 t.bytes.begin() + static_cast<long>(t.sent + n));
  t.sent += n;
  const bool ended = t.sent == t.bytes.size();
  // A transfer without bytes is itself one zero-length packet.
  if (t.bytes.empty()) {
    inQueue_.pop_front();
    return InResult::ZeroLength;
  }
  // With 64-byte packets, 100 bytes leave as 64 and 36 and the transfer is gone. 128 bytes with
  // zlp leave as 64 and 64, then it stays queued for one more call that reports the zero-length
  // packet.
  if (ended && !(t.zlp && n == packetSize)) inQueue_.pop_front();
  return InResult::Chunk;
}

void SimFirmware::queueIn(std::vector<uint8_t> bytes, bool zlp) {
  InTransfer t;
  t.bytes = std::move(bytes);
  t.zlp = zlp;
  inQueue_.push_back(std::move(t));
}

void SimFirmware::tickPeriodic() {
  // A backlog of 64 transfers stops the message, so a host that does not read cannot make the
  // queue grow through it without end.
  if (config_.periodicMs <= 0 || !firmwareRunning || inQueue_.size() >= kPeriodicBacklog) return;
  queueIn(config_.periodicText);
}

}  // namespace drl::usbsim
