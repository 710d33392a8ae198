// The start to a drawn main menu in a pseudo-terminal of 80 x 25 on
// xterm-256color, beside a minimal curses program that draws the same rows,
// as interleaved pairs. The time and the bytes run to the last byte of the
// first frame: the output is read until the menu's texts have come and the
// terminal has then been quiet for a while.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/paired.h"
#include "bench/terminal_reading.h"

namespace {

void StartToMainMenu(benchmark::State& state) {
  std::size_t frame_bytes = 0;
  std::size_t minimal_bytes = 0;
  auto run = [](const char* program, std::size_t& bytes) {
    const bench::FirstFrame start =
        bench::RunToFirstFrame({program}, 25, 80, {"Main Menu", "Quit"}, 'Q');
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
