// The start to a drawn main menu in a pseudo-terminal of 80 x 25, beside a
// minimal curses program that draws the same text. Each iteration starts
// both, one after the other, so that both see the same load on the machine.
// Counters: the median times, their ratio, and the bytes that reached the
// terminal up to the menu's last row.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Start {
  bool ok = false;
  double seconds = 0;
  std::size_t bytes = 0;  // up to the last row of the menu
};

// Reads the terminal until both texts have arrived (or `timeout` passes);
// false when the program ended or fell silent first.
bool ReadUntil(int master, std::string& seen,
               std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[4096];
  while (seen.find("Main Menu") == std::string::npos ||
         seen.find("Quit") == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd descriptor{master, POLLIN, 0};
    if (poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) continue;
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

// Empties the terminal until the program has closed it, so that it never
// blocks on a full terminal on its way out.
void Drain(int master) {
  char buffer[4096];
  for (;;) {
    pollfd descriptor{master, POLLIN, 0};
    if (poll(&descriptor, 1, 2000) <= 0) return;
    if (read(master, buffer, sizeof buffer) <= 0) return;
  }
}

Start RunToMenu(const char* program) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  Start start;
  const auto begin = std::chrono::steady_clock::now();
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return start;
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  start.ok = ReadUntil(master, seen, std::chrono::seconds(5));
  start.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin)
          .count();
  start.bytes = seen.size();
  if (write(master, "Q", 1) != 1) start.ok = false;
  Drain(master);
  close(master);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) start.ok = false;
  return start;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle]
                                : (values[middle - 1] + values[middle]) / 2;
}

void StartToMainMenu(benchmark::State& state) {
  std::vector<double> program_times;
  std::vector<double> minimal_times;
  std::size_t frame_bytes = 0;
  std::size_t minimal_bytes = 0;
  for (auto _ : state) {
    Start program = RunToMenu(DICEWRIGHT_BINARY);
    Start minimal = RunToMenu(MINIMAL_CURSES_BINARY);
    if (!program.ok || !minimal.ok) {
      state.SkipWithError("a program did not draw its menu and end on Q");
      return;
    }
    state.SetIterationTime(program.seconds);
    program_times.push_back(program.seconds);
    minimal_times.push_back(minimal.seconds);
    frame_bytes = program.bytes;
    minimal_bytes = minimal.bytes;
  }
  const double program_median = Median(program_times);
  const double minimal_median = Median(minimal_times);
  state.counters["ms"] = program_median * 1e3;
  state.counters["minimal_ms"] = minimal_median * 1e3;
  state.counters["ratio"] = program_median / minimal_median;
  state.counters["first_frame_bytes"] = static_cast<double>(frame_bytes);
  state.counters["minimal_first_frame_bytes"] =
      static_cast<double>(minimal_bytes);
}

BENCHMARK(StartToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
