// What the brackets of a result cost a roll: 100,000 rolls in process of a
// table of 200 results whose results each hold a dice formula, and of one
// whose results roll on a table that rolls on a third, each beside as many
// rolls of the same table with plain results, in interleaved pairs. The
// texts of the results are made once per table, so that a formula costs at
// most twice a plain roll and three tables deep at most three times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/program_state.h"
#include "bench/counting_sink.h"
#include "bench/paired.h"
#include "platform/byte_stream.h"

namespace {

// The tables in a folder of their own in the temporary directory, removed
// at the end.
class RollTables {
 public:
  RollTables()
      : folder_((std::filesystem::temp_directory_path() /
                 ("dicewright-rolls-" + std::to_string(getpid())))
                    .string()) {
    std::filesystem::create_directories(folder_);
    Write("plain.tin", "", "a text of a length that tables have", 200);
    Write("formula.tin", "", "a text of [[1d6]] that tables have", 200);
    Write("top.tin", "", "a text of [[mid.tin]]", 200);
    Write("mid.tin", "Mid ", "a length [[low.tin]]", 20);
    Write("low.tin", "Low ", "that tables have", 20);
  }
  ~RollTables() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string Path(const std::string& name) const {
    return folder_ + "/" + name;
  }

 private:
  void Write(const std::string& name, const std::string& prefix,
             const std::string& text, int results) {
    std::ofstream table(Path(name), std::ios::binary);
    table << prefix << "A table of " << results << " results\n";
    for (int i = 1; i <= results; ++i)
      table << prefix << i << ", " << text << " {" << 1 + (i * 7) % 20 << "}\n";
  }

  std::string folder_;
};

const RollTables& Tables() {
  static const RollTables tables;
  return tables;
}

// The seconds that 100,000 rolls of the table took, -1 when they failed.
double TimedRolls(const std::string& table) {
  ResetProgramState();
  CountingSink out;
  CountingSink err;
  StringSource in("");
  const auto begin = std::chrono::steady_clock::now();
  const int status = RunSubcommand(
      {"roll", Tables().Path(table), "-n", "100000", "--seed", "1"}, out, err,
      false, in);
  const std::chrono::duration<double> took =
      std::chrono::steady_clock::now() - begin;
  return status == kExitSuccess ? took.count() : -1;
}

void RollsBesidePlainRolls(benchmark::State& state, const char* table) {
  RunPairs(
      state, [table] { return TimedRolls(table); },
      [] { return TimedRolls("plain.tin"); });
}

BENCHMARK_CAPTURE(RollsBesidePlainRolls, formula, "formula.tin")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(RollsBesidePlainRolls, three_deep, "top.tin")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace
