#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/cli.h"
#include "app/cli_subcommands.h"
#include "app/play_screen.h"
#include "app/play_session.h"
#include "app/play_tables.h"
#include "platform/terminal.h"
#include "platform/terminal_keys.h"
#include "table/die_roller.h"
#include "table/export_formats.h"

namespace cli {

namespace {

// NO_COLOR set to anything but "" asks for no colours.
bool ColoursWanted() {
  const char* no_colour = std::getenv("NO_COLOR");
  return no_colour == nullptr || *no_colour == '\0';
}

// A mouse report's meaning for the screen: a press of the left button
// chooses or rolls, the wheel scrolls.
void TakeMouse(PlaySession& session, const MouseReport& report) {
  if (!report.press) return;
  constexpr int kWheelUp = 64;
  constexpr int kWheelDown = 65;
  constexpr int kScrollLines = 3;
  // The modifier bits (Shift 4, Alt 8, Ctrl 16) do not change a click.
  const int button = report.button & ~(4 | 8 | 16);
  if (button == 0) session.Click(report.row, report.column);
  if (button == kWheelUp) session.Wheel(report.row, -kScrollLines);
  if (button == kWheelDown) session.Wheel(report.row, kScrollLines);
}

}  // namespace

int Play(const Invocation& run) {
  std::string error;
  const std::vector<std::string> paths = TablePaths(run.options.tables, error);
  if (!error.empty()) {
    run.err << "dicewright: " << error << "\n";
    return kExitTableFailed;
  }
  const PlayTables tables(paths);
  PlaySession session(tables,
                      run.options.seed ? *run.options.seed : RandomSeed());
  TerminalUse use;
  use.least_rows = kLeastRows;
  use.least_columns = kLeastColumns;
  use.mouse = true;
  use.resize_keys = true;
  use.colour = ColoursWanted();
  std::unique_ptr<TerminalDevice> terminal = TerminalDevice::Open(error, use);
  if (!terminal) {
    run.err << "dicewright: " << error << "\n";
    return kExitTableFailed;
  }
  for (;;) {
    const PlayLayout layout = LayOut(terminal->Rows(), terminal->Columns());
    session.SetLayout(layout);
    if (layout.fits) terminal->Present(DrawPlay(session));
    // Blocks in the system until a key, a click or a new size comes.
    const std::string key = terminal->WaitKey();
    if (key == kResizedKey) continue;
    if (const std::optional<MouseReport> report = MouseReportOf(key)) {
      TakeMouse(session, *report);
      continue;
    }
    if (!session.Key(key)) break;
  }
  terminal->Close();
  return kExitSuccess;
}

}  // namespace cli
