// The memory and time of a large export as a process of the real binary,
// beside the process start alone (--version), in each format: a CSV table
// of 200 results of about 48 KB each (9.6 MB), and the check of a
// table-input file of 199 results of 8,000 alternating combining marks
// (6.4 MB). The peak is the largest resident set of the process; its part
// above the start's, over the input's size, stays at most about 2.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench/paired.h"
#include "bench/processes.h"

namespace {

const BenchFile& LargeCsv() {
  static const BenchFile file("large.csv", [] {
    const char* const words[] = {"copper", "silver", "gold",   "gem",
                                 "ring",   "sword",  "shield", "potion"};
    std::string csv = "result,weight\r\n";
    for (int i = 1; i <= 200; ++i) {
      std::string text;
      for (std::size_t w = 0; text.size() < 48000; ++w) {
        text += words[(w * 7 + static_cast<std::size_t>(i)) % 8];
        text += ' ';
      }
      csv += '"' + text + "\"," + std::to_string(1 + i % 7) + "\r\n";
    }
    return csv;
  }());
  return file;
}

const BenchFile& MarksTable() {
  static const BenchFile file("marks.tin", [] {
    std::string marks;
    for (int i = 0; i < 8000; ++i) marks += "\xCC\x81\xCC\x96";
    std::string table = "Marks\r\n";
    for (int i = 0; i < 199; ++i) table += "a" + marks + " {1}\r\n";
    return table;
  }());
  return file;
}

// The arguments measured beside --version: time as interleaved pairs, and
// the peaks of the last pair.
void BesideStart(benchmark::State& state, const std::string& input,
                 const std::vector<std::string>& arguments) {
  const auto [measured, start] =
      RunProcessPairs(state, {DICEWRIGHT_BINARY, arguments},
                      {DICEWRIGHT_BINARY, {"--version"}});
  const double input_mb =
      static_cast<double>(std::filesystem::file_size(input)) / (1024 * 1024);
  state.counters["input_mb"] = input_mb;
  state.counters["peak_mb"] = measured.peak_mb;
  state.counters["start_peak_mb"] = start.peak_mb;
  state.counters["peak_over_input"] =
      (measured.peak_mb - start.peak_mb) / input_mb;
}

void LargeExportBesideStart(benchmark::State& state, const char* format) {
  const std::string output = LargeCsv().path + "." + format;
  BesideStart(state, LargeCsv().path,
              {"export", LargeCsv().path, "--format", format, "-o", output});
  std::error_code ignored;
  std::filesystem::remove(output, ignored);
}

#define LARGE_EXPORT_BESIDE_START(format)                    \
  BENCHMARK_CAPTURE(LargeExportBesideStart, format, #format) \
      ->UseManualTime()                                      \
      ->Iterations(10)                                       \
      ->Unit(benchmark::kMillisecond)

LARGE_EXPORT_BESIDE_START(txt);
LARGE_EXPORT_BESIDE_START(htm);
LARGE_EXPORT_BESIDE_START(html);
LARGE_EXPORT_BESIDE_START(md);
LARGE_EXPORT_BESIDE_START(csv);
LARGE_EXPORT_BESIDE_START(json);
LARGE_EXPORT_BESIDE_START(tin);

// A run of combining marks is broken after each 30 before composing, so the
// check takes time in step with the table's size.
void CheckOfMarksBesideStart(benchmark::State& state) {
  BesideStart(state, MarksTable().path, {"check", MarksTable().path});
}

BENCHMARK(CheckOfMarksBesideStart)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
