// The start to a drawn main menu in a pseudo-terminal of 80 x 25 on
// xterm-256color, beside a minimal curses program that draws the same rows,
// as interleaved pairs. The time and the bytes run to the last byte of the
// first frame: the output is read until the menu's texts have come and the
// terminal has then been quiet for a while.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/paired.h"
#include "bench/terminal_reading.h"

namespace {

using bench::Clock;
using bench::Drain;
using bench::ReadFrame;

struct Start {
  bool ok = false;
  double seconds = 0;     // to the last byte of the first frame
  std::size_t bytes = 0;  // of the first frame, whole
};

Start RunToMenu(const char* program) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  Start start;
  const auto begin = Clock::now();
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return start;
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  Clock::time_point last_byte = begin;
  start.ok = ReadFrame(master, {"Main Menu", "Quit"}, seen, last_byte);
  start.seconds = std::chrono::duration<double>(last_byte - begin).count();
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

void StartToMainMenu(benchmark::State& state) {
  std::size_t frame_bytes = 0;
  std::size_t minimal_bytes = 0;
  auto run = [](const char* program, std::size_t& bytes) {
    const Start start = RunToMenu(program);
    bytes = start.bytes;
    return start.ok ? start.seconds : -1.0;
  };
  RunPairs(
      state, [&] { return run(DICEWRIGHT_BINARY, frame_bytes); },
      [&] { return run(MINIMAL_CURSES_BINARY, minimal_bytes); });
  state.counters["first_frame_bytes"] = static_cast<double>(frame_bytes);
  state.counters["minimal_first_frame_bytes"] =
      static_cast<double>(minimal_bytes);
}

BENCHMARK(StartToMainMenu)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
