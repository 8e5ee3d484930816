#ifndef DRL_BENCH_CONSOLE_H
#define DRL_BENCH_CONSOLE_H

// The console output of the benchmark programs:
//  - colour only on a terminal (or as --benchmark_color says), as the library's own reporter,
//    so that a file gets no escape codes;
//  - counters that are not per-second rates printed as plain decimals in the unit their name
//    gives (ms_per_frame=0.0045), where the library would print 4.5m, or 4.5ms for an inverted
//    rate; the library's rates (bytes_per_second, items_per_second) stay as it prints them.
// Only for the console format: a display reporter passed to the library replaces the one that
// --benchmark_format names, so for json or csv the library is left to make its own
// (displayReporter). DRL_BENCHMARK_MAIN() takes the place of BENCHMARK_MAIN().
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace drl::bench {

namespace detail {

// The value the library takes for --<name>: the last --<name>=VALUE in argv, else the variable
// BENCHMARK_<NAME> of the environment, else null.
inline const char* flagValue(int argc, char** argv, const char* name) {
  const std::size_t n = std::strlen(name);
  const char* value = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strncmp(a, "--", 2) == 0 && std::strncmp(a + 2, name, n) == 0 && a[2 + n] == '=') {
      value = a + 3 + n;
    }
  }
  if (value != nullptr) return value;
  std::string variable(name);
  for (char& c : variable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return std::getenv(variable.c_str());
}

// The library's reading of a flag value: false, no, off, 0 and their first letters are false.
inline bool truthy(const char* value) {
  std::string v(value);
  for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return !(v.empty() || v == "0" || v == "f" || v == "n" || v == "false" || v == "no" || v == "off");
}

inline bool colourTerminal() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) != 0 && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// A decimal with four significant digits and no exponent: 0.004504, 4.504, 4504, 5.
inline std::string plainNumber(double v) {
  char text[64];
  if (!std::isfinite(v)) {
    std::snprintf(text, sizeof text, "%g", v);
  } else if (v == std::floor(v) && std::fabs(v) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", v);
  } else {
    const int digits = v == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(v))));
    const int decimals = digits >= 3 ? 0 : (3 - digits > 9 ? 9 : 3 - digits);
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
  }
  return text;
}

}  // namespace detail

// The console options the library would choose for these arguments (read before
// benchmark::Initialize takes its flags out of argv).
inline benchmark::ConsoleReporter::OutputOptions consoleOptions(int argc, char** argv) {
  const char* colour = detail::flagValue(argc, argv, "benchmark_color");
  const char* tabular = detail::flagValue(argc, argv, "benchmark_counters_tabular");
  const bool useColour = colour == nullptr || std::strcmp(colour, "auto") == 0 ? detail::colourTerminal()
                                                                               : detail::truthy(colour);
  int options = benchmark::ConsoleReporter::OO_None;
  if (useColour) options |= benchmark::ConsoleReporter::OO_Color;
  if (tabular != nullptr && detail::truthy(tabular)) options |= benchmark::ConsoleReporter::OO_Tabular;
  return static_cast<benchmark::ConsoleReporter::OutputOptions>(options);
}

class Console : public benchmark::ConsoleReporter {
 public:
  explicit Console(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown(runs);
    for (Run& run : shown) {
      const bool percent = run.run_type == Run::RT_Aggregate &&
                           run.aggregate_unit == benchmark::StatisticUnit::kPercentage;
      std::string plain;
      for (auto it = run.counters.begin(); it != run.counters.end();) {
        const benchmark::Counter& c = it->second;
        const bool perSecond = (c.flags & benchmark::Counter::kIsRate) != 0 &&
                               (c.flags & benchmark::Counter::kInvert) == 0;
        if (perSecond) {
          ++it;
          continue;
        }
        plain += (plain.empty() ? "" : " ") + it->first + "=" +
                 (percent ? detail::plainNumber(100.0 * c.value) + "%" : detail::plainNumber(c.value));
        it = run.counters.erase(it);
      }
      if (!plain.empty()) run.report_label = run.report_label.empty() ? plain : plain + " " + run.report_label;
    }
    ConsoleReporter::ReportRuns(shown);
  }
};

// The display reporter for these arguments: a `Reporter` (Console or a class derived from it)
// where the output is the console's, or null where --benchmark_format names json or csv (or a
// format the library rejects), so that the library makes the reporter the flag asks for.
template <typename Reporter = Console>
std::unique_ptr<Reporter> displayReporter(int argc, char** argv) {
  const char* format = detail::flagValue(argc, argv, "benchmark_format");
  if (format != nullptr && std::strcmp(format, "console") != 0) return nullptr;
  return std::make_unique<Reporter>(consoleOptions(argc, argv));
}

// Runs the registered benchmarks with `reporter` (null: the library's own), as BENCHMARK_MAIN does.
inline int runBenchmarks(int* argc, char** argv, benchmark::BenchmarkReporter* reporter) {
  benchmark::Initialize(argc, argv);
  if (benchmark::ReportUnrecognizedArguments(*argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace drl::bench

#define DRL_BENCHMARK_MAIN()                                        \
  int main(int argc, char** argv) {                                 \
    auto console = drl::bench::displayReporter(argc, argv);         \
    return drl::bench::runBenchmarks(&argc, argv, console.get());   \
  }

#endif
