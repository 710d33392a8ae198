// The game master's screen against a frame's time: its first frame for a
// folder of 200 tables in a pseudo-terminal, beside the minimal curses
// program's first screen as interleaved pairs; then a roll on a web of
// tables 16 deep and a new size, each from the key or the size to the
// bytes of the frame that shows it, in process. A frame at 60 a second has
// 16.7 ms; the first frame is due within 100 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/play_screen.h"
#include "app/play_session.h"
#include "app/play_tables.h"
#include "bench/paired.h"
#include "bench/terminal_reading.h"
#include "platform/frame_writer.h"
#include "platform/pc_keys.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for the run, removed at the end.
struct BenchFolder {
  fs::path path;
  BenchFolder()
      : path(fs::temp_directory_path() /
             ("dicewright-play-bench-" + std::to_string(getpid()))) {
    fs::create_directories(path);
  }
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
  }
};

// 200 tables of 20 results each, a few of them rolling dice.
const BenchFolder& TwoHundredTables() {
  static const BenchFolder folder = [] {
    BenchFolder made;
    for (int table = 0; table < 200; ++table) {
      std::string text = "Table " + std::to_string(table) + "\n";
      for (int result = 0; result < 20; ++result)
        text += "Result " + std::to_string(result) + " of [[2d6]] things {" +
                std::to_string(result + 1) + "}\n";
      made.Write("t" + std::to_string(table) + ".tin", text);
    }
    return made;
  }();
  return folder;
}

// The seconds to the last byte of the first frame in a terminal of 100 x 30,
// or -1.
double FirstFrame(const std::vector<const char*>& argv,
                  const std::vector<std::string>& texts, char quit) {
  const bench::FirstFrame frame =
      bench::RunToFirstFrame(argv, 30, 100, texts, quit);
  return frame.ok ? frame.seconds : -1;
}

void FirstFrameOf200Tables(benchmark::State& state) {
  const std::string folder = TwoHundredTables().path.string();
  RunPairs(
      state,
      [&] {
        return FirstFrame({DICEWRIGHT_BINARY, "play", folder.c_str()},
                          {"200 tables", "? keys"}, 'q');
      },
      [] {
        return FirstFrame({MINIMAL_CURSES_BINARY}, {"Main Menu", "Quit"}, 'Q');
      });
}

BENCHMARK(FirstFrameOf200Tables)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

TerminalCapabilities Xterm() {
  TerminalCapabilities terminal;
  terminal.clear_screen = "\x1b[H\x1b[2J";
  terminal.cursor_address = "\x1b[%i%p1%d;%p2%dH";
  terminal.normal = "\x1b(B\x1b[m";
  terminal.default_colours = "\x1b[39;49m";
  terminal.foreground = "\x1b[3%p1%dm";
  terminal.background = "\x1b[4%p1%dm";
  terminal.clear_to_line_end = "\x1b[K";
  terminal.erases_in_colour = true;
  terminal.wraps = true;
  terminal.wraps_late = true;
  terminal.foregrounds = 8;
  return terminal;
}

// A table that rolls on one that rolls on one ... 16 below it, each result
// with dice of its own.
const BenchFolder& DeepWeb() {
  static const BenchFolder folder = [] {
    BenchFolder made;
    for (int depth = 0; depth <= 16; ++depth) {
      std::string text = "Depth " + std::to_string(depth) + "\n";
      for (int result = 0; result < 6; ++result) {
        text += "level " + std::to_string(depth) + " with [[3d6]] coins";
        if (depth < 16)
          text += " and [[d" + std::to_string(depth + 1) + ".tin]]";
        text += " {1}\n";
      }
      made.Write("d" + std::to_string(depth) + ".tin", text);
    }
    return made;
  }();
  return folder;
}

// From Enter to the bytes of the frame that shows the roll.
void RollOnA16DeepWeb(benchmark::State& state) {
  const PlayTables tables({(DeepWeb().path / "d0.tin").string()});
  if (!tables.tables()[0].problem.empty()) {
    state.SkipWithError(tables.tables()[0].problem.c_str());
    return;
  }
  PlaySession session(tables, 1);
  session.SetLayout(LayOut(40, 160));
  FrameWriter writer(Xterm());
  writer.Forget(40, 160);
  std::size_t bytes = 0;
  for (auto _ : state) {
    session.Key(keys::kEnter);
    bytes += writer.Frame(DrawPlay(session)).size();
  }
  state.counters["frame_bytes"] = benchmark::Counter(
      static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

BENCHMARK(RollOnA16DeepWeb)->Unit(benchmark::kMicrosecond);

// From a new size to the bytes of the whole frame at it, the sizes taken in
// turn.
void ResizeRedrawn(benchmark::State& state) {
  const PlayTables tables({(DeepWeb().path / "d0.tin").string(),
                           (DeepWeb().path / "d5.tin").string()});
  PlaySession session(tables, 1);
  for (int i = 0; i < 50; ++i) session.Key(keys::kEnter);
  FrameWriter writer(Xterm());
  const int sizes[][2] = {{30, 100}, {60, 200}, {16, 60}};
  std::size_t turn = 0;
  for (auto _ : state) {
    const auto& size = sizes[turn++ % 3];
    writer.Forget(size[0], size[1]);
    session.SetLayout(LayOut(size[0], size[1]));
    benchmark::DoNotOptimize(writer.Frame(DrawPlay(session)));
  }
}

BENCHMARK(ResizeRedrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
