#include "app/menu.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/generate.h"
#include "app/model.h"
#include "app/reader.h"
#include "app/status.h"
#include "app/view.h"
#include "app/writers.h"
#include "files/select.h"
#include "platform/pc_keys.h"
#include "toolkit/command.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/error_report.h"
#include "toolkit/prompts.h"
#include "toolkit/run_error.h"

namespace {

constexpr int kHeading = kCyan;
constexpr int kAvailable = kWhite;
constexpr int kUnavailable = kDarkGrey;
constexpr int kNote = kYellow;

// An empty item, the key text at column 15, the action text at column 29.
void MenuLine(std::string_view key, std::string_view action, int colour) {
  SetColour(colour);
  Print("", Ending::Zone);
  Print(key, Ending::Zone);
  Print(action);
}

// The rows of the note on what the loaded table's texts lose to their
// columns, broken where a reader pauses; none when nothing was cut.
std::vector<std::string> CutNoteRows(const LoadCuts& cuts) {
  const bool results = cuts.cut_results > 0;
  if (!results && !cuts.title_cut) return {};
  std::vector<std::string> rows;
  if (results)
    rows.push_back(std::to_string(cuts.cut_results) + " of " +
                   std::to_string(cuts.results) +
                   (cuts.results == 1 ? " result" : " results") +
                   (cuts.cut_results == 1 ? " is" : " are") + " longer than " +
                   std::to_string(kResultWidth) +
                   (cuts.title_cut ? " columns," : " columns;"));
  if (cuts.title_cut)
    rows.push_back(std::string(results ? "the" : "The") +
                   " title is longer than " + std::to_string(kTitleWidth) +
                   (results ? ";" : " columns;"));
  const std::string first =
      results && cuts.title_cut
          ? std::to_string(kResultWidth) + " and " + std::to_string(kTitleWidth)
          : std::to_string(results ? kResultWidth : kTitleWidth);
  rows.push_back(std::string("the screen, .TXT and .HTM show ") +
                 (results ? "their" : "its") + " first " + first);
  rows.push_back(std::string("(dicewright export keeps ") +
                 (results ? "them" : "it") + " whole)");
  return rows;
}

// The rows of the note on a table read from another tool's file; none for
// a table-input file.
std::vector<std::string> OriginNoteRows(const LoadOrigin& origin) {
  if (origin.format.empty()) return {};
  std::vector<std::string> rows{"Read from " + origin.format +
                                ", as dicewright export --format tin"};
  rows.push_back(origin.ranged ? "writes it: each range's width is its shares"
                               : "writes it: each weight is its shares");
  return rows;
}

// Below the items, from the key column, until the next load.
void ShowLoadNotes() {
  std::vector<std::string> rows = OriginNoteRows(LastLoadOrigin());
  const std::vector<std::string> cut = CutNoteRows(LastLoadCuts());
  rows.insert(rows.end(), cut.begin(), cut.end());
  if (rows.empty()) return;
  SetColour(kNote);
  PrintLine();
  for (const std::string& row : rows) {
    Print("", Ending::Zone);
    Print(row);
  }
  SetColour(kAvailable);
}

void DrawMenu() {
  ClearViewport();
  StatusHeader();
  ShowTitle("Main Menu", 5, kGreen);
  PrintLine();
  PrintLine();
  const int generated = TableGenerated == 1 ? kAvailable : kUnavailable;
  const int loaded = TableLoaded == 1 ? kAvailable : kUnavailable;
  MenuLine("Press", "Action", kHeading);
  MenuLine("1", "Read in a .TIN file", kAvailable);
  MenuLine("2", "Edit a .TIN file", kAvailable);
  MenuLine("4", "Write .TXT file", generated);
  MenuLine("5", "View generated table", generated);
  MenuLine("6", "Write .HTM output", generated);
  MenuLine("ENTER", "Generate", loaded);
  SetColour(kAvailable);
  PrintLine();
  MenuLine("Q", "Quit", kAvailable);
  ShowLoadNotes();
}

std::string AcceptedKeys() {
  std::string accepted = "123+Q";
  if (TableLoaded == 1) accepted += keys::kEnter;
  if (TableGenerated == 1) accepted += "456";
  return accepted;
}

void EditTableInput() {
  const std::string path =
      SelectFile("Select input file to edit", CurrentDirectory(), "TIN", "N");
  // The table in memory stays as it is; the user reads the file in again.
  if (!path.empty()) RunCommand("NOTEPAD " + path);
}

void RunAction(const std::string& key) {
  if (key == "1") {
    ReadTableInput("");
  } else if (key == "2") {
    EditTableInput();
  } else if (key == "3") {
    RunCommand("SORT");
  } else if (key == "4") {
    WriteTextTable();
  } else if (key == "5") {
    ViewTable();
  } else if (key == "6") {
    WriteHtmlTable();
  } else if (key == keys::kEnter) {
    GenerateRanges();
  }
}

// After an action failed: files it left open are abandoned (their old
// contents stay), the table and its flags are as they were before it, the
// report stays until a key, and the menu is drawn on the whole screen in
// the start colours, with no option colours or choices left over.
void ReturnFromError(const RunTimeError& error) {
  CloseAllChannels();
  ReturnToKeptModel();
  ShowErrorReport(error, ReportEnd::Menu);
  SetColour(kWhite, kBlack);
  ResetViewport();
  ResetSharedWords();
}

}  // namespace

void ProgramStart() {
  ProgramVersion = kVersion;
  // A path on the command line is read before the menu is first drawn.
  const std::string tail = CommandTail();
  if (!tail.empty()) ReadTableInput(tail);
  MainMenu();
}

void MainMenu() {
  for (;;) {
    DrawMenu();
    // KeyChoice ends the program on Q itself, and answers + with "" after
    // blanking the screen; the next cycle draws it again.
    const std::string key = KeyChoice(AcceptedKeys());
    // A mistake in an action never ends the session. Q and the signals are
    // no run-time errors: they still end the program.
    KeepModel();
    try {
      RunAction(key);
    } catch (const RunTimeError& error) {
      ReturnFromError(error);
    }
  }
}
