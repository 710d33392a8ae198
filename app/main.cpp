// Dicewright: weighted result lists into random-result tables for one die.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/menu.h"
#include "app/model.h"
#include "platform/terminal.h"
#include "toolkit/command.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/error_report.h"
#include "toolkit/run_error.h"
#include "toolkit/values.h"

namespace {

constexpr const char* kUsage =
    "Usage: dicewright [TABLE.TIN]\n"
    "       dicewright --help | --version\n"
    "\n"
    "Turns a list of results with weights (\"Copper coins {70}\") into a\n"
    "random-result table for one die, shows it, and writes it as .TXT or .HTM.\n"
    "A table-input file named on the command line is loaded at start.\n"
    "Needs a terminal of at least 80 columns and 25 rows.\n"
    "\n"
    "Environment:\n"
    "  DICEWRIGHT_DRIVES  more drives besides C: (the root /), as\n"
    "                     letter=directory pairs separated by \";\",\n"
    "                     e.g. D=/srv/tables;A=/media/floppy\n"
    "  COMSPEC            command processor for NOTEPAD and SORT (run with /C)\n"
    "  VISUAL, EDITOR     the editor NOTEPAD opens (else editor, nano or vi)\n"
    "  ESCDELAY           milliseconds to wait after Esc (default 25)\n"
    "\n"
    "Exit status:\n"
    "  0    normal end (Q), --help, --version\n"
    "  1    no terminal to draw on, or one of a type that cannot show the "
    "screen\n"
    "  255  the table named on the command line could not be read, or\n"
    "       another run-time error ended the program\n";

bool IsOption(int argc, char** argv, const char* option) {
  return argc == 2 && std::strcmp(argv[1], option) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (IsOption(argc, argv, "--help") || IsOption(argc, argv, "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (IsOption(argc, argv, "--version")) {
    std::puts(("Dicewright" + NumberText(kVersion)).c_str());
    return 0;
  }
  SetCommandLine(argc, argv);

  std::string why;
  auto terminal = TerminalDevice::Open(why);
  if (!terminal) {
    std::fprintf(stderr, "dicewright: %s\n", why.c_str());
    return 1;
  }
  SetDevice(terminal.get());

  int exit_code = 0;
  try {
    ProgramStart();
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
  } catch (const RunTimeError& error) {
    exit_code = 255;
    ShowErrorReport(error, ReportEnd::System, StandardStreamsAreTerminal());
  }
  // A file still open for output at the end is abandoned: its old contents
  // stay as they were.
  CloseAllChannels();
  terminal->Close(ClosingText());
  SetDevice(nullptr);
  return exit_code;
}
