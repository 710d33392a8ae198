#include "platform/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_directory.h"

namespace {

using Words = std::vector<std::string>;

std::string Mapped(const std::string& dos_path) { return "/host/" + dos_path; }

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  EXPECT_EQ(Plan(""), (Words{"/opt/dos/command"}));
}

TEST_F(ShellTest, OwnProcessorResolvesItsCommands) {
  env.Set("EDITOR", "ed");
  struct Case {
    std::string command;
    Words argv;
    bool processor;
  } cases[] = {
      {"SORT", {"sort"}, false},
      {"sort", {"sort"}, false},
      {"NOTEPAD C:\\T\\A.TIN", {"ed", "/host/C:\\T\\A.TIN"}, false},
      {"  notepad   C:\\MY FILE.TIN  ", {"ed", "/host/C:\\MY FILE.TIN"}, false},
      {"NOTEPAD", {"ed"}, false},
      {"", {"/bin/bash"}, true},
      {"NOTEPADS x", {"/bin/sh", "-c", "NOTEPADS x"}, true},
      {"SORT < A.TXT", {"/bin/sh", "-c", "SORT < A.TXT"}, true},
      {"echo $HOME; ls", {"/bin/sh", "-c", "echo $HOME; ls"}, true},
  };
  for (const Case& c : cases) {
    CommandPlan plan = PlanCommand(c.command, Mapped);
    EXPECT_EQ(plan.argv, c.argv) << "command \"" << c.command << "\"";
    EXPECT_EQ(plan.processor, c.processor) << "command \"" << c.command << "\"";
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
  env.Set("VISUAL", "  ");
  EXPECT_EQ(Plan("NOTEPAD X.TIN"), (Words{"vim", "/host/X.TIN"}));
}

TEST_F(ShellTest, WithoutEditorVariablesTheFirstEditorOnPathServes) {
  scratch.Write("editor", "", 0644);  // not executable: passed over
  scratch.Write("nano", "#!/bin/sh\n", 0755);
  scratch.Write("vi", "#!/bin/sh\n", 0755);
  env.Set("PATH", "/nonexistent:" + scratch.path());
  EXPECT_EQ(Plan("NOTEPAD X.TIN"), (Words{"nano", "/host/X.TIN"}));
  scratch.Write("editor", "#!/bin/sh\n", 0755);
  EXPECT_EQ(Plan("NOTEPAD X.TIN"), (Words{"editor", "/host/X.TIN"}));
}

TEST_F(ShellTest, ExitStatusOfTheCommandComesBack) {
  CommandOutcome outcome = RunCommandLine("exit 3", Mapped);
  EXPECT_EQ(outcome.start, CommandStart::Started);
  EXPECT_EQ(outcome.exit_code, 3);
}

TEST_F(ShellTest, ProcessorThatCannotStartIsAFailureToStart) {
  env.Set("COMSPEC", scratch / "missing");
  EXPECT_EQ(RunCommandLine("SORT", Mapped).start, CommandStart::Failed);
  env.Set("COMSPEC", scratch.Write("plain", "not a program", 0644));
  EXPECT_EQ(RunCommandLine("SORT", Mapped).start, CommandStart::Failed);
}

// A missing editor is the command's failure, as a shell reports a missing
// program: the command ran and gave status 127.
TEST_F(ShellTest, MissingEditorIsTheCommandsFailure) {
  env.Set("VISUAL", scratch / "no-such-editor");
  CommandOutcome outcome = RunCommandLine("NOTEPAD A.TIN", Mapped);
  EXPECT_EQ(outcome.start, CommandStart::Started);
  EXPECT_EQ(outcome.exit_code, 127);
}

}  // namespace
