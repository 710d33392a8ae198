// Another tool's table of 100,000 results, each with its own range, exported
// by the real binary: its time beside the process start alone (--version)
// and beside Python's csv and json modules reading the same file, with the
// peak memory of each.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/paired.h"
#include "bench/processes.h"

namespace {

constexpr int kResults = 100000;

std::string ResultText(int i) {
  return "Result " + std::to_string(i) +
         ", a text of a length that tables have";
}

// As a spreadsheet saves it: a range's two ends and the text.
const BenchFile& CsvTable() {
  static const BenchFile file("many.csv", [] {
    std::string csv = "low,high,result\r\n";
    for (int i = 1; i <= kResults; ++i)
      csv += std::to_string(i) + "," + std::to_string(i) + "," + ResultText(i) +
             "\r\n";
    return csv;
  }());
  return file;
}

// As Foundry VTT exports it: a weight of 1 beside each range.
const BenchFile& JsonTable() {
  static const BenchFile file("many.json", [] {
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

// The pairs of RunPairs, and the peak memory of each side's last run.
void Compare(benchmark::State& state, const char* program,
             const std::vector<std::string>& arguments, const char* yardstick,
             const std::vector<std::string>& yardstick_arguments) {
  const ProcessPair last = RunProcessPairs(state, {program, arguments},
                                           {yardstick, yardstick_arguments});
  state.counters["peak_mb"] = last.measured.peak_mb;
  state.counters["yardstick_peak_mb"] = last.yardstick.peak_mb;
}

bool HasPython(benchmark::State& state) {
  if (RunProcess("python3", {"-c", "pass"}).seconds >= 0) return true;
  state.SkipWithError("python3 is missing (Debian package python3)");
  return false;
}

const BenchFile& TableAs(const std::string& format) {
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
