#include "app/menu.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/model.h"
#include "files/select.h"
#include "platform/hostfs.h"
#include "table/parser.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/table_fixture.h"
#include "toolkit/command.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/prompts.h"
#include "toolkit/run_error.h"

namespace {

namespace fs = std::filesystem;

// Serves the script's keys and keeps the screen as it stood at every wait
// for a key, since Q clears it before the program ends.
class WaitRecorder final : public Device {
 public:
  explicit WaitRecorder(ScriptDevice& keys) : keys_(keys) {}
  void Present(const ScreenCells& cells) override { keys_.Present(cells); }
  std::string PollKey() override { return keys_.PollKey(); }
  std::string WaitKey() override {
    waits.push_back(ScreenModel());
    return keys_.WaitKey();
  }
  bool WaitForKey(int milliseconds) override {
    return keys_.WaitForKey(milliseconds);
  }

  std::vector<ScreenCells> waits;

 private:
  ScriptDevice& keys_;
};

std::string RowOf(const ScreenCells& cells, int row) {
  std::string text;
  for (const Cell& cell : cells[row - 1]) text += static_cast<char>(cell.ch);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int ColourAt(const ScreenCells& cells, int row, int column) {
  return cells[row - 1][column - 1].attr;
}

bool IsMainMenu(const ScreenCells& cells) {
  return RowOf(cells, 5) == std::string(35, ' ') + "Main Menu";
}

// The first row of the screen that starts with the text, 0 when none does.
int RowStarting(const ScreenCells& cells, const std::string& text) {
  for (int row = 1; row <= kScreenRows; ++row)
    if (RowOf(cells, row).starts_with(text)) return row;
  return 0;
}

class MenuTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ProgramVersion = 8.4f;
    SetDevice(&recorder);
    // The command processor is a script that notes its arguments, so that
    // no real command runs.
    char pattern[] = "/tmp/dwXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    work = pattern;
    noted = work / "noted";
    const fs::path processor = work / "processor";
    std::ofstream(processor)
        << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << noted.string() << "'\n";
    fs::permissions(processor, fs::perms::owner_all);
    const char* old = getenv("COMSPEC");
    had_comspec = old != nullptr;
    if (old) old_comspec = old;
    setenv("COMSPEC", processor.c_str(), 1);
    old_directory = fs::current_path();
  }

  void TearDown() override {
    hostfs::ClearFaults();
    fs::current_path(old_directory);
    if (had_comspec) {
      setenv("COMSPEC", old_comspec.c_str(), 1);
    } else {
      unsetenv("COMSPEC");
    }
    fs::remove_all(work);
    ScreenTest::TearDown();
  }

  // The command processor's arguments, or "" when it never ran.
  std::string Noted() const {
    std::ifstream in(noted);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static void LoadTreasure() {
    TableHeader.title = "Treasure";
    TableHeader.records = 3;
    EntryTable[1].result = "Copper coins";
    EntryTable[1].shares = 70;
    EntryTable[2].result = "Silver coins";
    EntryTable[2].shares = 25;
    EntryTable[3].result = "A gem";
    EntryTable[3].shares = 5;
    TableLoaded = 1;
  }

  // Runs the menu until Q ends it.
  void RunMenu(const std::vector<std::string>& keys) {
    Keys(keys);
    EXPECT_THROW(MainMenu(), ProgramEnd);
    EXPECT_EQ(device.KeysLeft(), 0u);
  }

  // The first wait from `from` on whose screen a row starts with the text;
  // the number of waits when there is none.
  std::size_t WaitShowing(const std::string& text, std::size_t from = 0) const {
    for (std::size_t wait = from; wait < recorder.waits.size(); ++wait)
      if (RowStarting(recorder.waits[wait], text) != 0) return wait;
    return recorder.waits.size();
  }

  WaitRecorder recorder{device};
  fs::path work;
  fs::path noted;
  fs::path old_directory;
  bool had_comspec = false;
  std::string old_comspec;
};

struct MenuState {
  const char* name;
  float loaded;
  float generated;
  int write_colour;     // items 4, 5, 6
  int generate_colour;  // ENTER
};

std::ostream& operator<<(std::ostream& out, const MenuState& c) {
  return out << c.name;
}

class MenuByState : public MenuTest,
                    public ::testing::WithParamInterface<MenuState> {};

TEST_P(MenuByState, RowsAndColours) {
  TableLoaded = GetParam().loaded;
  TableGenerated = GetParam().generated;
  RunMenu({"Q"});
  ASSERT_EQ(recorder.waits.size(), 1u);
  const ScreenCells& menu = recorder.waits.front();
  EXPECT_EQ(RowOf(menu, 1), std::string(31, ' ') + "Dicewright v 8.4");
  EXPECT_EQ(RowOf(menu, 3), std::string(80, '-'));
  EXPECT_TRUE(IsMainMenu(menu));
  EXPECT_EQ(ColourAt(menu, 5, 36), 2);
  EXPECT_EQ(RowOf(menu, 4), "");
  EXPECT_EQ(RowOf(menu, 6), "");
  EXPECT_EQ(RowOf(menu, 7), "");

  // The key at column 15, the action at column 29.
  struct Line {
    int row;
    std::string text;
    int colour;
  };
  const std::vector<Line> lines = {
      {8, "              Press         Action", 3},
      {9, "              1             Read in a .TIN file", 7},
      {10, "              2             Edit a .TIN file", 7},
      {11, "              4             Write .TXT file",
       GetParam().write_colour},
      {12, "              5             View generated table",
       GetParam().write_colour},
      {13, "              6             Write .HTM output",
       GetParam().write_colour},
      {14, "              ENTER         Generate", GetParam().generate_colour},
      {16, "              Q             Quit", 7}};
  for (const Line& line : lines) {
    SCOPED_TRACE("row " + std::to_string(line.row));
    EXPECT_EQ(RowOf(menu, line.row), line.text);
    EXPECT_EQ(ColourAt(menu, line.row, 15), line.colour);
    EXPECT_EQ(ColourAt(menu, line.row, 29), line.colour);
  }
  EXPECT_EQ(RowOf(menu, 15), "");
  EXPECT_EQ(RowOf(menu, 17), "");
}

INSTANTIATE_TEST_SUITE_P(Flags, MenuByState,
                         ::testing::Values(MenuState{"NoTable", 0, 0, 8, 8},
                                           MenuState{"Loaded", 1, 0, 8, 7},
                                           MenuState{"Generated", 1, 1, 7, 7}),
                         [](const auto& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST_F(MenuTest, WithoutATableOnlyOneTwoThreeCount) {
  // Each of these would leave the menu's screen if it were accepted; Enter
  // would end in a division by zero instead of Q.
  RunMenu({"4", "5", "6", keys::kEnter, "7", keys::kEsc, "Q"});
  for (const ScreenCells& screen : recorder.waits) {
    EXPECT_TRUE(IsMainMenu(screen));
  }
  EXPECT_EQ(Noted(), "");
}

TEST_F(MenuTest, LoadedTableGeneratesOnEnterAndOffersTheRest) {
  LoadTreasure();
  // 4, 5 and 6 are ignored; Enter generates (four passes poll, the fifth
  // succeeds), PgDn leaves the view, then 5 opens it again.
  RunMenu({"4", "5", "6", keys::kEnter, "", "", "", "", keys::kPgDn, "5",
           keys::kPgDn, "Q"});
  EXPECT_EQ(TableGenerated, 1);
  ASSERT_FALSE(recorder.waits.empty());
  const ScreenCells& last = recorder.waits.back();
  EXPECT_TRUE(IsMainMenu(last));
  EXPECT_EQ(ColourAt(last, 11, 15), 7);
  EXPECT_EQ(RowOf(last, 2),
            "Rcds:  3 Shares:  100 Bias:  -1.0000 One:    1.0000 Die: d 100");
  int views = 0;
  for (const ScreenCells& screen : recorder.waits) {
    if (RowOf(screen, 9).starts_with(" 1 - 70")) ++views;
  }
  EXPECT_EQ(views, 2);
}

// A load after a generation: the old ranges do not belong to the new texts,
// so 4, 5 and 6 wait for the next generation.
TEST_F(MenuTest, LoadAfterAGenerationWaitsForTheNextOne) {
  fs::create_directory(work / "tables");
  std::ofstream(work / "tables" / "gems.tin")
      << "Gems\r\nRuby {1}\r\nOpal {3}\r\n";
  fs::current_path(work / "tables");
  LoadTreasure();
  // Waits: 0 menu, 1 view, 2 menu, 3 drive bar, 4-5 listing, 6-9 menu, 10
  // view, 11 menu, 12 view, 13 menu.
  RunMenu({keys::kEnter, "",           "",  "",  "",
           keys::kPgDn,  // generate, leave the view
           "1",          keys::kEnter, "",  "1", keys::kEnter,  // load gems.tin
           "4",          "5",          "6",                     // not accepted
           keys::kEnter, "",           "",  "",  "",
           keys::kPgDn,  // generate the new table
           "5",          keys::kPgDn,  "Q"});
  ASSERT_EQ(recorder.waits.size(), 14u);
  for (std::size_t wait = 6; wait <= 9; ++wait) {
    SCOPED_TRACE("wait " + std::to_string(wait));
    const ScreenCells& menu = recorder.waits[wait];
    ASSERT_TRUE(IsMainMenu(menu));
    for (int row = 11; row <= 13; ++row)
      EXPECT_EQ(ColourAt(menu, row, 15), 8) << "row " << row;
    EXPECT_EQ(ColourAt(menu, 14, 15), 7);
  }
  for (std::size_t view : {10u, 12u}) {
    SCOPED_TRACE("wait " + std::to_string(view));
    EXPECT_EQ(RowOf(recorder.waits[view], 7), " d 10         Result");
    EXPECT_EQ(RowOf(recorder.waits[view], 9), " 1 - 2        Ruby");
    EXPECT_EQ(RowOf(recorder.waits[view], 10), " 3 - 10       Opal");
  }
  EXPECT_EQ(ColourAt(recorder.waits[13], 12, 15), 7);
  EXPECT_EQ(TableGenerated, 1);
}

TEST_F(MenuTest, ThreeRunsSort) {
  RunMenu({"3", "Q"});
  EXPECT_EQ(Noted(), "/C|SORT|");
  ASSERT_EQ(recorder.waits.size(), 2u);
  EXPECT_TRUE(IsMainMenu(recorder.waits.back()));
}

TEST_F(MenuTest, PlusBlanksUntilAKeyThenRedraws) {
  RunMenu({"+", "x", "Q"});
  ASSERT_EQ(recorder.waits.size(), 3u);
  EXPECT_TRUE(IsMainMenu(recorder.waits[0]));
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(RowOf(recorder.waits[1], row), "") << "row " << row;
  }
  EXPECT_TRUE(IsMainMenu(recorder.waits[2]));
}

TEST_F(MenuTest, LowerCaseQEnds) {
  RunMenu({"q"});
  EXPECT_EQ(RowTrimmed(5), "");
}

TEST_F(MenuTest, EditAbandonedRunsNoCommand) {
  // An empty directory: the listing offers only ENTER NEW FILENAME (current),
  // OPTIONS and PAGE ON; Down, Enter opens the options, Enter abandons.
  fs::create_directory(work / "empty");
  fs::current_path(work / "empty");
  RunMenu({"2", keys::kEnter, keys::kDown, keys::kEnter, keys::kEnter, "Q"});
  EXPECT_EQ(Noted(), "");
  EXPECT_TRUE(IsMainMenu(recorder.waits.back()));
}

TEST_F(MenuTest, EditOpensTheChosenFileInNotepad) {
  fs::create_directory(work / "edit");
  std::ofstream(work / "edit" / "table.tin") << "Title\r\n";
  ScopedEnvironment env;
  env.Set("DICEWRIGHT_DRIVES", "T=" + work.string());
  hostfs::ReloadDrives();
  fs::current_path(work / "edit");
  // The listing finds no key waiting (a key would stop it), then offers
  // 1/ENTER NEW FILENAME/OPTIONS/PAGE ON with PAGE ON current; three times
  // Up reaches the file.
  RunMenu({"2", keys::kEnter, "", keys::kUp, keys::kUp, keys::kUp, keys::kEnter,
           "Q"});
  EXPECT_EQ(Noted(), "/C|NOTEPAD T:\\EDIT\\TABLE.TIN|");
  EXPECT_TRUE(IsMainMenu(recorder.waits.back()));
}

TEST_F(MenuTest, FailedSortSaysSoUntilAKeyThenTheMenuComesBack) {
  const fs::path failing = work / "fails";
  std::ofstream(failing) << "#!/bin/sh\nexit 2\n";
  fs::permissions(failing, fs::perms::owner_all);
  ScopedEnvironment env;
  env.Set("COMSPEC", failing.string());
  RunMenu({"3", "x", "Q"});
  ASSERT_EQ(recorder.waits.size(), 3u);
  const ScreenCells& notice = recorder.waits[1];
  EXPECT_EQ(RowOf(notice, 1),
            failing.string() + " /C SORT ended with status 2");
  EXPECT_EQ(RowOf(notice, 2), "");
  EXPECT_EQ(RowOf(notice, 3), "Hit any key to continue");
  EXPECT_TRUE(IsMainMenu(recorder.waits[2]));
}

// Without COMSPEC no DOS command line stands between the menu and the
// editor, so a path longer than DOS's 124 characters reaches it.
TEST_F(MenuTest, EditInADeepDirectoryReachesTheEditor) {
  fs::path directory = work;
  for (int level = 0; level < 16; ++level)
    directory /= "level" + std::to_string(level);
  fs::create_directories(directory);
  std::ofstream(directory / "table.tin") << "Title\r\n";
  fs::current_path(directory);
  ASSERT_GT(CurrentDirectory().size(), 124u);
  ScopedEnvironment env;
  env.Clear("COMSPEC");
  env.Set("VISUAL", (work / "processor").string());
  RunMenu({"2", keys::kEnter, "", keys::kUp, keys::kUp, keys::kUp, keys::kEnter,
           "Q"});
  EXPECT_EQ(Noted(), (directory / "table.tin").string() + "|");
  for (const ScreenCells& screen : recorder.waits)
    EXPECT_NE(RowOf(screen, 3), "Hit any key to continue");
  EXPECT_TRUE(IsMainMenu(recorder.waits.back()));
}

constexpr const char* kBackToMenu = "Hit any key to return to the menu";

// A name that names no file: the report says which, a key brings the menu
// back with the table loaded before, which still generates; and the failed
// load left no channel open, so the next load works.
TEST_F(MenuTest, MissingNameReportsThenTheMenuComesBackWithTheEarlierTable) {
  fs::create_directory(work / "tables");
  std::ofstream(work / "tables" / "gems.tin")
      << "Gems\r\nRuby {1}\r\nOpal {3}\r\n";
  fs::current_path(work / "tables");
  LoadTreasure();
  RunMenu({"1",          keys::kEnter, "",  keys::kUp,
           keys::kUp,    keys::kEnter,  // new name
           "n",          "o",          "t", "h",
           "e",          "r",          "e", keys::kEnter,  // does not exist
           "x",                                            // the report's key
           keys::kEnter, "",           "",  "",
           "",           keys::kPgDn,  // generate Treasure
           "1",          keys::kEnter, "",  "1",
           keys::kEnter,  // load gems.tin
           "Q"});

  const std::size_t report = WaitShowing(kBackToMenu);
  ASSERT_LT(report, recorder.waits.size());
  const ScreenCells& shown = recorder.waits[report];
  const int message =
      RowStarting(shown, "File not found in module DISK at address ");
  ASSERT_NE(message, 0);
  EXPECT_EQ(RowOf(shown, message + 1),
            "file " + CurrentDirectory() + "\\nothere.tin (" +
                (work / "tables" / "nothere.tin").string() + ")");
  EXPECT_EQ(RowOf(shown, message + 2), "");
  EXPECT_EQ(RowOf(shown, message + 3), kBackToMenu);

  ASSERT_LT(report + 1, recorder.waits.size());
  const ScreenCells& menu = recorder.waits[report + 1];
  ASSERT_TRUE(IsMainMenu(menu));
  EXPECT_EQ(RowOf(menu, 2),
            "Rcds:  3 Shares:  0 Bias:   0.0000 One:    0.0000 Die: d   0");
  EXPECT_EQ(ColourAt(menu, 14, 15), 7);
  const std::size_t generated = WaitShowing("Rcds:  3 Shares:  100 ", report);
  EXPECT_LT(generated, recorder.waits.size())
      << "ENTER generated the earlier table";
  EXPECT_EQ(TableHeader.title.Trimmed(), "Gems");
  EXPECT_EQ(TableHeader.records, 2);
  EXPECT_EQ(TableGenerated, 0);
}

// A load that fails part-way leaves its file's channel free for the next.
TEST_F(MenuTest, LoadFailedPartWayThenTheNextLoadWorks) {
  fs::create_directory(work / "tables");
  std::ofstream(work / "tables" / "bad.tin") << "Bad\r\nGem {3\r\n";
  std::ofstream(work / "tables" / "gems.tin")
      << "Gems\r\nRuby {1}\r\nOpal {3}\r\n";
  fs::current_path(work / "tables");
  RunMenu({"1", keys::kEnter, "", "", "1", keys::kEnter, "x",    // bad.tin
           "1", keys::kEnter, "", "", "2", keys::kEnter, "Q"});  // gems.tin
  const std::size_t report = WaitShowing(kBackToMenu);
  ASSERT_LT(report, recorder.waits.size());
  const int message =
      RowStarting(recorder.waits[report],
                  "Illegal function call in module READER at address ");
  ASSERT_NE(message, 0);
  EXPECT_EQ(RowOf(recorder.waits[report], message + 1),
            "line 2 of " + CurrentDirectory() + "\\BAD.TIN (" +
                (work / "tables" / "bad.tin").string() + ")");
  EXPECT_EQ(TableHeader.title.Trimmed(), "Gems");
  EXPECT_EQ(TableLoaded, 1);
}

// Below the line that names the file, the report says what is wrong there
// in the words of check.
TEST_F(MenuTest, AFaultyLineIsNamedAndSaidInTheReport) {
  const std::string bytes = "Waffen\r\nSchwert {3}\r\nAxt {2\r\nBogen {1}\r\n";
  fs::create_directory(work / "tables");
  std::ofstream(work / "tables" / "wafen.tin") << bytes;
  fs::current_path(work / "tables");
  RunMenu({"1", keys::kEnter, "", "1", keys::kEnter, "x", "Q"});
  const std::size_t report = WaitShowing(kBackToMenu);
  ASSERT_LT(report, recorder.waits.size());
  const ScreenCells& shown = recorder.waits[report];
  const int message =
      RowStarting(shown, "Illegal function call in module READER at address ");
  ASSERT_NE(message, 0);
  EXPECT_EQ(RowOf(shown, message + 1),
            "line 3 of " + CurrentDirectory() + "\\WAFEN.TIN (" +
                (work / "tables" / "wafen.tin").string() + ")");
  const SourceTable checked = ReadSourceTable(bytes);
  ASSERT_EQ(checked.problems.size(), 1u);
  EXPECT_EQ(checked.problems[0].line, 3);
  EXPECT_EQ(RowOf(shown, message + 2), checked.problems[0].message);
  EXPECT_EQ(RowOf(shown, message + 2),
            "the share's \"{\" has no \"}\" after it; the table cannot be "
            "read");
  EXPECT_EQ(RowOf(shown, message + 3), "");
  EXPECT_EQ(RowOf(shown, message + 4), kBackToMenu);
}

struct RefusalCase {
  const char* name;
  std::vector<float> shares;
  std::vector<std::string> report;  // its first two rows, the second's start
  std::string above;  // the row before the report's opening line end
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
  return out << c.name;
}

class MenuRefusal : public MenuTest,
                    public ::testing::WithParamInterface<RefusalCase> {};

// The message stands at once under the menu, after the die values tried
// if any; the menu comes back with the table as it was, its totals and die
// undone.
TEST_P(MenuRefusal, ReportsThenTheMenuComesBack) {
  LoadTreasure();
  for (std::size_t i = 0; i < GetParam().shares.size(); ++i)
    EntryTable[i + 1].shares = GetParam().shares[i];
  RunMenu({keys::kEnter, "x", "Q"});
  ASSERT_EQ(recorder.waits.size(), 3u);
  const ScreenCells& shown = recorder.waits[1];
  const int message = RowStarting(shown, GetParam().report[0]);
  ASSERT_NE(message, 0);
  EXPECT_TRUE(RowOf(shown, message + 1).starts_with(GetParam().report[1]))
      << RowOf(shown, message + 1);
  EXPECT_EQ(RowOf(shown, message + 3), kBackToMenu);
  EXPECT_EQ(RowOf(shown, message - 1), "");
  EXPECT_EQ(RowOf(shown, message - 2), GetParam().above);
  const ScreenCells& menu = recorder.waits[2];
  ASSERT_TRUE(IsMainMenu(menu));
  EXPECT_EQ(RowOf(menu, 2),
            "Rcds:  3 Shares:  0 Bias:   0.0000 One:    0.0000 Die: d   0");
  EXPECT_EQ(ColourAt(menu, 14, 15), 7);
  EXPECT_EQ(TableHeader.totalShares, 0);
  EXPECT_EQ(TableHeader.die, 0);
  EXPECT_EQ(TableLoaded, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Generation, MenuRefusal,
    ::testing::Values(RefusalCase{"ShareOfZeroAtEntry2",
                                  {70, 0, 5},
                                  {"Entry 2 (Silver coins) has 0 shares; every "
                                   "result needs more than 0 in module GE",
                                   "NERATE at address "},
                                  "              Q             Quit"},
                      RefusalCase{"DieAboveTenMillion",
                                  {1e20f, 1, 1},
                                  {"Rarest result too rare for an exact table "
                                   "(die above d10000000) in module GENERA",
                                   "TE at address "},
                                  " 1E+07"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

class MenuWriteTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    fs::create_directory(work / "out");
    std::ofstream(work / "out" / "treasure.txt") << "old table\r\n";
    std::ofstream(work / "out" / "descript.ion")
        << "TREASURE.TXT old description\r\n";
    fs::current_path(work / "out");
    LoadTreasure();
    SetTreasure();
    TableGenerated = 1;
  }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work / "out"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // 4, the drive, the listing, the file, then "Yes, do it".
  void OverwriteTreasure() {
    RunMenu({"4", keys::kEnter, "", "1", keys::kEnter, keys::kRight,
             keys::kEnter, "x", "Q"});
  }
};

// The directory refuses the new file: the old one and its description stay
// as they were, nothing is left beside them, and the menu comes back in the
// start colours with the table still generated.
TEST_F(MenuWriteTest, RefusedWriteChangesNoFileAndNoDescription) {
  hostfs::InjectFault(hostfs::Operation::Rename, 1, EACCES);
  OverwriteTreasure();
  EXPECT_EQ(Read(work / "out" / "treasure.txt"), "old table\r\n");
  EXPECT_EQ(Read(work / "out" / "descript.ion"),
            "TREASURE.TXT old description\r\n");
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"descript.ion", "treasure.txt"}));

  const std::size_t report = WaitShowing(kBackToMenu);
  ASSERT_EQ(report + 2, recorder.waits.size());
  const ScreenCells& shown = recorder.waits[report];
  const int message =
      RowStarting(shown, "Path/File access error in module DISK at address ");
  ASSERT_NE(message, 0);
  EXPECT_EQ(RowOf(shown, message + 1),
            "file " + CurrentDirectory() + "\\TREASURE.TXT (" +
                (work / "out" / "treasure.txt").string() + ")");
  const ScreenCells& menu = recorder.waits[report + 1];
  ASSERT_TRUE(IsMainMenu(menu));
  EXPECT_EQ(ColourAt(menu, 4, 1), 0x07);
  EXPECT_EQ(ColourAt(menu, 25, 80), 0x07);
  EXPECT_EQ(ColourAt(menu, 11, 15), 7);
  EXPECT_EQ(TableGenerated, 1);
}

// The table file is complete and in place when the description store fails:
// it stays written, the report names DESCRIPT.ION, which keeps its old text.
TEST_F(MenuWriteTest, FailedDescriptionAfterTheTableIsReported) {
  hostfs::InjectFault(hostfs::Operation::Rename, 2, EACCES);
  OverwriteTreasure();
  EXPECT_NE(Read(work / "out" / "treasure.txt"), "old table\r\n");
  EXPECT_EQ(Read(work / "out" / "descript.ion"),
            "TREASURE.TXT old description\r\n");
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"descript.ion", "treasure.txt"}));
  const std::size_t report = WaitShowing(kBackToMenu);
  ASSERT_LT(report, recorder.waits.size());
  const ScreenCells& shown = recorder.waits[report];
  const int message =
      RowStarting(shown, "Path/File access error in module DISK at address ");
  ASSERT_NE(message, 0);
  EXPECT_EQ(RowOf(shown, message + 1),
            "file " + CurrentDirectory() + "\\DESCRIPT.ION (" +
                (work / "out" / "descript.ion").string() + ")");
}

// A generation that completed is kept when the write from its view fails.
TEST_F(MenuWriteTest, FailedWriteFromTheViewKeepsTheNewGeneration) {
  TableGenerated = 0;
  hostfs::InjectFault(hostfs::Operation::Rename, 1, EACCES);
  RunMenu({keys::kEnter, "", "", "",
           "",                 // four passes poll, the fifth succeeds
           "W", keys::kEnter,  // the view's Write to .TXT
           keys::kEnter, "", "1", keys::kEnter, keys::kRight, keys::kEnter, "x",
           "Q"});
  EXPECT_EQ(Read(work / "out" / "treasure.txt"), "old table\r\n");
  const std::size_t report = WaitShowing(kBackToMenu);
  ASSERT_EQ(report + 2, recorder.waits.size());
  const ScreenCells& menu = recorder.waits[report + 1];
  ASSERT_TRUE(IsMainMenu(menu));
  EXPECT_EQ(RowOf(menu, 2),
            "Rcds:  3 Shares:  100 Bias:  -1.0000 One:    1.0000 Die: d 100");
  EXPECT_EQ(ColourAt(menu, 11, 15), 7);
  EXPECT_EQ(TableGenerated, 1);
}

// Q inside an action is no error: it still ends the program.
TEST_F(MenuTest, QInsideAnActionStillEnds) {
  RunMenu({"1", "Q"});
  ASSERT_EQ(recorder.waits.size(), 2u);
  EXPECT_EQ(WaitShowing(kBackToMenu), recorder.waits.size());
}

class ProgramStartTest : public MenuTest {
 protected:
  void Start(std::vector<std::string> words,
             const std::vector<std::string>& keys = {"Q"}) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    SetCommandLine(static_cast<int>(argv.size()), argv.data());
    ProgramVersion = 0;
    Keys(keys);
    EXPECT_THROW(ProgramStart(), ProgramEnd);
    EXPECT_EQ(device.KeysLeft(), 0u);
  }
};

// A table-input file: the title, then `longs` results of 70 columns and
// `shorts` of a few.
std::string TableText(const std::string& title, int longs, int shorts) {
  std::string text = title + "\r\n";
  for (int i = 0; i < longs; ++i)
    text += "A" + std::string(68, 'x') + "z {1}\r\n";
  for (int i = 0; i < shorts; ++i) text += "Gem {1}\r\n";
  return text;
}

// Rows 17 to 24 of the menu, trailing blanks removed.
std::vector<std::string> BelowTheItems(const ScreenCells& menu) {
  std::vector<std::string> rows;
  for (int row = 17; row <= 24; ++row) rows.push_back(RowOf(menu, row));
  return rows;
}

struct CutNoteCase {
  const char* what;
  std::string table;
  std::vector<std::string> note;  // rows 18 on, from column 15
};

std::ostream& operator<<(std::ostream& out, const CutNoteCase& c) {
  return out << c.what;
}

class CutNoteTest : public ProgramStartTest,
                    public ::testing::WithParamInterface<CutNoteCase> {};

// Below the items, with a blank row between, in yellow; nothing when no text
// is wider than its columns: a blank before the "{" is not cut, nor a title
// of exactly 80 columns.
TEST_P(CutNoteTest, SaysWhatTheLoadCut) {
  const fs::path table = work / "table.tin";
  std::ofstream(table, std::ios::binary) << GetParam().table;
  Start({"dicewright", table.string()});
  ASSERT_EQ(recorder.waits.size(), 1u);
  const ScreenCells& menu = recorder.waits.front();
  std::vector<std::string> expected(8, "");
  for (std::size_t i = 0; i < GetParam().note.size(); ++i)
    expected[i + 1] = std::string(14, ' ') + GetParam().note[i];
  EXPECT_EQ(BelowTheItems(menu), expected);
  if (!GetParam().note.empty()) {
    EXPECT_EQ(ColourAt(menu, 18, 15), 14);
  }
  EXPECT_EQ(RowOf(menu, 16), "              Q             Quit");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutNoteTest,
    ::testing::Values(
        CutNoteCase{"74 of 75 results",
                    TableText("Taverns", 74, 1),
                    {"74 of 75 results are longer than 65 columns;",
                     "the screen, .TXT and .HTM show their first 65",
                     "(dicewright export keeps them whole)"}},
        CutNoteCase{"one result of one",
                    TableText("Taverns", 1, 0),
                    {"1 of 1 result is longer than 65 columns;",
                     "the screen, .TXT and .HTM show their first 65",
                     "(dicewright export keeps them whole)"}},
        CutNoteCase{"the title",
                    TableText(std::string(81, 't'), 0, 2),
                    {"The title is longer than 80 columns;",
                     "the screen, .TXT and .HTM show its first 80",
                     "(dicewright export keeps it whole)"}},
        CutNoteCase{"results and the title",
                    TableText(std::string(90, 't'), 2, 3),
                    {"2 of 5 results are longer than 65 columns,",
                     "the title is longer than 80;",
                     "the screen, .TXT and .HTM show their first 65 and 80",
                     "(dicewright export keeps them whole)"}},
        CutNoteCase{"nothing cut",
                    std::string(80, 't') + "\r\n" + std::string(65, 'g') +
                        "   {1}\r\nGem {2}\r\n",
                    {}}));

// The note stays over other actions and goes with the next load; a load
// that fails keeps the table, and its note, as they were.
TEST_F(ProgramStartTest, CutNoteStaysUntilTheNextLoad) {
  fs::create_directory(work / "tables");
  std::ofstream(work / "tables" / "bad.tin") << "Bad\r\nGem {3\r\n";
  std::ofstream(work / "tables" / "gems.tin") << TableText("Gems", 0, 2);
  std::ofstream(work / "tables" / "long.tin") << TableText("Long", 3, 0);
  fs::current_path(work / "tables");
  Start({"dicewright", "long.tin"},
        {"+", "x",                                                 // blank
         "1", keys::kEnter, "", "", "", "1", keys::kEnter, "x",    // bad.tin
         "1", keys::kEnter, "", "", "", "2", keys::kEnter, "Q"});  // gems.tin
  const std::string note =
      std::string(14, ' ') + "3 of 3 results are longer than 65 columns;";
  ASSERT_GE(recorder.waits.size(), 3u);
  EXPECT_EQ(RowOf(recorder.waits[0], 18), note);
  EXPECT_EQ(RowOf(recorder.waits[2], 18), note);  // after the blank screen
  const std::size_t report = WaitShowing(kBackToMenu);
  ASSERT_LT(report + 1, recorder.waits.size());
  EXPECT_EQ(RowOf(recorder.waits[report + 1], 18), note);
  EXPECT_EQ(BelowTheItems(recorder.waits.back()),
            std::vector<std::string>(8, ""));
  EXPECT_EQ(TableHeader.title.Trimmed(), "Gems");
}

TEST_F(ProgramStartTest, WithoutAPathShowsAnEmptyTable) {
  Start({"dicewright"});
  EXPECT_EQ(ProgramVersion, 8.4f);
  ASSERT_EQ(recorder.waits.size(), 1u);
  const ScreenCells& menu = recorder.waits.front();
  EXPECT_EQ(RowOf(menu, 2),
            "Rcds:  0 Shares:  0 Bias:   0.0000 One:    0.0000 Die: d   0");
  EXPECT_EQ(ColourAt(menu, 14, 15), 8);
  EXPECT_EQ(TableLoaded, 0);
}

TEST_F(ProgramStartTest, LoadsTheFileNamedOnTheCommandLine) {
  const fs::path table = work / "treasure.tin";
  std::ofstream(table) << "Treasure\r\nCopper coins {70}\r\nSilver coins {25}"
                          "\r\nA gem {5}\r\n";
  Start({"dicewright", table.string()});
  EXPECT_EQ(TableLoaded, 1);
  EXPECT_EQ(TableHeader.records, 3);
  ASSERT_EQ(recorder.waits.size(), 1u);
  const ScreenCells& menu = recorder.waits.front();
  EXPECT_EQ(RowOf(menu, 2).substr(0, 22), "Rcds:  3 Shares:  0 Bi");
  EXPECT_EQ(ColourAt(menu, 14, 15), 7);
}

}  // namespace
