// The memory and time of a large export as a process of the real binary,
// beside the process start alone (--version), in each format: a CSV table
// of 200 results of about 48 KB each (9.6 MB), and the check of a
// table-input file of 199 results of 8,000 alternating combining marks
// (6.4 MB). The peak is the largest resident set of the process; its part
// above the start's, over the input's size, stays at most about 2.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/paired.h"

namespace {

// A file in the temporary directory, removed at the end.
struct BenchFile {
  std::string path;
  BenchFile(const std::string& name, const std::string& bytes)
      : path((std::filesystem::temp_directory_path() /
              ("dicewright-bench-" + std::to_string(getpid()) + "-" + name))
                 .string()) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~BenchFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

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

struct Run {
  double seconds = -1;  // -1 unless it ends with status 0
  double peak_mb = 0;
};

// Runs the program with the arguments, its output to /dev/null.
Run Measured(const std::vector<std::string>& arguments) {
  Run run;
  const auto begin = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0) _exit(127);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv = {const_cast<char*>(DICEWRIGHT_BINARY)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(DICEWRIGHT_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin)
          .count();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) run.seconds = seconds;
  run.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024;  // KiB on Linux
  return run;
}

// The arguments measured beside --version: time as interleaved pairs, and
// the peaks of the last pair.
void BesideStart(benchmark::State& state, const std::string& input,
                 const std::vector<std::string>& arguments) {
  Run measured;
  Run start;
  RunPairs(
      state,
      [&] {
        measured = Measured(arguments);
        return measured.seconds;
      },
      [&] {
        start = Measured({"--version"});
        return start.seconds;
      });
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
