/*
 * Runs RunCommand against small shell scripts in a scratch directory and checks what reaches them,
 * what the terminal is asked to do and what the screen says afterwards. A test picks the program
 * through COMSPEC or VISUAL, or leaves both unset for the host's shell. The recording script
 * leaves its arguments in a file that Arguments reads back, while the recording device keeps the
 * order of terminal calls. The closing test covers how the program's own arguments become the
 * command tail.
 */
#include "toolkit/command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/hostfs.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_directory.h"
#include "toolkit/console.h"
#include "toolkit/run_error.h"

namespace {

// Records the order in which the terminal is handed over and shown again.
class RecordingDevice final : public Device {
 public:
  void Present(const ScreenCells&) override { events.push_back("present"); }
  std::string PollKey() override { return ""; }
  // Answers at once with a carriage return, so a notice that waits for a key cannot hang the test.
  std::string WaitKey() override {
    events.push_back("wait");
    return "\r";
  }
  bool WaitForKey(int) override { return false; }
  void Suspend() override { events.push_back("suspend"); }
  void Resume() override { events.push_back("resume"); }
  void DiscardKeys() override { events.push_back("discard"); }
  std::vector<std::string> events;
};

// Gives 0 when the command raises no RunTimeError. Other exceptions pass through and fail the
// test.
int ErrorNumber(const std::string& command) {
  try {
    RunCommand(command);
  } catch (const RunTimeError& error) {
    return error.number();
  }
  return 0;
}

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Values inherited from the user's shell could otherwise decide which program a command
    // starts.
    for (const char* name : {"COMSPEC", "VISUAL", "EDITOR"}) env.Clear(name);
    // Writes each argument on a line of its own, in brackets.
    recorder =
        scratch.Write("record",
                      "#!/bin/sh\n"
                      ": > '" +
                          scratch / "args" +
                          "'\n"
                          "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" +
                          scratch / "args" + "'; done\n",
                      0755);
    ResetConsole();
    SetDevice(&device);
  }
  // The device is a member of the fixture, so the console must let go of it before the fixture is
  // destroyed.
  void TearDown() override { SetDevice(nullptr); }
  std::string Arguments() const { return scratch.Read("args"); }

  ScopedEnvironment env;
  ScratchDirectory scratch;
  // The script empties the args file before it writes, so Arguments shows the latest run alone.
  std::string recorder;
  RecordingDevice device;
};

TEST_F(CommandTest, ComspecRunsWithSlashCAndTheCommand) {
  env.Set("COMSPEC", recorder);
  RunCommand("NOTEPAD C:\\TABLES\\A.TIN");
  EXPECT_EQ(Arguments(), "[/C]\n[NOTEPAD C:\\TABLES\\A.TIN]\n");
  // An empty command starts the processor without arguments, not even /C. Had the script not run,
  // the args file would still hold the lines of the first command.
  RunCommand("");
  EXPECT_EQ(Arguments(), "");
}

TEST_F(CommandTest, TerminalIsHandedOverAndTheScreenDrawnAgain) {
  env.Set("COMSPEC", recorder);
  MoveCursor(7, 12);
  RunCommand("SORT");
  EXPECT_EQ(device.events,
            (std::vector<std::string>{"suspend", "resume", "present"}));
  EXPECT_EQ(CursorRow(), 7);
  EXPECT_EQ(CursorColumn(), 12);
}

TEST_F(CommandTest, NotepadGetsTheHostPathAsOneArgument) {
  // The variable may carry options: the blank splits off -w as an argument of its own, ahead of
  // the file.
  env.Set("VISUAL", recorder + " -w");
  // A shell that saw this name bare would split it, run touch or trip over the quotes. It has to
  // arrive as one bracketed argument.
  std::string host_path = scratch.Write("a;b $(touch x) 'q'.tin", "t\n");
  const std::string dos_path = hostfs::DosPathOf(host_path).path;
  ASSERT_EQ(dos_path.find(' '), std::string::npos) << dos_path;
  RunCommand("NOTEPAD " + dos_path);
  EXPECT_EQ(Arguments(), "[-w]\n[" + host_path + "]\n");
}

TEST_F(CommandTest, ComspecCommandOfMoreThan124CharactersIsError5) {
  env.Set("COMSPEC", recorder);
  // One character over the limit is refused before the terminal is suspended; 124 characters still
  // go through whole.
  EXPECT_EQ(ErrorNumber(std::string(125, 'x')), 5);
  EXPECT_TRUE(device.events.empty()) << "nothing may run";
  EXPECT_EQ(ErrorNumber(std::string(124, 'x')), 0);
  EXPECT_EQ(Arguments(), "[/C]\n[" + std::string(124, 'x') + "]\n");
}

// The limit is the DOS command processor's: a table in a deep directory
// still reaches the host's editor.
TEST_F(CommandTest, HostCommandsTakeAnyLength) {
  env.Set("VISUAL", recorder);
  std::string directory = scratch.path();
  // Levels 0 to 9 add 7 characters and 10 to 15 add 8, so the host path grows by 118. The
  // assertion below makes sure that the command with the DOS path is over 124 too.
  for (int level = 0; level < 16; ++level) {
    directory += "/level" + std::to_string(level);
    std::filesystem::create_directory(directory);
  }
  const std::string host_path = directory + "/table.tin";
  std::ofstream(host_path) << "Title\r\n";
  const std::string command = "NOTEPAD " + hostfs::DosPathOf(host_path).path;
  ASSERT_GT(command.size(), 124u);
  EXPECT_EQ(ErrorNumber(command), 0);
  EXPECT_EQ(Arguments(), "[" + host_path + "]\n");
}

struct FailureCase {
  const char* name;
  const char* comspec;  // a file of the scratch directory, or ""
  const char* visual;   // likewise
  // The command, with # for the scratch directory's DOS path.
  const char* command;
  // What the screen says, with @ for the scratch directory's host path.
  const char* notice;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// The search goes on after the inserted text, so a mark inside the replacement is left alone. With
// "/tmp/x" for @, "@/fails @/a.tin" becomes "/tmp/x/fails /tmp/x/a.tin".
std::string Replaced(std::string text, char mark, const std::string& by) {
  for (std::size_t at = text.find(mark); at != std::string::npos;
       at = text.find(mark, at + by.size()))
    text.replace(at, 1, by);
  return text;
}

class CommandFailureTest : public CommandTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CommandFailureTest, ScreenSaysHowItEndedUntilAKey) {
  const FailureCase& c = GetParam();
  scratch.Write("fails", "#!/bin/sh\nexit 3\n", 0755);
  // Without an execute permission bit the start fails with "Permission denied"; "missing" is not
  // written at all, which gives the other start failure.
  scratch.Write("plain", "not a program", 0644);
  scratch.Write("a.tin", "Title\r\n");
  if (*c.comspec != '\0') env.Set("COMSPEC", scratch / c.comspec);
  if (*c.visual != '\0') env.Set("VISUAL", scratch / c.visual);
  // Colour 3 on 1 would show as attribute 0x13, so the check for 0x07 at the end proves that the
  // notice sets its own colours.
  SetColour(3, 1);
  MoveCursor(7, 12);
  RunCommand(Replaced(c.command, '#', hostfs::DosPathOf(scratch.path()).path));
  // Keys are discarded before the notice is waited on, so one typed while the command ran does not
  // dismiss it unread.
  EXPECT_EQ(device.events,
            (std::vector<std::string>{"suspend", "resume", "present", "discard",
                                      "present", "wait"}));
  // The notice from row 1, wrapped at column 80 when it is longer; a blank
  // row, then the question.
  std::string shown;
  int row = 1;
  // Full rows join without a separator, and the loop stops with row on the blank one. The question
  // is therefore on row + 1.
  for (; ScreenRowText(row) != std::string(80, ' '); ++row)
    shown += ScreenRowText(row);
  shown.erase(shown.find_last_not_of(' ') + 1);
  EXPECT_EQ(shown, Replaced(c.notice, '@', scratch.path()));
  EXPECT_EQ(ScreenRowText(row + 1),
            "Hit any key to continue" + std::string(57, ' '));
  EXPECT_EQ(CursorRow(), row + 1);
  EXPECT_EQ(CursorColumn(), 24);
  EXPECT_EQ(AttrAt(1, 1), 0x07);
}

// In the last case the form feed is shown as a question mark, and each single quote within the
// quoted command becomes '\'' as a shell would need it.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandFailureTest,
    ::testing::Values(
        FailureCase{"ProcessorMissing", "missing", "", "SORT",
                    "@/missing /C SORT could not be started: No such file or "
                    "directory"},
        FailureCase{"ProcessorNotAProgram", "plain", "", "SORT",
                    "@/plain /C SORT could not be started: Permission denied"},
        FailureCase{"ProcessorFails", "fails", "", "SORT",
                    "@/fails /C SORT ended with status 3"},
        FailureCase{"EditorMissing", "", "missing", "NOTEPAD #\\A.TIN",
                    "@/missing @/a.tin could not be started: No such file or "
                    "directory"},
        FailureCase{"EditorFails", "", "fails", "NOTEPAD #\\A.TIN",
                    "@/fails @/a.tin ended with status 3"},
        FailureCase{"ShellCommandFails", "", "", "exit 4",
                    "/bin/sh -c 'exit 4' ended with status 4"},
        FailureCase{"ControlCodesShownAsMarks", "", "",
                    "printf '\f' >/dev/null; exit 5",
                    "/bin/sh -c 'printf '\\''?'\\'' >/dev/null; exit 5' "
                    "ended with status 5"}),
    [](const auto& test) { return std::string(test.param.name); });

struct TailCase {
  std::vector<std::string> arguments;
  std::string tail;
};

// Arguments are joined by one blank. Leading blanks go but trailing ones stay, a carriage return
// ends the tail, and the byte 0xE9 is not changed by the upper-casing.
TEST(CommandTailTest, SkipsLeadingBlanksAndUppersLetters) {
  const TailCase cases[] = {
      {{}, ""},
      {{"  table.tin  "}, "TABLE.TIN  "},
      {{"c:\\tables\\Treasure.tin"}, "C:\\TABLES\\TREASURE.TIN"},
      {{"a.tin", "b"}, "A.TIN B"},
      {{"   "}, ""},
      {{"x.tin\rrest"}, "X.TIN"},
      {{"\xe9t\xe9.tin"}, "\xe9T\xe9.TIN"},
  };
  for (const TailCase& c : cases) {
    std::vector<std::string> words = {"dicewright"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    // The pointers lead into the strings of words, so words must not change once they are taken.
    // The null pointer ends the list as it does for main.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    SetCommandLine(static_cast<int>(words.size()), argv.data());
    EXPECT_EQ(CommandTail(), c.tail)
        << "arguments: " << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace
