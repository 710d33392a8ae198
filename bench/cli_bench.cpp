// The command line: an export of a table of 200 results in each format, and
// a million rolls, in process; then the same as processes of the real
// binary, beside the process start alone (--version) as the yardstick.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/program_state.h"

namespace {

// Counts the bytes written and keeps none of them.
class CountingBuffer final : public std::streambuf {
 public:
  std::size_t bytes = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override {
    bytes += static_cast<std::size_t>(count);
    return count;
  }
  int_type overflow(int_type ch) override {
    ++bytes;
    return ch;
  }
};

// A table of 200 results with shares of 1 to 20 whose search settles
// without a change of MODIFY, as a file in the temporary directory.
const std::string& FullTable() {
  static const std::string path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() /
         ("dicewright-bench-" + std::to_string(getpid()) + ".tin"))
            .string();
    std::ofstream table(file, std::ios::binary);
    table << "Two hundred results of a long random-result table for the "
             "benchmark\n";
    for (int i = 1; i <= 200; ++i)
      table << "Result number " << i
            << ", a text of a length that tables have {" << 1 + (i * 7) % 20
            << "}\n";
    return file;
  }();
  return path;
}

struct RemoveTable {
  ~RemoveTable() {
    std::error_code ignored;
    std::filesystem::remove(FullTable(), ignored);
  }
} remove_table;

void ExportInProcess(benchmark::State& state, const char* format) {
  ResetProgramState();
  CountingBuffer buffer;
  std::ostream out(&buffer);
  std::ostream err(&buffer);
  const std::vector<std::string> arguments = {"export", FullTable(), "--format",
                                              format};
  for (auto _ : state) {
    if (RunSubcommand(arguments, out, err) != kExitSuccess) {
      state.SkipWithError("the export failed");
      return;
    }
  }
  state.counters["bytes"] =
      static_cast<double>(buffer.bytes / state.iterations());
}

BENCHMARK_CAPTURE(ExportInProcess, txt, "txt")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExportInProcess, htm, "htm")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExportInProcess, html, "html")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExportInProcess, md, "md")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExportInProcess, csv, "csv")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExportInProcess, json, "json")->Unit(benchmark::kMicrosecond);

void MillionRollsInProcess(benchmark::State& state) {
  ResetProgramState();
  CountingBuffer buffer;
  std::ostream out(&buffer);
  std::ostream err(&buffer);
  const std::vector<std::string> arguments = {"roll",    FullTable(), "-n",
                                              "1000000", "--seed",    "1"};
  for (auto _ : state) {
    if (RunSubcommand(arguments, out, err) != kExitSuccess) {
      state.SkipWithError("the rolls failed");
      return;
    }
  }
  state.counters["rolls_per_s"] =
      benchmark::Counter(1e6 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

BENCHMARK(MillionRollsInProcess)->Unit(benchmark::kMillisecond);

// Runs the binary with the arguments, its output to /dev/null; false unless
// it ends with status 0.
bool RunBinary(const std::vector<std::string>& arguments) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0) _exit(127);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(DICEWRIGHT_BINARY));
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(DICEWRIGHT_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Process(benchmark::State& state, std::vector<std::string> arguments) {
  for (std::string& argument : arguments)
    if (argument == "TABLE") argument = FullTable();
  for (auto _ : state) {
    if (!RunBinary(arguments)) {
      state.SkipWithError("the program failed");
      return;
    }
  }
}

BENCHMARK_CAPTURE(Process, start_alone, std::vector<std::string>{"--version"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Process, export_md,
                  std::vector<std::string>{"export", "TABLE", "-f", "md"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Process, export_txt,
                  std::vector<std::string>{"export", "TABLE"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Process, million_rolls,
                  std::vector<std::string>{"roll", "TABLE", "-n", "1000000",
                                           "--seed", "1"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
