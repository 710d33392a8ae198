#include "app/program_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/model.h"
#include "app/reader.h"
#include "files/select.h"
#include "platform/hostfs.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/command.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/prompts.h"
#include "toolkit/run_error.h"
#include "toolkit/values.h"

namespace {

template <class Step>
int ErrorOf(Step step) {
  try {
    step();
  } catch (const RunTimeError& error) {
    return error.number();
  }
  return 0;
}

class ProgramState : public ScreenTest {
 protected:
  void TearDown() override {
    ResetProgramState();
    ScreenTest::TearDown();
  }

  ScopedEnvironment env;
  ScratchDirectory scratch;
};

// Each module's state, moved away from its start, is back at the start after
// one reset: a module left out of the reset shows here.
TEST_F(ProgramState, OneResetStartsEveryModuleAgain) {
  ASSERT_FALSE(scratch.path().empty());
  scratch.Write("a.tin", "line\r\n");
  scratch.Write("long.tin", "Long\r\n" + std::string(70, 'x') + " {1}\r\n");
  env.Set("DICEWRIGHT_DRIVES", "T=" + scratch.path());
  hostfs::ReloadDrives();
  ReadTableInput("T:\\LONG.TIN");
  ASSERT_EQ(LastLoadCuts().cut_results, 1);
  OpenForInput("T:\\A.TIN", 1);
  OpenForOutput("T:\\B.TIN", 2);
  Print(2, "half a table");
  ASSERT_EQ(FirstMatch("T:\\*.TIN"), "A.TIN");
  hostfs::InjectFault(hostfs::Operation::Read, 1, EIO);
  // The drives are read again at the reset, not before.
  env.Set("DICEWRIGHT_DRIVES", "U=" + scratch.path());
  std::vector<std::string> words = {"dicewright", "loot.tin"};
  std::vector<char*> argv = {words[0].data(), words[1].data()};
  SetCommandLine(2, argv.data());
  NextRandom();
  SetColour(4, 1);
  MoveCursor(10, 5);
  Print("text", Ending::None);
  SetClosingText("a report\r\n");
  ChoiceCode = 3;
  ModeWord = "RADIO";
  KeyWord = "ESC";
  ListFg = 4;
  ListBg = 1;
  LastDirectory = "T:\\";
  TableHeader.title = "Treasure";
  TableHeader.records = 1;
  EntryTable[1].shares = 5;
  TableLoaded = 1;
  TableGenerated = 1;
  ProgramVersion = 8.4f;

  ResetProgramState();

  // Disk: every channel closed, the unfinished output abandoned, no search.
  EXPECT_EQ(ErrorOf([] { ReadLine(1); }), 52);
  EXPECT_EQ(ErrorOf([] { Print(2, "more"); }), 52);
  EXPECT_EQ(ErrorOf([] { NextMatch(); }), 5);
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
    entries.push_back(entry.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"a.tin", "long.tin"}));
  // Host file system: no fault armed, nothing counted, the drives read again.
  EXPECT_EQ(hostfs::OperationCount(hostfs::Operation::Read), 0);
  EXPECT_EQ(hostfs::DriveRoot('T'), "");
  EXPECT_EQ(hostfs::DriveRoot('U'),
            std::filesystem::canonical(scratch.path()).string());
  OpenForInput("U:\\A.TIN", 1);
  EXPECT_EQ(ReadLine(1), "line");
  CloseChannel(1);
  // Console.
  EXPECT_EQ(RowTrimmed(10), "");
  EXPECT_EQ(AttrAt(10, 5), 0x07);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(ForegroundColour(), 7);
  EXPECT_EQ(BackgroundColour(), 0);
  EXPECT_EQ(ViewportTop(), 1);
  EXPECT_EQ(ViewportBottom(), 24);
  EXPECT_EQ(ClosingText(), "");
  // Command line and random generator.
  EXPECT_EQ(CommandTail(), "");
  EXPECT_EQ(NumberText(NextRandom()), " .7055475");
  // Shared words and the selector's memory.
  EXPECT_EQ(ChoiceCode, 0);
  EXPECT_EQ(ModeWord, "");
  EXPECT_EQ(KeyWord, "");
  EXPECT_EQ(ListFg, 0);
  EXPECT_EQ(ListBg, 0);
  EXPECT_EQ(LastDirectory, "");
  // Table model.
  EXPECT_EQ(TableHeader.title.str(), std::string(80, '\0'));
  EXPECT_EQ(TableHeader.records, 0);
  EXPECT_EQ(EntryTable[1].shares, 0);
  EXPECT_EQ(TableLoaded, 0);
  EXPECT_EQ(TableGenerated, 0);
  EXPECT_EQ(ProgramVersion, 0);
  // The reader's note on what the last load cut.
  EXPECT_EQ(LastLoadCuts().cut_results, 0);
  EXPECT_EQ(LastLoadCuts().results, 0);
}

}  // namespace
