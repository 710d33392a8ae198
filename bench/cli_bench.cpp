// The command line: an export of a table of 200 results in each format, and
// a million rolls, in process; then the figures as processes of the real
// binary beside their yardsticks, as interleaved pairs: an export of a long
// table of UTF-8 results beside the process start alone (--version), a
// million rolls beside shuf drawing as many of the table's texts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/program_state.h"
#include "bench/counting_sink.h"
#include "bench/paired.h"
#include "bench/processes.h"
#include "platform/byte_stream.h"

namespace {

// A table of 200 results with shares of 1 to 20 whose search settles
// without a change of MODIFY, as a file in the temporary directory.
const std::string& FullTable() {
  static const BenchFile file("full.tin", [] {
    std::string table =
        "Two hundred results of a long random-result table for the "
        "benchmark\n";
    for (int i = 1; i <= 200; ++i)
      table += "Result number " + std::to_string(i) +
               ", a text of a length that tables have {" +
               std::to_string(1 + (i * 7) % 20) + "}\n";
    return table;
  }());
  return file.path;
}

void ExportInProcess(benchmark::State& state, const char* format) {
  ResetProgramState();
  CountingSink out;
  CountingSink err;
  StringSource in("");
  const std::vector<std::string> arguments = {"export", FullTable(), "--format",
                                              format};
  for (auto _ : state) {
    if (RunSubcommand(arguments, out, err, false, in) != kExitSuccess) {
      state.SkipWithError("the export failed");
      return;
    }
  }
  state.counters["bytes"] = static_cast<double>(out.bytes / state.iterations());
}

BENCHMARK_CAPTURE(ExportInProcess, txt, "txt")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExportInProcess, htm, "htm")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExportInProcess, html, "html")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExportInProcess, md, "md")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExportInProcess, csv, "csv")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExportInProcess, json, "json")->Unit(benchmark::kMicrosecond);

void MillionRollsInProcess(benchmark::State& state) {
  ResetProgramState();
  CountingSink out;
  CountingSink err;
  StringSource in("");
  const std::vector<std::string> arguments = {"roll",    FullTable(), "-n",
                                              "1000000", "--seed",    "1"};
  for (auto _ : state) {
    if (RunSubcommand(arguments, out, err, false, in) != kExitSuccess) {
      state.SkipWithError("the rolls failed");
      return;
    }
  }
  state.counters["rolls_per_s"] =
      benchmark::Counter(1e6 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

BENCHMARK(MillionRollsInProcess)->Unit(benchmark::kMillisecond);

// The tables of the figures: a real table's size and characters, and the
// table of the rolls, each a BenchFile.

// 100 long results of about 730 bytes each in several scripts, composed as
// text typed on today's systems is: about 73 KB.
const BenchFile& LongUtf8Table() {
  static const BenchFile file("long.tin", [] {
    const char* const words[] = {
        "Schwert",    "der",        "Königin",    "Äxte",     "größer",
        "épée",       "forgée",     "où",         "ça",       "Ølstue",
        "Ξίφος",      "της",        "βασίλισσας", "μεγάλο",   "Меч",
        "королевы",   "древний",    "щит",        "王妃の剣", "古い盾",
        "小さな宝石", "Zauberstab", "naïve",      "façade",   "Þór",
    };
    std::string table = "Schätze der Königin: Ξίφος και ασπίδα, 王妃の宝物\n";
    std::size_t word = 0;
    for (int i = 1; i <= 100; ++i) {
      std::string text = "Nr. " + std::to_string(i) + ":";
      while (text.size() < 720) {
        text += ' ';
        text += words[word++ % std::size(words)];
      }
      table += text + " {" + std::to_string(1 + (i * 7) % 20) + "}\n";
    }
    return table;
  }());
  return file;
}

// 162 results of the lengths that tables have, and their texts alone, one a
// line, for shuf.
struct RollTables {
  BenchFile table;
  BenchFile texts;
};

const RollTables& RollTable() {
  static const RollTables files = [] {
    std::string table = "A table of 162 results\n";
    std::string texts;
    for (int i = 1; i <= 162; ++i) {
      const std::string text = "Result " + std::to_string(i) +
                               ", a text of a length that tables have";
      table += text + " {" + std::to_string(1 + (i * 11) % 17) + "}\n";
      texts += text + "\n";
    }
    return RollTables{BenchFile("rolls.tin", table),
                      BenchFile("rolls.txt", texts)};
  }();
  return files;
}

// The same export in process: what the program itself spends on it.
void ExportLongInProcess(benchmark::State& state, const char* format) {
  ResetProgramState();
  CountingSink out;
  CountingSink err;
  StringSource in("");
  const std::vector<std::string> arguments = {"export", LongUtf8Table().path,
                                              "--format", format};
  for (auto _ : state) {
    if (RunSubcommand(arguments, out, err, false, in) != kExitSuccess) {
      state.SkipWithError("the export failed");
      return;
    }
  }
}

BENCHMARK_CAPTURE(ExportLongInProcess, txt, "txt")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExportLongInProcess, htm, "htm")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExportLongInProcess, md, "md")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExportLongInProcess, json, "json")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExportLongInProcess, html, "html")
    ->Unit(benchmark::kMicrosecond);

// An export of the long table as a process, beside the process start alone.
void ExportBesideStart(benchmark::State& state, const char* format) {
  const std::vector<std::string> arguments = {"export", LongUtf8Table().path,
                                              "--format", format};
  RunPairs(
      state, [&] { return TimedProcess(DICEWRIGHT_BINARY, arguments); },
      [] { return TimedProcess(DICEWRIGHT_BINARY, {"--version"}); });
}

BENCHMARK_CAPTURE(ExportBesideStart, md, "md")
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportBesideStart, json, "json")
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportBesideStart, html, "html")
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

// A million rolls as a process, beside shuf drawing a million of the texts.
void MillionRollsBesideShuf(benchmark::State& state) {
  const std::vector<std::string> rolls = {
      "roll", RollTable().table.path, "-n", "1000000", "--seed", "1"};
  const std::vector<std::string> shuf = {"-r", "-n", "1000000",
                                         RollTable().texts.path};
  RunPairs(
      state, [&] { return TimedProcess(DICEWRIGHT_BINARY, rolls); },
      [&] { return TimedProcess("shuf", shuf); });
}

BENCHMARK(MillionRollsBesideShuf)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
