// Another tool's table of 100,000 results, each with its own range, exported
// by the real binary: its time beside the process start alone (--version)
// and beside Python's csv and json modules reading the same file, with the
// peak memory of each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/paired.h"

namespace {

constexpr int kResults = 100000;

struct ImportFile {
  std::string path;
  ImportFile(const std::string& name, const std::string& bytes)
      : path((std::filesystem::temp_directory_path() /
              ("dicewright-bench-" + std::to_string(getpid()) + "-" + name))
                 .string()) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~ImportFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

std::string ResultText(int i) {
  return "Result " + std::to_string(i) +
         ", a text of a length that tables have";
}

// As a spreadsheet saves it: a range's two ends and the text.
const ImportFile& CsvTable() {
  static const ImportFile file("many.csv", [] {
    std::string csv = "low,high,result\r\n";
    for (int i = 1; i <= kResults; ++i)
      csv += std::to_string(i) + "," + std::to_string(i) + "," + ResultText(i) +
             "\r\n";
    return csv;
  }());
  return file;
}

// As Foundry VTT exports it: a weight of 1 beside each range.
const ImportFile& JsonTable() {
  static const ImportFile file("many.json", [] {
    std::string json = "{\"name\": \"Many\", \"formula\": \"1d" +
                       std::to_string(kResults) + "\", \"results\": [\n";
    for (int i = 1; i <= kResults; ++i)
      json += std::string(i > 1 ? ",\n" : "") +
              "{\"type\": \"text\", \"text\": \"" + ResultText(i) +
              "\", \"weight\": 1, \"range\": [" + std::to_string(i) + ", " +
              std::to_string(i) + "], \"drawn\": false, \"flags\": {}}";
    return json + "\n]}\n";
  }());
  return file;
}

struct Measured {
  double seconds = -1;  // -1 unless it ended with status 0
  double peak_kib = 0;
};

// Runs the program with its output to /dev/null, timed from the fork to
// its end, with the largest resident set it reached.
Measured MeasuredRun(const char* program,
                     const std::vector<std::string>& arguments) {
  const auto begin = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0) _exit(127);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(program, argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  Measured measured;
  measured.peak_kib = static_cast<double>(usage.ru_maxrss);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    measured.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin)
            .count();
  return measured;
}

// The pairs of RunPairs, and the peak memory of each side's last run.
void Compare(benchmark::State& state, const char* program,
             const std::vector<std::string>& arguments, const char* yardstick,
             const std::vector<std::string>& yardstick_arguments) {
  Measured last;
  Measured last_yardstick;
  RunPairs(
      state,
      [&] {
        last = MeasuredRun(program, arguments);
        return last.seconds;
      },
      [&] {
        last_yardstick = MeasuredRun(yardstick, yardstick_arguments);
        return last_yardstick.seconds;
      });
  state.counters["peak_kib"] = last.peak_kib;
  state.counters["yardstick_peak_kib"] = last_yardstick.peak_kib;
}

bool HasPython(benchmark::State& state) {
  if (MeasuredRun("python3", {"-c", "pass"}).seconds >= 0) return true;
  state.SkipWithError("python3 is missing (Debian package python3)");
  return false;
}

const ImportFile& TableAs(const std::string& format) {
  return format == "csv" ? CsvTable() : JsonTable();
}

void ImportBesideStart(benchmark::State& state, const char* from) {
  Compare(state, DICEWRIGHT_BINARY,
          {"export", TableAs(from).path, "--format", "csv"}, DICEWRIGHT_BINARY,
          {"--version"});
}

// Python only parses the file into its rows or values; the export parses,
// checks the ranges and writes every row.
void ImportBesidePython(benchmark::State& state, const char* from) {
  if (!HasPython(state)) return;
  const std::string reader =
      std::string(from) == "csv"
          ? "import csv, sys\n"
            "rows = list(csv.reader(open(sys.argv[1], newline='')))\n"
          : "import json, sys\n"
            "table = json.load(open(sys.argv[1]))\n";
  Compare(state, DICEWRIGHT_BINARY,
          {"export", TableAs(from).path, "--format", "csv"}, "python3",
          {"-c", reader, TableAs(from).path});
}

BENCHMARK_CAPTURE(ImportBesideStart, csv, "csv")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportBesideStart, json, "json")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportBesidePython, csv, "csv")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportBesidePython, json, "json")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
