#include "toolkit/command.h"

#include "platform/hostfs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device.h"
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
  std::string WaitKey() override { return "\r"; }
  bool WaitForKey(int) override { return false; }
  void Suspend() override { events.push_back("suspend"); }
  void Resume() override { events.push_back("resume"); }
  std::vector<std::string> events;
};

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
  void TearDown() override {
    SetDevice(nullptr);
  }
  std::string Arguments() const { return scratch.Read("args"); }

  ScopedEnvironment env;
  ScratchDirectory scratch;
  std::string recorder;
  RecordingDevice device;
};

TEST_F(CommandTest, ComspecRunsWithSlashCAndTheCommand) {
  env.Set("COMSPEC", recorder);
  RunCommand("NOTEPAD C:\\TABLES\\A.TIN");
  EXPECT_EQ(Arguments(), "[/C]\n[NOTEPAD C:\\TABLES\\A.TIN]\n");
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
  env.Set("VISUAL", recorder + " -w");
  std::string host_path = scratch.Write("a;b $(touch x) 'q'.tin", "t\n");
  const std::string dos_path = hostfs::DosPathOf(host_path).path;
  ASSERT_EQ(dos_path.find(' '), std::string::npos) << dos_path;
  RunCommand("NOTEPAD " + dos_path);
  EXPECT_EQ(Arguments(), "[-w]\n[" + host_path + "]\n");
}

TEST_F(CommandTest, CommandOfMoreThan124CharactersIsError5) {
  env.Set("COMSPEC", recorder);
  EXPECT_EQ(ErrorNumber(std::string(125, 'x')), 5);
  EXPECT_TRUE(device.events.empty()) << "nothing may run";
  EXPECT_EQ(ErrorNumber(std::string(124, 'x')), 0);
  EXPECT_EQ(Arguments(), "[/C]\n[" + std::string(124, 'x') + "]\n");
}

TEST_F(CommandTest, ComspecThatCannotStartIsError5AfterTheScreenIsBack) {
  env.Set("COMSPEC", scratch / "missing");
  EXPECT_EQ(ErrorNumber("SORT"), 5);
  EXPECT_EQ(device.events,
            (std::vector<std::string>{"suspend", "resume", "present"}));
}

struct TailCase {
  std::vector<std::string> arguments;
  std::string tail;
};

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
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    SetCommandLine(static_cast<int>(words.size()), argv.data());
    EXPECT_EQ(CommandTail(), c.tail)
        << "arguments: " << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace
