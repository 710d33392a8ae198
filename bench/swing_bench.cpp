// A search that swings for ever, in the real program on a pseudo-terminal
// of 80 x 25: a table of 200 results whose bias swings between two states.
// Counters: the share of a core the program uses while it swings (its CPU
// time over the time passed, from the kernel's count in nanoseconds), and
// how often a second the frames move to row 5 to draw its changed fields
// (TOP and BIAS: two moves a frame).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/paired.h"

namespace {

using Clock = std::chrono::steady_clock;

// Shares of 1 to 7 totalling 804: the rounding of `one` keeps the bias
// swinging between -1 and -.5.
std::string SwingingTable() {
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("dicewright-bench-" + std::to_string(getpid()) + "-swing.tin"))
          .string();
  std::ofstream table(path, std::ios::binary);
  table << "A table whose search swings\r\n";
  for (int i = 1; i <= 200; ++i)
    table << "Result " << i << " {" << 1 + (3 * i) % 7 << "}\r\n";
  return path;
}

// The nanoseconds the process has run on a CPU.
long long CpuNanoseconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  stat >> ns;
  return ns;
}

// Reads what the terminal shows for `span`, or until `until` has come;
// appends it to `seen`. False when the program closed the terminal.
bool ReadFor(int master, std::string& seen, Clock::duration span,
             const char* until = nullptr) {
  const auto deadline = Clock::now() + span;
  char buffer[4096];
  while (Clock::now() < deadline) {
    if (until != nullptr && seen.find(until) != std::string::npos) return true;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd descriptor{master, POLLIN, 0};
    const int ready = poll(&descriptor, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  return until == nullptr || seen.find(until) != std::string::npos;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1))
    ++count;
  return count;
}

void SwingForEver(benchmark::State& state) {
  const std::string table = SwingingTable();
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    execl(DICEWRIGHT_BINARY, DICEWRIGHT_BINARY, table.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  bool ok = ReadFor(master, seen, std::chrono::seconds(5), "Quit") &&
            write(master, "\r", 1) == 1 &&
            ReadFor(master, seen, std::chrono::seconds(5), "MODIFY");
  // The first passes find the swing; what follows is the swing alone.
  if (ok) ok = ReadFor(master, seen, std::chrono::milliseconds(300));
  std::vector<double> shares_of_core;
  std::vector<double> row5_per_second;
  for (auto _ : state) {
    if (!ok) break;
    seen.clear();
    const long long cpu_before = CpuNanoseconds(child);
    const auto begin = Clock::now();
    ok = ReadFor(master, seen, std::chrono::milliseconds(500));
    const double wall =
        std::chrono::duration<double>(Clock::now() - begin).count();
    const long long cpu = CpuNanoseconds(child) - cpu_before;
    state.SetIterationTime(wall);
    shares_of_core.push_back(static_cast<double>(cpu) * 1e-9 / wall);
    row5_per_second.push_back(static_cast<double>(Count(seen, "\x1b[5;")) /
                              wall);
  }
  kill(child, SIGTERM);
  ReadFor(master, seen, std::chrono::seconds(2));
  close(master);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::error_code ignored;
  std::filesystem::remove(table, ignored);
  if (!ok) {
    state.SkipWithError("the program did not reach its search");
    return;
  }
  state.counters["core_percent"] = Median(shares_of_core) * 100;
  state.counters["row5_per_s"] = Median(row5_per_second);
}

BENCHMARK(SwingForEver)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

}  // namespace
