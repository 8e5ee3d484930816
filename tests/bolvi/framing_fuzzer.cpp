// libFuzzer target over the reader's framing: any input, fed in one chunk and in chunks drawn
// from the input itself, must give the same messages, counts and leftover, and every message
// must be well formed. An input starting with 0xFF 0xNN is its rest repeated NN + 1 times, so
// that short inputs reach the 65535-byte limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bolvi/XmlMsgBoxer.h"
#include "tests/bolvi/sim/SimDriver.h"

namespace {

struct Outcome {
  int result = 1;
  std::vector<std::string> messages;
  int bad = 0;
  int dumped = 0;
  std::string pending;
};

bolvi_sim::SimBolvi& controller() {
  static bolvi_sim::SimBolvi* b = [] {
    auto device = bolvi_sim::SimDriver::instance().addDevice("FUZZ");
    return bolvi_sim::SimBolvi::makeBound(777, device).release();
  }();
  return *b;
}

void check(bool ok) {
  if (!ok) std::abort();
}

Outcome run(const std::string& input, const std::vector<size_t>& cuts) {
  bolvi_sim::SimBolvi& b = controller();
  XmlMsgQueue& q = b.getReadQueue();
  q.close();
  q.open();
  Outcome out;
  {
    std::unique_ptr<XmlMsgBoxer> boxer(new XmlMsgBoxer(&b, &q));
    std::string bytes = input;
    size_t at = 0;
    for (size_t len : cuts) {
      out.result = boxer->process_new_data(&bytes[at], static_cast<int>(len));
      at += len;
      if (!out.result) break;  // the reader gives up at the first failure
      // Drain as Java would, so that the queue's limit does not hide messages.
      while (_EI_MSG* msg = q.dequeue()) {
        check(msg->length >= 1 && msg->length <= 65536 && msg->length <= msg->capacity);
        check(msg->buffer[msg->length - 1] == 0);
        for (uint32_t i = 0; i < msg->length; ++i) check((msg->buffer[i] & 0x80) == 0);
        out.messages.emplace_back(msg->buffer, msg->length - 1);
        freeMsg(msg);
      }
    }
    if (const _EI_MSG* cur = boxer->currentMessage()) {
      check(cur->length < cur->capacity && cur->capacity <= 65536);
      out.pending.assign(cur->buffer, cur->length);
    }
  }
  b.unref();  // the reference the boxer took
  out.bad = q.getBadMsgCount();
  out.dumped = q.getDumpCount();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (size >= 2 && data[0] == 0xFF) {
    const std::string unit = input.substr(2);
    input.clear();
    for (int i = 0; i <= data[1]; ++i) input += unit;
  }

  // Chunk sizes from a generator seeded by the input: reproducible per input.
  uint32_t seed = 2166136261u;
  for (size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 16777619u;
  std::vector<size_t> random;
  for (size_t left = input.size(); left > 0;) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    size_t len = (seed & 7) == 0 ? 1024 : 1 + (seed >> 8) % 32;
    if (len > left) len = left;
    random.push_back(len);
    left -= len;
  }

  const Outcome whole = run(input, std::vector<size_t>(input.empty() ? 0 : 1, input.size()));
  const Outcome chunked = run(input, random);
  // Chunks of at most 1024 bytes never complete more than 256 messages between two drains; one
  // large chunk may, and then the read queue refuses the rest, which count as dumped.
  check(chunked.dumped == 0);
  check(whole.result == chunked.result && whole.bad == chunked.bad &&
        whole.pending == chunked.pending);
  check(whole.messages.size() + static_cast<size_t>(whole.dumped) == chunked.messages.size());
  check(std::equal(whole.messages.begin(), whole.messages.end(), chunked.messages.begin()));
  return 0;
}
