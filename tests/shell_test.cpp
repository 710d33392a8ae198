/*
 * Checks how a DOS-style command line becomes an argument list for the host, what running that
 * list reports, and how it reads as shell text. The plan hangs on the environment: a set COMSPEC
 * gets every command tried here, otherwise SORT, NOTEPAD and the empty command are resolved
 * specially and the rest goes to /bin/sh. The fixture therefore pins the deciding variables before
 * each test. Two tests pass the plan on to RunPlannedCommand and look at its outcome.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_directory.h"

namespace {

using Words = std::vector<std::string>;

// The prefix marks which argument went through the path callback; the drive and backslashes stay,
// so C:\T\A.TIN becomes /host/C:\T\A.TIN.
std::string Mapped(const std::string& dos_path) { return "/host/" + dos_path; }

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Values inherited from the machine running the tests would otherwise pick another branch of
    // the plan.
    for (const char* name : {"COMSPEC", "VISUAL", "EDITOR"}) env.Clear(name);
    env.Set("SHELL", "/bin/bash");
  }
  Words Plan(const std::string& command) {
    return PlanCommand(command, Mapped).argv;
  }

  ScopedEnvironment env;
  ScratchDirectory scratch;
};

TEST_F(ShellTest, ComspecGetsSlashCAndTheCommandAsItStands) {
  env.Set("COMSPEC", "/opt/dos/command");
  EXPECT_EQ(Plan("NOTEPAD C:\\A B.TIN"),
            (Words{"/opt/dos/command", "/C", "NOTEPAD C:\\A B.TIN"}));
  // An empty command leaves out /C as well, so the processor starts with no arguments.
  EXPECT_EQ(Plan(""), (Words{"/opt/dos/command"}));
  EXPECT_TRUE(PlanCommand("SORT", Mapped).dos_processor);
}

TEST_F(ShellTest, OwnProcessorResolvesItsCommands) {
  env.Set("EDITOR", "ed");
  // Names match in either case but only as whole words, so NOTEPADS goes to /bin/sh. NOTEPAD takes
  // the trimmed rest of the line as one path, inner blanks included, while SORT with a redirection
  // is left whole for the shell.
  struct Case {
    std::string command;
    Words argv;
  } cases[] = {
      {"SORT", {"sort"}},
      {"sort", {"sort"}},
      {"NOTEPAD C:\\T\\A.TIN", {"ed", "/host/C:\\T\\A.TIN"}},
      {"  notepad   C:\\MY FILE.TIN  ", {"ed", "/host/C:\\MY FILE.TIN"}},
      {"NOTEPAD", {"ed"}},
      {"", {"/bin/bash"}},
      {"NOTEPADS x", {"/bin/sh", "-c", "NOTEPADS x"}},
      {"SORT < A.TXT", {"/bin/sh", "-c", "SORT < A.TXT"}},
      {"echo $HOME; ls", {"/bin/sh", "-c", "echo $HOME; ls"}},
  };
  for (const Case& c : cases) {
    CommandPlan plan = PlanCommand(c.command, Mapped);
    EXPECT_EQ(plan.argv, c.argv) << "command \"" << c.command << "\"";
    // The host's programs take a command line of any length.
    EXPECT_FALSE(plan.dos_processor) << "command \"" << c.command << "\"";
  }
}

TEST_F(ShellTest, EmptyCommandWithoutShellRunsBinSh) {
  env.Clear("SHELL");
  EXPECT_EQ(Plan(""), (Words{"/bin/sh"}));
}

TEST_F(ShellTest, EditorComesFromVisualThenEditorSplitIntoWords) {
  env.Set("EDITOR", "vim");
  env.Set("VISUAL", "code  -w --new-window");
  EXPECT_EQ(Plan("NOTEPAD X.TIN"),
            (Words{"code", "-w", "--new-window", "/host/X.TIN"}));
  // A blank VISUAL yields no words and counts as unset, so EDITOR is used.
  env.Set("VISUAL", "  ");
  EXPECT_EQ(Plan("NOTEPAD X.TIN"), (Words{"vim", "/host/X.TIN"}));
}

TEST_F(ShellTest, WithoutEditorVariablesTheFirstEditorOnPathServes) {
  scratch.Write("editor", "", 0644);  // not executable: passed over
  scratch.Write("nano", "#!/bin/sh\n", 0755);
  scratch.Write("vi", "#!/bin/sh\n", 0755);
  // Replacing PATH outright keeps the machine's own editors out of the search.
  env.Set("PATH", "/nonexistent:" + scratch.path());
  EXPECT_EQ(Plan("NOTEPAD X.TIN"), (Words{"nano", "/host/X.TIN"}));
  // Now executable, editor is chosen ahead of nano, just as nano was ahead of vi.
  scratch.Write("editor", "#!/bin/sh\n", 0755);
  EXPECT_EQ(Plan("NOTEPAD X.TIN"), (Words{"editor", "/host/X.TIN"}));
}

TEST_F(ShellTest, ExitStatusOfTheCommandComesBack) {
  CommandOutcome outcome = RunPlannedCommand(PlanCommand("exit 3", Mapped));
  EXPECT_EQ(outcome.start_failure, "");
  EXPECT_EQ(outcome.exit_code, 3);
  // The shell signals itself; SIGTERM is 15, so the expected code is 143.
  outcome = RunPlannedCommand(PlanCommand("kill -TERM $$", Mapped));
  EXPECT_EQ(outcome.exit_code, 128 + 15);
}

// The processor and the programs of our own processor alike: a program that
// cannot be started says why, whatever stands in for it.
TEST_F(ShellTest, ProgramThatCannotStartSaysWhy) {
  struct Case {
    const char* variable;
    std::string program;
    std::string failure;
  } cases[] = {
      {"COMSPEC", scratch / "missing", "No such file or directory"},
      {"COMSPEC", scratch.Write("plain", "not a program", 0644),
       "Permission denied"},
      {"VISUAL", scratch / "no-such-editor", "No such file or directory"},
  };
  for (const Case& c : cases) {
    // Without this the COMSPEC of the second case would still be set in the third, and VISUAL
    // would not be consulted.
    env.Clear("COMSPEC");
    env.Set(c.variable, c.program);
    CommandOutcome outcome =
        RunPlannedCommand(PlanCommand("NOTEPAD A.TIN", Mapped));
    EXPECT_EQ(outcome.start_failure, c.failure)
        << c.variable << "=" << c.program;
  }
}

TEST(CommandTextTest, QuotesWordsAsAShellReadsThem) {
  // Plain words stay bare. A single quote closes the quoting, appears escaped and reopens it, and
  // an empty word needs '' or it would vanish.
  struct Case {
    Words argv;
    std::string text;
  } cases[] = {
      {{"sort"}, "sort"},
      {{"nano", "/srv/t/a-b_c.tin"}, "nano /srv/t/a-b_c.tin"},
      {{"vi", "/srv/My tables.tin"}, "vi '/srv/My tables.tin'"},
      {{"/opt/command", "/C", "NOTEPAD C:\\A.TIN"},
       "/opt/command /C 'NOTEPAD C:\\A.TIN'"},
      {{"ed", "it's"}, "ed 'it'\\''s'"},
      {{"ed", ""}, "ed ''"},
      {{"ed", "$(x);y"}, "ed '$(x);y'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CommandText(c.argv), c.text) << ::testing::PrintToString(c.argv);
}

}  // namespace
