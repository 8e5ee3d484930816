#ifndef DRL_BENCH_SIDE_BY_SIDE_H
#define DRL_BENCH_SIDE_BY_SIDE_H

// The counters of a benchmark that times two paths within each iteration, each on its own, so
// that both meet the same load of the machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace drl::bench {

// <first>_ms and <second>_ms, the means per iteration, and ratio = first / second.
inline void sideBySideMs(benchmark::State& state, const std::string& first, std::chrono::steady_clock::duration firstTime,
                         const std::string& second, std::chrono::steady_clock::duration secondTime) {
  const double iterations = static_cast<double>(state.iterations());
  const double firstMs = std::chrono::duration<double, std::milli>(firstTime).count() / iterations;
  const double secondMs = std::chrono::duration<double, std::milli>(secondTime).count() / iterations;
  state.counters[first + "_ms"] = firstMs;
  state.counters[second + "_ms"] = secondMs;
  state.counters["ratio"] = secondMs > 0 ? firstMs / secondMs : 0.0;
}

}  // namespace drl::bench

#endif
