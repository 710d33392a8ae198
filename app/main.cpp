// Dicewright: weighted result lists into random-result tables for one die.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/menu.h"
#include "app/model.h"
#include "platform/byte_stream.h"
#include "platform/hostfs.h"
#include "platform/terminal.h"
#include "toolkit/command.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/error_report.h"
#include "toolkit/run_error.h"
#include "toolkit/values.h"

namespace {

constexpr const char* kUsageStart =
    "Usage: dicewright [TABLE.TIN]\n"
    "       dicewright --help | --version\n";
constexpr const char* kUsageRest =
    "\n"
    "Turns a list of results with weights (\"Copper coins {70}\") into a\n"
    "random-result table for one die, shows it, and writes it as .TXT or "
    ".HTM.\n"
    "A table-input file named on the command line is loaded at start; another\n"
    "tool's table (.json, .csv, .md) as its export to a table-input file.\n"
    "Needs a terminal of at least 80 columns and 25 rows.\n"
    "\n"
    "Subcommands, for scripts and other tools; none but play needs a terminal\n"
    "(a table file named like one is reached as ./export, ./roll and so on):\n"
    "  export   the generated table on standard output or in a file, as txt "
    "or\n"
    "           htm (the bytes of Write to .TXT and .HTM), html, md, csv or "
    "json\n"
    "  roll     rolls on the table and prints each value and its result\n"
    "  check    reports every problem of a table as FILE:LINE: message\n"
    "  book     many tables as one HTML page that prints and rolls offline\n"
    "  play     the game master's screen: the tables of a folder rolled on "
    "the\n"
    "           whole terminal, with a log of the session\n"
    "\"dicewright SUBCOMMAND --help\" tells more.\n"
    "\n"
    "Environment:\n"
    "  DICEWRIGHT_DRIVES  more drives besides C: (the root /), as\n"
    "                     letter=directory pairs separated by \";\",\n"
    "                     e.g. D=/srv/tables;A=/media/floppy\n"
    "  COMSPEC            command processor for NOTEPAD and SORT (run with "
    "/C)\n"
    "  VISUAL, EDITOR     the editor NOTEPAD opens (else editor, nano or vi)\n"
    "  ESCDELAY           milliseconds to wait after Esc (default 25)\n"
    "  NO_COLOR           set and not empty: play draws without colours\n"
    "\n"
    "Exit status:\n"
    "  0    normal end (Q), --help, --version; a subcommand that did its work\n"
    "  1    no terminal to draw on, or one of a type that cannot show the\n"
    "       screen; a table that a subcommand cannot read, generate or write\n"
    "       out\n"
    "  2    a subcommand's command line is wrong (an unknown option, a "
    "missing\n"
    "       argument)\n"
    "  255  the table named on the command line could not be read, or\n"
    "       another run-time error ended the program\n";

bool IsOption(int argc, char** argv, const char* option) {
  return argc == 2 && std::strcmp(argv[1], option) == 0;
}

// The text on standard output, and the exit status: 1, with a message, when
// it cannot be written (a full disk).
int WriteOut(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fputs("dicewright: standard output: the write failed\n", stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A first argument that is exactly a subcommand's name; a table file of
  // that name is reached as ./roll.
  if (argc >= 2 && IsSubcommand(argv[1])) {
    DescriptorSink out(STDOUT_FILENO);
    // Each message at once, after the output before it.
    DescriptorSink err(STDERR_FILENO, false, &out);
    DescriptorSource in(STDIN_FILENO);
    return RunSubcommand(std::vector<std::string>(argv + 1, argv + argc), out,
                         err, isatty(STDOUT_FILENO) == 1, in);
  }
  if (IsOption(argc, argv, "--help") || IsOption(argc, argv, "-h"))
    return WriteOut(std::string(kUsageStart) + kSubcommandUsage + kUsageRest);
  if (IsOption(argc, argv, "--version"))
    return WriteOut("Dicewright" + NumberText(kVersion) + "\n");
  SetCommandLine(argc, argv);
  // Named once at start, the working directory can still be named should
  // it be removed while the program runs. It takes a reading of every
  // directory on its path, which the first screen need not wait for.
  AfterNextFrame([] { hostfs::CurrentDirectory(0); });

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
