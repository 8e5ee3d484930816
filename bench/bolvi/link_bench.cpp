// Throughput of the framing and latency of both hand-offs of the controller link, over the
// simulated driver. See README.md for how to run and the figures measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/console.h"
#include "bolvi/XmlMsgBoxer.h"
#include "tests/bolvi/sim/SimDriver.h"

namespace {

using Clock = std::chrono::steady_clock;

std::shared_ptr<bolvi_sim::SimDevice> newDevice() {
  static int n = 0;
  return bolvi_sim::SimDriver::instance().addDevice("BENCH" + std::to_string(++n));
}

// A message of exactly `size` bytes: "<msg>" + body + "</msg>".
std::string message(size_t size) { return "<msg>" + std::string(size - 11, 'x') + "</msg>"; }

constexpr size_t kChunk = 1024;  // the driver's read size

// 1 MiB of messages of one size, framed by a reader's boxer in 1024-byte chunks; the read queue
// is drained after each chunk, one message at a time, as a consumer that keeps up would.
class FramingRun {
 public:
  explicit FramingRun(size_t msgSize)
      : device_(newDevice()), bolvi_(bolvi_sim::SimBolvi::makeBound(900, device_)),
        q_(bolvi_->getReadQueue()) {
    q_.open();
    boxer_.reset(new XmlMsgBoxer(bolvi_.get(), &q_));
    while (stream_.size() < (1u << 20)) stream_ += message(msgSize);
    messages_ = stream_.size() / msgSize;
  }
  ~FramingRun() {
    boxer_.reset();
    bolvi_->unref();
    bolvi_sim::SimDriver::instance().removeDevice(device_);
  }
  void stream() {
    for (size_t at = 0; at < stream_.size(); at += kChunk) {
      const size_t len = std::min(kChunk, stream_.size() - at);
      boxer_->process_new_data(&stream_[at], static_cast<int>(len));
      while (_EI_MSG* msg = q_.dequeue()) freeMsg(msg);
    }
  }
  size_t bytes() const { return stream_.size(); }
  size_t messages() const { return messages_; }

 private:
  std::shared_ptr<bolvi_sim::SimDevice> device_;
  std::unique_ptr<bolvi_sim::SimBolvi> bolvi_;
  XmlMsgQueue& q_;
  std::unique_ptr<XmlMsgBoxer> boxer_;
  std::string stream_;
  size_t messages_ = 0;
};

// The floor under the framing: the same messages without it, only what every message costs
// whatever its bytes (its record, the batched enqueue, the consumer's dequeue and free).
class FloorRun {
 public:
  explicit FloorRun(size_t msgSize)
      : q_(256), text_(message(msgSize)), messages_((1u << 20) / msgSize),
        pending_(std::max<size_t>(1, kChunk / msgSize)) {
    q_.open();
  }
  void stream() {
    const size_t batch = pending_.size();
    for (size_t done = 0; done < messages_; done += batch) {
      const size_t n = std::min(batch, messages_ - done);
      for (size_t i = 0; i < n; ++i) pending_[i] = allocMsgText(text_.data(), static_cast<uint32_t>(text_.size()));
      const int taken = q_.enqueueMany(pending_.data(), static_cast<int>(n));
      for (size_t i = static_cast<size_t>(taken); i < n; ++i) freeMsg(pending_[i]);
      while (_EI_MSG* msg = q_.dequeue()) freeMsg(msg);
    }
  }
  size_t messages() const { return messages_; }

 private:
  XmlMsgQueue q_;
  std::string text_;
  size_t messages_;
  std::vector<_EI_MSG*> pending_;
};

void BM_Framing(benchmark::State& state) {
  FramingRun run(static_cast<size_t>(state.range(0)));
  for (auto _ : state) run.stream();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * run.bytes()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * run.messages()));
}
BENCHMARK(BM_Framing)->Arg(16)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// Both in one run: each iteration frames the stream once and runs the floor once, each timed on
// its own, so that both see the same load of the machine. framing_ns and floor_ns are the means
// per message; of_floor = floor_ns / framing_ns, the framing's throughput as a share of the floor's.
void BM_FramingVsFloor(benchmark::State& state) {
  const size_t msgSize = static_cast<size_t>(state.range(0));
  FramingRun framing(msgSize);
  FloorRun floor(msgSize);
  Clock::duration framingTime{}, floorTime{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    framing.stream();
    const Clock::time_point t1 = Clock::now();
    floor.stream();
    framingTime += t1 - t0;
    floorTime += Clock::now() - t1;
  }
  const double iterations = static_cast<double>(state.iterations());
  const double framingNs = std::chrono::duration<double, std::nano>(framingTime).count() /
                           (iterations * static_cast<double>(framing.messages()));
  const double floorNs = std::chrono::duration<double, std::nano>(floorTime).count() /
                         (iterations * static_cast<double>(floor.messages()));
  state.counters["framing_ns"] = framingNs;
  state.counters["floor_ns"] = floorNs;
  state.counters["of_floor"] = framingNs > 0 ? floorNs / framingNs : 0.0;
}
BENCHMARK(BM_FramingVsFloor)->Arg(16)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// Stamps the moment each non-empty read returns to the reader thread.
class TimedSimBolvi : public bolvi_sim::SimBolvi {
 public:
  using SimBolvi::SimBolvi;
  int deviceRead(unsigned char* buf, unsigned long size, unsigned long* count,
                 unsigned long timeoutMs) override {
    const int code = SimBolvi::deviceRead(buf, size, count, timeoutMs);
    if (code == 0 && *count > 0) returned.store(Clock::now().time_since_epoch().count());
    return code;
  }
  std::atomic<Clock::rep> returned{0};
};

void reportPercentiles(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["max_us"] = us.back();
}

// The floor of a hand-off: one thread stamps the time and wakes another blocked on a condition
// variable, the way the reader wakes a consumer blocked in waitForMsgAvail. A second thread is
// woken first, as the simulated device wakes the reader.
class BareWake {
 public:
  BareWake() : thread_([this] { loop(); }) {}
  ~BareWake() {
    {
      std::lock_guard<std::mutex> lock(m_);
      quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  // Microseconds from the helper's stamp to the moment this thread runs again.
  double sample() {
    std::unique_lock<std::mutex> lock(m_);
    go_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return done_; });
    done_ = false;
    const auto now = Clock::now().time_since_epoch().count();
    return std::chrono::duration<double, std::micro>(Clock::duration(now - stamp_)).count();
  }

 private:
  void loop() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      cv_.wait(lock, [this] { return go_ || quit_; });
      if (quit_) return;
      go_ = false;
      stamp_ = Clock::now().time_since_epoch().count();
      done_ = true;
      cv_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  bool go_ = false;
  bool done_ = false;
  bool quit_ = false;
  Clock::rep stamp_ = 0;
  std::thread thread_;
};

double percentile99(std::vector<double> us) {
  if (us.empty()) return 0;
  std::sort(us.begin(), us.end());
  return us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

void BM_ReadToDequeueLatency(benchmark::State& state) {
  auto device = newDevice();
  device->setSilence(bolvi_sim::Silence::Block);
  TimedSimBolvi bolvi(901);
  bolvi.init(nullptr, device->driverHandle());  // bound the way the registry binds it
  if (bolvi.openQueues() != 1) {
    state.SkipWithError("openQueues failed");
    return;
  }
  const std::string msg = message(64);
  std::vector<double> us;
  std::vector<double> floor;
  BareWake bare;
  for (auto _ : state) {
    device->pushChunk(msg);
    bolvi.waitForMsgAvail(-1);
    _EI_MSG* got = bolvi.getReadQueue().dequeue();
    const auto now = Clock::now().time_since_epoch().count();
    freeMsg(got);
    us.push_back(std::chrono::duration<double, std::micro>(
                     Clock::duration(now - bolvi.returned.load()))
                     .count());
    // Interleaved, so that both see the same machine.
    floor.push_back(bare.sample());
  }
  const double p99 = percentile99(us);
  const double floorP99 = percentile99(floor);
  reportPercentiles(state, us);
  state.counters["floor_p99_us"] = floorP99;
  state.counters["p99_over_floor"] = floorP99 > 0 ? p99 / floorP99 : 0;
  device->setSilence(bolvi_sim::Silence::ZeroBytes);
  bolvi.closeQueues(1);
  bolvi_sim::SimDriver::instance().removeDevice(device);
}
BENCHMARK(BM_ReadToDequeueLatency)->Iterations(20000)->UseRealTime();

void BM_WriteMsgToDeviceWriteLatency(benchmark::State& state) {
  auto device = newDevice();
  device->setSilence(bolvi_sim::Silence::ZeroBytes);
  device->setZeroBytesMs(50);
  std::atomic<Clock::rep> written{0};
  device->setOnWrite([&](const std::string&) {
    written.store(Clock::now().time_since_epoch().count());
  });
  auto bolvi = bolvi_sim::SimBolvi::makeBound(902, device);
  if (bolvi->openQueues() != 1) {
    state.SkipWithError("openQueues failed");
    return;
  }
  const std::string text = "<cmd id=\"1\" servo=\"3\" pos=\"512\"/>";
  std::vector<double> us;
  size_t n = 0;
  for (auto _ : state) {
    char* bytes = new char[text.size()];
    std::copy(text.begin(), text.end(), bytes);
    const auto start = Clock::now().time_since_epoch().count();
    bolvi->writeMsg(bytes, static_cast<int>(text.size()));
    device->waitForWrites(++n, 5000);
    us.push_back(
        std::chrono::duration<double, std::micro>(Clock::duration(written.load() - start))
            .count());
    if (n % 1000 == 0) {
      device->clearWrites();
      n = 0;
    }
  }
  reportPercentiles(state, us);
  bolvi->closeQueues(1);
  device->setOnWrite(nullptr);
  bolvi_sim::SimDriver::instance().removeDevice(device);
}
BENCHMARK(BM_WriteMsgToDeviceWriteLatency)->Iterations(20000)->UseRealTime();

}  // namespace

DRL_BENCHMARK_MAIN()
