// The file selector on the script device over a temporary directory tree
// mapped as drive T: (and an empty one as U:).
#include "files/select.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/select_steps.h"
#include "platform/hostfs.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/prompts.h"
#include "toolkit/text.h"

namespace fs = std::filesystem;

namespace {

// Keeps a picture of the screen at every wait for a key, so that the pages
// the selector draws over each other can be read back.
class RecordingDevice final : public Device {
 public:
  explicit RecordingDevice(ScriptDevice& keys) : keys_(keys) {}
  void Present(const ScreenCells& cells) override { keys_.Present(cells); }
  std::string PollKey() override { return keys_.PollKey(); }
  std::string WaitKey() override {
    shots.push_back(ScreenModel());
    return keys_.WaitKey();
  }
  bool WaitForKey(int milliseconds) override {
    shots.push_back(ScreenModel());
    return keys_.WaitForKey(milliseconds);
  }
  std::vector<ScreenCells> shots;

 private:
  ScriptDevice& keys_;
};

// Polls that find no key: one for each entry the listing prints.
std::vector<std::string> Quiet(int entries) {
  return std::vector<std::string>(static_cast<std::size_t>(entries), "");
}

std::vector<std::string> Cat(std::vector<std::string> keys,
                             const std::vector<std::string>& listing,
                             const std::vector<std::string>& more) {
  keys.insert(keys.end(), listing.begin(), listing.end());
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

class Selector : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetDevice(&recorder_);
    previous_directory_ = fs::current_path();
    char t_pattern[] = "/tmp/dw_selTXXXXXX";
    char u_pattern[] = "/tmp/dw_selUXXXXXX";
    root_ = mkdtemp(t_pattern);
    other_ = mkdtemp(u_pattern);
    setenv("DICEWRIGHT_DRIVES",
           ("T=" + root_.string() + ";U=" + other_.string()).c_str(), 1);
    hostfs::ReloadDrives();
  }
  void TearDown() override {
    fs::current_path(previous_directory_);
    CloseAllChannels();
    unsetenv("DICEWRIGHT_DRIVES");
    hostfs::ReloadDrives();
    fs::remove_all(root_);
    fs::remove_all(other_);
    LastDirectory.clear();
    ScreenTest::TearDown();
  }

  void Touch(const std::string& host_path, const std::string& content = "") {
    fs::create_directories((root_ / host_path).parent_path());
    std::ofstream(root_ / host_path, std::ios::binary) << content;
  }
  bool Exists(const std::string& host_path) {
    return fs::exists(root_ / host_path);
  }

  // Names F01.TIN ... in the form "F" and `digits` digits.
  void NumberedFiles(int count, int digits) {
    for (int i = 1; i <= count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%0*d.TIN", digits, i);
      Touch(name);
    }
  }

  std::string Select(const std::string& confirm = "N",
                     const std::string& start = "T:\\",
                     const std::string& extension = "TIN") {
    return SelectFile("Pick a file", start, extension, confirm);
  }

  // A row of the screen as it was at the nth wait for a key (0: the first).
  // Columns from..to as UTF-8, a wide character once.
  std::string ShotRow(std::size_t shot, int row, int from = 1,
                      int to = kScreenColumns) const {
    std::string text;
    for (int column = from; column <= to; ++column) {
      const char32_t ch = recorder_.shots.at(shot)[row - 1][column - 1].ch;
      if (ch != kRightHalf) text += Utf8Of(ch);
    }
    return text;
  }
  std::string ShotTrimmed(std::size_t shot, int row) const {
    std::string text = ShotRow(shot, row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  int ShotAttr(std::size_t shot, int row, int column) const {
    return recorder_.shots.at(shot)[row - 1][column - 1].attr;
  }
  std::size_t Shots() const { return recorder_.shots.size(); }

  RecordingDevice recorder_{device};
  fs::path root_;
  fs::path other_;
  fs::path previous_directory_;
};

// Screens: 0 the drive bar, 1 the first page's list.
TEST_F(Selector, ThreeFilesInNameOrderWithDescriptions) {
  Touch("c.tin");
  Touch("a.tin");
  Touch("b.tin");
  Touch("x.txt");
  fs::create_directory(root_ / "d.tin");
  Touch("descript.ion", "A.TIN Alpha table\r\nB.TIN NEW\r\nC.TIN NO FILE\r\n");
  Keys({keys::kEnter});
  Keys(Quiet(3));
  Keys({keys::kEnter});  // PAGE ON: the same page again
  Keys(Quiet(3));
  Keys({keys::kUp, keys::kEnter, keys::kEnter});  // OPTIONS, Abandon
  EXPECT_EQ(Select(), "");
  EXPECT_EQ(LastDirectory, "T:\\");

  EXPECT_EQ(ShotRow(0, 3, 35, 45), "Pick a file");
  EXPECT_EQ(ShotAttr(0, 3, 35), 0x02);
  EXPECT_EQ(ShotTrimmed(0, 20), "Select disk drive");
  EXPECT_EQ(ShotAttr(0, 23, 39), 0x70);  // T, the current drive
  EXPECT_EQ(ShotRow(0, 23, 39, 39), "T");

  for (std::size_t shot : {1u, 2u}) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(ShotRow(shot, 1, 35, 45), "Pick a file");
    EXPECT_EQ(ShotTrimmed(shot, 3), "Num  File           Description (if any)");
    EXPECT_EQ(ShotAttr(shot, 3, 1), 0x03);
    EXPECT_EQ(ShotTrimmed(shot, 4), "  1  A.TIN          Alpha table");
    EXPECT_EQ(ShotTrimmed(shot, 5), "  2  B.TIN");
    EXPECT_EQ(ShotTrimmed(shot, 6), "  3  C.TIN");
    EXPECT_EQ(ShotAttr(shot, 4, 6), 0x07);
    EXPECT_EQ(ShotTrimmed(shot, 7), " ENTER NEW FILENAME");
    EXPECT_EQ(ShotTrimmed(shot, 8), " OPTIONS");
    EXPECT_EQ(ShotTrimmed(shot, 9), " PAGE ON");
    EXPECT_EQ(ShotAttr(shot, 9, 2), 0x20);  // PAGE ON current, black on green
    EXPECT_EQ(ShotAttr(shot, 8, 2), 0x02);
    EXPECT_EQ(ShotAttr(shot, 4, 3), 0x02);
    EXPECT_EQ(ShotRow(shot, 22, 1, 16), "Total files:  3 ");
    EXPECT_EQ(ShotAttr(shot, 22, 15), 0x03);
    EXPECT_EQ(ShotRow(shot, 22, 60, 62), "T:\\");
  }
  EXPECT_EQ(ShotTrimmed(4, 23),
            "Abandon Change disk spec Make disk spec CURDIR Delete a file");
}

TEST_F(Selector, EmptyDirectoryOffersOnlyTheThreeChoices) {
  Keys({keys::kEnter, keys::kEnter, "a", "b", keys::kEnter});
  EXPECT_EQ(Select(), "T:\\ab.tin");
  EXPECT_EQ(ShotRow(1, 22, 1, 16), "Total files:  0 ");
  EXPECT_EQ(ShotTrimmed(1, 4), " ENTER NEW FILENAME");
  EXPECT_EQ(ShotAttr(1, 4, 2), 0x20);
  EXPECT_EQ(ShotTrimmed(1, 6), " PAGE ON");
}

// A directory that is not there lists nothing and says so beside the
// choices, in red, by its name (its end where the row has no room).
TEST_F(Selector, MissingDirectoryIsNamedWhereTheFilesWouldBe) {
  Touch("sub/one.tin");
  struct Case {
    std::string start;
    std::string notice;
  };
  const Case cases[] = {
      {"T:\\GONE", "Directory not found: T:\\GONE\\"},
      {"T:\\SUB\\GONE\\DEEPER", "Directory not found: T:\\SUB\\GONE\\DEEPER\\"},
      {"T:\\SUB\\ONE.TIN", "Directory not found: T:\\SUB\\ONE.TIN\\"},
      {"T:\\" + std::string(50, 'A'),
       "Directory not found: ..." + std::string(35, 'A') + "\\"},
  };
  std::size_t shot = 0;
  for (const Case& c : cases) {
    LastDirectory.clear();
    Keys({keys::kEnter, keys::kDown, keys::kEnter, keys::kEnter});
    EXPECT_EQ(Select("N", c.start), "");
    SCOPED_TRACE(c.start);
    EXPECT_EQ(ShotRow(shot + 1, 22, 1, 16), "Total files:  0 ");
    EXPECT_EQ(ShotTrimmed(shot + 1, 4), " ENTER NEW FILENAME " + c.notice);
    EXPECT_EQ(ShotRow(shot + 1, 4, 21, 40), c.notice.substr(0, 20));
    EXPECT_EQ(ShotAttr(shot + 1, 4, 21), 0x04);
    shot += 4;
  }
}

// Screens: 0 drive bar; 1 page 1; 2 page 2; 3 page 3; 4 page 1; 5 page 3
// (PgUp from the first page); 6 page 2; 7 page 2 after the digit.
TEST_F(Selector, ThirtyFilesInPagesOfFourteen) {
  NumberedFiles(30, 2);
  Keys({keys::kEnter});
  Keys(Quiet(14));
  Keys({keys::kEnter});
  Keys(Quiet(14));
  Keys({keys::kPgDn});
  Keys(Quiet(2));
  Keys({keys::kEsc});  // Esc acts as Enter on PAGE ON
  Keys(Quiet(14));
  Keys({keys::kPgUp});
  Keys(Quiet(2));
  Keys({keys::kPgUp});
  Keys(Quiet(14));
  Keys({"2", keys::kEnter});
  EXPECT_EQ(Select(), "T:\\F16.TIN");
  EXPECT_EQ(LastDirectory, "T:\\");

  // The option list draws " 14" from column 2, over the listing's number.
  const struct {
    std::size_t shot;
    std::string top;
    std::string bottom;
    int bottom_row;
  } pages[] = {
      {1, "  1  F01.TIN", "  14 F14.TIN", 17},
      {2, "  15 F15.TIN", "  28 F28.TIN", 17},
      {3, "  29 F29.TIN", "  30 F30.TIN", 5},
      {4, "  1  F01.TIN", "  14 F14.TIN", 17},
      {5, "  29 F29.TIN", "  30 F30.TIN", 5},
      {6, "  15 F15.TIN", "  28 F28.TIN", 17},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.shot);
    EXPECT_EQ(ShotTrimmed(page.shot, 4), page.top);
    EXPECT_EQ(ShotTrimmed(page.shot, page.bottom_row), page.bottom);
    EXPECT_EQ(ShotTrimmed(page.shot, page.bottom_row + 1),
              " ENTER NEW FILENAME");
    EXPECT_EQ(ShotRow(page.shot, 22, 1, 16), "Total files:  30");
  }
  EXPECT_EQ(ShotAttr(7, 5, 2), 0x20);  // " 16", the second option
  EXPECT_EQ(ShotRow(7, 5, 2, 4), " 16");
}

TEST_F(Selector, KeyDuringTheListingAbortsIt) {
  NumberedFiles(30, 2);
  Keys({keys::kEnter});
  Keys(Quiet(2));
  Keys({"x"});  // taken by the listing before the third entry
  Keys({keys::kEnter});
  Keys(Quiet(14));
  Keys({keys::kHome, keys::kEnter});
  EXPECT_EQ(Select(), "T:\\F15.TIN");
  EXPECT_EQ(ShotTrimmed(1, 5), "  2  F02.TIN");
  // The option list is drawn over the line from column 2.
  EXPECT_EQ(ShotTrimmed(1, 6), "-ENTER NEW FILENAME--");
  EXPECT_EQ(ShotAttr(1, 6, 1), 0x04);
  EXPECT_EQ(ShotAttr(1, 6, 21), 0x04);
  EXPECT_EQ(ShotAttr(1, 8, 2), 0x20);  // PAGE ON after two entries
  // PAGE ON goes on after the full page.
  EXPECT_EQ(ShotTrimmed(2, 4), "  15 F15.TIN");
}

struct AnswerCase {
  const char* what;
  std::vector<std::string> keys;  // after the first page has been listed
  std::string confirm;
  std::string result;
};

// Thirty .TIN and thirty .TXT files (confirmed calls list the .TXT ones);
// each call starts on page 1.
TEST_F(Selector, AnswersGivePaths) {
  NumberedFiles(30, 2);
  const std::string enter = keys::kEnter;
  const std::string up = keys::kUp;
  const std::vector<AnswerCase> cases = {
      {"a typed name, lower case with the extension",
       {up, up, enter, "A", "b", "C", enter},
       "N",
       "T:\\abc.tin"},
      {"a typed number names its entry on any page",
       {up, up, enter, "2", "0", enter},
       "N",
       "T:\\F20.TIN"},
      {"a typed number outside the list shows the page again",
       Cat({up, up, enter, "3", "1", enter}, Quiet(14), {keys::kHome, enter}),
       "N", "T:\\F01.TIN"},
      {"an empty name shows the next page",
       Cat({up, up, enter, enter}, Quiet(14), {keys::kHome, enter}), "N",
       "T:\\F15.TIN"},
      {"? opens the options bar", {up, up, enter, "?", enter, enter}, "N", ""},
      {"a listed file is offered for overwriting, No by default",
       {"3", enter, enter},
       "Y",
       ""},
      {"overwriting confirmed",
       {"3", enter, keys::kRight, enter},
       "y",
       "T:\\F03.TXT"},
      {"a typed name is offered for creation, Yes by default",
       {up, up, enter, "n", "e", "w", enter, enter},
       "Y",
       "T:\\new.txt"},
      {"a typed name that exists is offered for overwriting, No by default",
       {up, up, enter, "f", "0", "1", enter, enter},
       "Y",
       ""},
      {"overwriting a typed name confirmed",
       {up, up, enter, "f", "0", "1", enter, keys::kRight, enter},
       "Y",
       "T:\\f01.txt"},
      {"PgDn on the confirmation bar",
       {up, up, enter, "n", enter, keys::kPgDn},
       "Y",
       ""},
      {"PgUp on the confirmation bar",
       {"1", enter, keys::kRight, keys::kPgUp},
       "Y",
       ""},
  };
  for (int i = 1; i <= 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.TXT", i);
    Touch(name);
  }
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string extension = c.confirm == "N" ? "TIN" : "TXT";
    LastDirectory.clear();
    Keys({enter});
    Keys(Quiet(14));
    Keys(c.keys);
    EXPECT_EQ(Select(c.confirm, "T:\\", extension), c.result);
    EXPECT_EQ(device.KeysLeft(), 0u);
  }
}

TEST_F(Selector, NewFilenamePromptOnRow23) {
  Touch("a.tin");
  Keys({keys::kEnter, "", keys::kUp, keys::kUp, keys::kEnter, "x",
        keys::kEnter});
  EXPECT_EQ(Select(), "T:\\x.tin");
  EXPECT_EQ(ShotRow(5, 23, 1, 27), "Give new filename: x       ");
  EXPECT_EQ(ShotAttr(5, 23, 20), 0x70);
  EXPECT_EQ(ShotAttr(5, 23, 21), 0x20);  // the cursor cell
  // Rows 21 and 22 are blank when the call returns.
  EXPECT_EQ(RowTrimmed(21), "");
  EXPECT_EQ(RowTrimmed(22), "");
}

// A new file's name is a DOS name: a letter beyond ASCII is refused with a
// word, and the name is asked for again.
TEST_F(Selector, NewFilenameBeyondAsciiIsRefused) {
  Touch("a.tin");
  Keys({keys::kEnter, "", keys::kUp, keys::kUp, keys::kEnter, "\xC3\xA9",
        keys::kEnter, "x", keys::kEnter});
  EXPECT_EQ(Select(), "T:\\x.tin");
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(ShotTrimmed(5, 23), "Give new filename: \xC3\xA9");
  EXPECT_EQ(ShotTrimmed(6, 24), "A file name takes no letters beyond A to Z");
  EXPECT_EQ(ShotAttr(6, 24, 1), 0x04);
  EXPECT_EQ(ShotTrimmed(6, 23), "Give new filename:");
  EXPECT_EQ(RowTrimmed(24), "");
}

TEST_F(Selector, ConfirmationLines) {
  Touch("dragons.txt");
  Keys({keys::kEnter, "", keys::kHome, keys::kEnter, keys::kEnter});
  EXPECT_EQ(Select("Y", "T:\\", "TXT"), "");
  EXPECT_EQ(ShotTrimmed(3, 21), "Overwrite file T:\\DRAGONS.TXT");
  EXPECT_EQ(ShotAttr(3, 21, 1), 0x04);
  EXPECT_EQ(ShotTrimmed(3, 22), "");
  EXPECT_EQ(ShotTrimmed(3, 23), "No! Don't! Yes, do it");
  EXPECT_EQ(ShotAttr(3, 23, 1), 0x70);

  recorder_.shots.clear();
  Keys({keys::kEnter, "", keys::kUp, keys::kUp, keys::kEnter, "a", "b", "c",
        keys::kEnter, keys::kEnter});
  EXPECT_EQ(Select("Y", "T:\\", "TXT"), "T:\\abc.txt");
  EXPECT_EQ(ShotTrimmed(8, 21), "Create file T:\\abc.txt");
  EXPECT_EQ(ShotAttr(8, 21, 1), 0x02);
  EXPECT_EQ(ShotAttr(8, 23, 12), 0x70);  // "Yes, do it"

  // A typed name of a file that is there, in any case.
  recorder_.shots.clear();
  Keys({keys::kEnter, "", keys::kUp, keys::kUp, keys::kEnter, "D", "r", "a",
        "g", "o", "n", "s", keys::kEnter, keys::kEnter});
  EXPECT_EQ(Select("Y", "T:\\", "TXT"), "");
  EXPECT_EQ(ShotTrimmed(12, 21), "Overwrite file T:\\dragons.txt");
  EXPECT_EQ(ShotAttr(12, 21, 1), 0x04);
  EXPECT_EQ(ShotAttr(12, 23, 1), 0x70);  // "No! Don't!"
}

TEST_F(Selector, BareNameMode) {
  Touch("a.tin");
  Touch("dragons.tin");
  ModeWord = "FILEONLY";
  Keys({keys::kEnter, "", "", "2", keys::kEnter});
  EXPECT_EQ(Select(), "DRAGONS.TIN");
  EXPECT_EQ(LastDirectory, "T:\\");
}

TEST_F(Selector, NextCallOpensWhereTheLastChoiceWasMade) {
  Touch("sub/one.tin");
  Keys({keys::kEnter, "", "1", keys::kEnter});
  EXPECT_EQ(Select("N", "T:\\SUB"), "T:\\SUB\\ONE.TIN");
  EXPECT_EQ(LastDirectory, "T:\\SUB\\");

  recorder_.shots.clear();
  Keys({keys::kEnter, "", "1", keys::kEnter});
  EXPECT_EQ(Select("N", "U:\\"), "T:\\SUB\\ONE.TIN");
  EXPECT_EQ(ShotAttr(0, 23, 39), 0x70);
}

TEST_F(Selector, AbandonedFirstCallKeepsItsStartDirectory) {
  Touch("sub/one.tin");
  Keys({keys::kEnter, "", keys::kUp, keys::kEnter, keys::kEnter});
  EXPECT_EQ(Select("N", "T:\\SUB"), "");
  EXPECT_EQ(LastDirectory, "T:\\SUB");
  Keys({keys::kEnter, "", "1", keys::kEnter});
  EXPECT_EQ(Select("N", "U:\\"), "T:\\SUB\\ONE.TIN");
}

TEST_F(Selector, DriveBarChoosesTheRootOfAnotherDrive) {
  Touch("sub/one.tin");
  std::ofstream(other_ / "u.tin") << "";
  Keys({keys::kRight, keys::kEnter, "", "1", keys::kEnter});
  EXPECT_EQ(Select("N", "T:\\SUB"), "U:\\U.TIN");
  EXPECT_EQ(LastDirectory, "U:\\");
  // The page keys choose the current letter too.
  LastDirectory.clear();
  Keys({keys::kPgDn, "", "1", keys::kEnter});
  EXPECT_EQ(Select("N", "T:\\SUB"), "T:\\SUB\\ONE.TIN");
}

TEST_F(Selector, DriveWithoutMappingListsNothing) {
  Keys({keys::kLeft, keys::kEnter, keys::kDown, keys::kEnter, keys::kEnter});
  EXPECT_EQ(Select(), "");
  EXPECT_EQ(ShotRow(2, 22, 1, 16), "Total files:  0 ");
  EXPECT_EQ(ShotRow(2, 22, 60, 62), "S:\\");
}

TEST_F(Selector, PageKeysOnTheOptionsBarGoBackToThePage) {
  NumberedFiles(30, 2);
  Keys({keys::kEnter});
  Keys(Quiet(14));
  Keys({keys::kEnter});
  Keys(Quiet(14));
  Keys({keys::kUp, keys::kEnter, keys::kPgUp});
  Keys(Quiet(14));
  Keys({"1", keys::kEnter});
  EXPECT_EQ(Select(), "T:\\F15.TIN");
}

// Screens: 0 drive bar, 1-2 list, 3-4 options bar, 5 the directory field.
TEST_F(Selector, ChangeDiskSpecListsSubdirectoriesAndTakesATypedOne) {
  Touch("tables/sub/x.tin");
  Touch("tables/readme");
  Touch("tables/dragons.tin");
  Touch("tables/descript.ion", "DRAGONS.TIN Hoards\r\n");
  Touch("other/z.tin");
  Keys({keys::kEnter, "", "", keys::kUp, keys::kEnter, keys::kRight,
        keys::kEnter, keys::kCtrlY});
  Keys({"t", ":", "\\", "o", "t", "h", "e", "r", keys::kEnter, "", "1",
        keys::kEnter});
  EXPECT_EQ(Select("N", "T:\\TABLES"), "T:\\OTHER\\Z.TIN");
  EXPECT_EQ(LastDirectory, "T:\\OTHER\\");

  EXPECT_EQ(ShotTrimmed(1, 4), "  1  DRAGONS.TIN    Hoards");
  EXPECT_EQ(ShotTrimmed(5, 1), "T:\\");
  const std::string listing = ShotRow(5, 2) + ShotRow(5, 3);
  EXPECT_NE(listing.find("SUB" + std::string(9, ' ') + "<DIR> "),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("README" + std::string(12, ' ')), std::string::npos)
      << listing;
  EXPECT_EQ(listing.find("DRAGONS"), std::string::npos) << listing;
  EXPECT_EQ(ShotRow(5, 22, 35, 58), " T:\\TABLES\\" + std::string(13, ' '));
  EXPECT_EQ(ShotAttr(5, 22, 36), 0x20);  // the cursor cell
  EXPECT_EQ(ShotAttr(5, 22, 66), 0x70);  // the last of the 21 blanks
  EXPECT_EQ(ShotRow(5, 22, 67, 80), std::string(14, ' '));
  EXPECT_EQ(ShotAttr(5, 22, 67), 0x07);
}

TEST_F(Selector, ChangeDiskSpecUpperCasesAndAddsTheSeparator) {
  Touch("tables/a.tin");
  Keys({keys::kEnter, keys::kDown, keys::kEnter, keys::kRight, keys::kEnter,
        keys::kCtrlY});
  Keys({"t", ":", "t", "a", "b", "l", "e", "s", keys::kEnter, "", keys::kHome,
        keys::kEnter});
  EXPECT_EQ(Select(), "T:TABLES\\A.TIN");
  EXPECT_EQ(LastDirectory, "T:TABLES\\");
}

// A host path is taken in its DOS form: the next call opens there, on its
// drive, and lists it again.
TEST_F(Selector, ChangeDiskSpecTakesAHostPathInItsDosForm) {
  Touch("My tables/a.tin");
  Touch("b.tin");
  Keys({keys::kEnter, "", "", keys::kUp, keys::kEnter, keys::kRight,
        keys::kEnter, keys::kCtrlY});
  for (char ch : (root_ / "My tables").string()) Keys({std::string(1, ch)});
  Keys({keys::kEnter, "", "1", keys::kEnter});
  EXPECT_EQ(Select("N", "T:\\"), "T:\\MYTABL~1\\A.TIN");
  EXPECT_EQ(LastDirectory, "T:\\MYTABL~1\\");
  EXPECT_EQ(device.KeysLeft(), 0u);

  recorder_.shots.clear();
  Keys({keys::kEnter, "", "1", keys::kEnter});
  EXPECT_EQ(Select("N", "U:\\"), "T:\\MYTABL~1\\A.TIN");
  EXPECT_EQ(ShotTrimmed(1, 4), "  1  A.TIN");
}

// A path that the host does not have is a DOS directory, as it always was:
// here from the root of drive T:, where the process works.
TEST_F(Selector, ChangeDiskSpecTakesAnUnknownSlashPathAsDos) {
  Touch("tables/a.tin");
  fs::current_path(root_);
  Keys({keys::kEnter, keys::kDown, keys::kEnter, keys::kRight, keys::kEnter,
        keys::kCtrlY});
  Keys({"/", "t", "a", "b", "l", "e", "s", keys::kEnter, "", keys::kHome,
        keys::kEnter});
  EXPECT_EQ(Select(), "/TABLES\\A.TIN");
}

// An emptied field is "\": the root of the current drive.
TEST_F(Selector, ChangeDiskSpecEmptiedListsTheRoot) {
  Touch("root.tin");
  Touch("sub/inner.tin");
  fs::current_path(root_ / "sub");
  Keys({keys::kEnter, "", keys::kUp, keys::kEnter, keys::kRight, keys::kEnter,
        keys::kCtrlY, keys::kEnter, "", "1", keys::kEnter});
  EXPECT_EQ(Select("N", "T:\\SUB"), "\\ROOT.TIN");
  EXPECT_EQ(ShotRow(7, 22, 60, 61), "\\ ");
}

// The field keeps to row 22 whatever the directory's length; the totals
// row shows a directory longer than 20 characters by its end.
TEST_F(Selector, ChangeDiskSpecFieldFitsTheRow) {
  const struct {
    std::string host;
    std::string dos;
    int column;
    int width;
    std::string bottom;
  } cases[] = {
      {"aaaaaaaa/bbbbbbbb", "T:\\AAAAAAAA\\BBBBBBBB\\", 36, 42,
       "...AAAAAAA\\BBBBBBBB\\"},
      {"aaaaaaaa/bbbbbbbb/cccccccc/dddddddd",
       "T:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\", 21, 60,
       "...CCCCCCC\\DDDDDDDD\\"},
      {"aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gggggggg",
       "T:"
       "\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG"
       "\\",
       1, 80, "...FFFFFFF\\GGGGGGGG\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dos);
    fs::create_directories(root_ / c.host);
    recorder_.shots.clear();
    LastDirectory.clear();
    Keys({keys::kEnter, keys::kDown, keys::kEnter, keys::kRight, keys::kEnter,
          keys::kEnter, keys::kDown, keys::kEnter, keys::kEnter});
    EXPECT_EQ(Select("N", c.dos), "");
    const std::size_t field = 5;
    EXPECT_EQ(ShotRow(field, 22, c.column,
                      c.column + static_cast<int>(c.dos.size()) - 1),
              c.dos);
    EXPECT_EQ(ShotAttr(field, 22, c.column), 0x20);
    EXPECT_EQ(ShotAttr(field, 22, c.column + c.width - 1), 0x70);
    if (c.column + c.width <= 80) {
      EXPECT_EQ(ShotAttr(field, 22, c.column + c.width), 0x07);
    }
    EXPECT_EQ(ShotTrimmed(field, 23), "");
    EXPECT_EQ(ShotRow(field + 1, 22, 60, 79), c.bottom);
  }
}

// A directory of 150 characters: wider than any row.
const std::string kDeepHost =
    "aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gggggggg/hhhhhhhh/"
    "iiiiiiii/jjjjjjjj/"
    "kkkkkkkk/llllllll/mmmmmmmm/nnnnnnnn/oooooooo/pppppppp/xy";
const std::string kDeep =
    "T:"
    "\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HH"
    "HHHHHH\\"
    "IIIIIIII\\JJJJJJJJ\\KKKKKKKK\\LLLLLLLL\\MMMMMMMM\\NNNNNNNN\\OOOOOOOO\\PPPP"
    "PPPP\\XY\\";

// Typed from the root, whose field is 24 characters wide, the directory is
// taken whole: the field grows and scrolls, and the listing shows the
// directory by its end.
// Screens: 0 drive bar, 1-2 list, 3-4 options bar, 5 the field, 156 the
// field with the directory typed, 157 the list of the directory.
TEST_F(Selector, ChangeDiskSpecTakesATypedDirectoryOfAnyLength) {
  ASSERT_EQ(kDeep.size(), 150u);
  Touch(kDeepHost + "/deep.tin");
  Touch(kDeepHost + "/descript.ion", "DEEP.TIN Deep table\r\n");
  Keys({keys::kEnter, keys::kDown, keys::kEnter, keys::kRight, keys::kEnter,
        keys::kCtrlY});
  for (char ch : kDeep) Keys({std::string(1, ch)});
  Keys({keys::kEnter, "", "1", keys::kEnter});
  EXPECT_EQ(Select(), kDeep + "DEEP.TIN");
  EXPECT_EQ(LastDirectory, kDeep);
  EXPECT_EQ(device.KeysLeft(), 0u);

  EXPECT_EQ(ShotRow(5, 22, 36, 59), "T:\\" + std::string(21, ' '));
  EXPECT_EQ(ShotAttr(5, 22, 60), 0x07);
  EXPECT_EQ(ShotRow(156, 22, 1, 35), std::string(35, ' '));
  EXPECT_EQ(ShotRow(156, 22, 36, 79),
            "LLLL\\MMMMMMMM\\NNNNNNNN\\OOOOOOOO\\PPPPPPPP\\XY\\");
  EXPECT_EQ(ShotAttr(156, 22, 36), 0x70);
  EXPECT_EQ(ShotAttr(156, 22, 80), 0x20);
  EXPECT_EQ(ShotTrimmed(156, 23), "");
  EXPECT_EQ(ShotTrimmed(157, 4), "  1  DEEP.TIN       Deep table");
  EXPECT_EQ(ShotRow(157, 22, 1, 16), "Total files:  1 ");
  EXPECT_EQ(ShotRow(157, 22, 60, 80), "...OOOO\\PPPPPPPP\\XY\\ ");
}

// Opened in the directory, the field starts in column 1 with the whole
// directory in it, and its end is reached by scrolling.
// Screens: 0 drive bar, 1-2 list, 3-4 options bar, 5 the field, 155 the
// field at the end of the directory, 158 before Enter, 159 the new list.
TEST_F(Selector, ChangeDiskSpecScrollsALongDirectory) {
  Touch(kDeepHost + "/deep.tin");
  Touch(kDeepHost + "/sub/inner.tin");
  Keys({keys::kEnter, "", keys::kUp, keys::kEnter, keys::kRight, keys::kEnter});
  Keys(std::vector<std::string>(150, keys::kRight));
  Keys({"S", "U", "B", keys::kEnter, "", "1", keys::kEnter});
  EXPECT_EQ(Select("N", kDeep), kDeep + "SUB\\INNER.TIN");
  EXPECT_EQ(device.KeysLeft(), 0u);

  EXPECT_EQ(ShotRow(1, 22, 60, 80), "...OOOO\\PPPPPPPP\\XY\\ ");
  std::string listing;
  for (int row = 1; row <= 21; ++row) listing += ShotRow(5, row);
  EXPECT_NE(listing.find("SUB" + std::string(9, ' ') + "<DIR> "),
            std::string::npos)
      << listing;
  EXPECT_EQ(ShotRow(5, 22),
            "T:"
            "\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGG"
            "GGGG\\HHHHHHHH\\"
            "IIIII");
  EXPECT_EQ(ShotAttr(5, 22, 1), 0x20);
  EXPECT_EQ(ShotAttr(5, 22, 80), 0x70);
  EXPECT_EQ(ShotRow(155, 22),
            "HHH\\IIIIIIII\\JJJJJJJJ\\KKKKKKKK\\LLLLLLLL\\MMMMMMMM\\NNNNNNNN\\O"
            "OOOOOOO\\"
            "PPPPPPPP\\XY\\ ");
  EXPECT_EQ(ShotAttr(155, 22, 80), 0x20);
  EXPECT_EQ(ShotRow(158, 22),
            "\\IIIIIIII\\JJJJJJJJ\\KKKKKKKK\\LLLLLLLL\\MMMMMMMM\\NNNNNNNN\\OOOO"
            "OOOO\\PPPPPPPP\\XY\\"
            "SUB ");
  EXPECT_EQ(ShotTrimmed(158, 23), "");
  EXPECT_EQ(ShotTrimmed(159, 4), "  1  INNER.TIN");
  EXPECT_EQ(ShotRow(159, 22, 60, 80), "...\\PPPPPPPP\\XY\\SUB\\ ");
}

// A directory is measured in the columns it takes: "É" is two bytes and one
// column, "剣" two columns, and the cut falls between whole characters.
TEST(ByItsEnd, KeepsTheEndThatTheColumnsHold) {
  const std::string epees =
      "\xC3\x89P\xC3\x89"
      "ES\\";  // "ÉPÉES\", 6 columns
  const std::string sword = "\xE5\x89\xA3";
  const struct {
    std::string text;
    int room;
    std::string shown;
  } cases[] = {
      {"C:\\TABLES\\", 20, "C:\\TABLES\\"},
      {"C:\\TABLES\\ARMOUR\\SHIELDS\\", 20, "...S\\ARMOUR\\SHIELDS\\"},
      // 15 columns in 19 bytes.
      {"C:\\" + epees + epees, 16, "C:\\" + epees + epees},
      {"C:\\" + epees + epees + epees, 12, "...ES\\" + epees},
      // Seven columns after "..." hold three of these, not three and a half.
      {sword + sword + sword + sword + sword + sword, 10,
       "..." + sword + sword + sword},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ByItsEnd(c.text, c.room), c.shown);
  }
}

// The rows that name a path in a long directory hold it on row 21, shown by
// its end, so that it runs neither onto row 22 nor under the bar on row 23.
TEST_F(Selector, RowsShowALongPathByItsEnd) {
  const std::string enter = keys::kEnter;
  const std::string up = keys::kUp;
  const struct {
    const char* what;
    std::vector<std::string> keys;  // after the first page has been listed
    std::size_t shot;               // the confirmation
    std::string line;
    int attr;
    std::string result;
  } cases[] = {
      {"a listed file",
       {"1", enter, enter},
       3,
       "Overwrite file "
       "...KKKKK\\LLLLLLLL\\MMMMMMMM\\NNNNNNNN\\OOOOOOOO\\PPPPPPPP\\XY\\DEEP."
       "TXT",
       0x04,
       ""},
      {"a typed name",
       {up, up, enter, "n", "e", "w", enter, enter},
       8,
       "Create file "
       "..."
       "\\KKKKKKKK\\LLLLLLLL\\MMMMMMMM\\NNNNNNNN\\OOOOOOOO\\PPPPPPPP\\XY\\new."
       "txt",
       0x02,
       kDeep + "new.txt"},
      {"deleting a listed file",
       {up, enter, "D", enter, "1", enter, enter, "", up, enter, enter},
       7,
       "Delete file "
       "..."
       "KKKKKKKK\\LLLLLLLL\\MMMMMMMM\\NNNNNNNN\\OOOOOOOO\\PPPPPPPP\\XY\\DEEP."
       "TXT",
       0x04,
       ""},
      {"deleting a pattern",
       {up, enter, "D", enter, "d", "*", enter, enter, "", up, enter, enter},
       8,
       "Delete 1 file "
       "...KKKKKKKK\\LLLLLLLL\\MMMMMMMM\\NNNNNNNN\\OOOOOOOO\\PPPPPPPP\\XY\\d*."
       "txt",
       0x04,
       ""},
  };
  Touch(kDeepHost + "/deep.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder_.shots.clear();
    LastDirectory.clear();
    Keys({enter, ""});
    Keys(c.keys);
    EXPECT_EQ(Select("Y", kDeep, "TXT"), c.result);
    EXPECT_EQ(device.KeysLeft(), 0u);
    EXPECT_EQ(ShotRow(c.shot, 21), c.line);
    EXPECT_EQ(ShotAttr(c.shot, 21, 1), c.attr);
    EXPECT_EQ(ShotTrimmed(c.shot, 22), "");
    EXPECT_EQ(ShotTrimmed(c.shot, 23), "No! Don't! Yes, do it");
    EXPECT_TRUE(Exists(kDeepHost + "/deep.txt"));
  }
}

TEST_F(Selector, MakeDiskSpecCurdirListsTheWorkingDirectoryAfresh) {
  Touch("sub/inner.tin");
  Touch("sub/descript.ion", "INNER.TIN Inner table\r\n");
  Touch("other/z.tin");
  fs::current_path(root_ / "sub");
  Keys({keys::kEnter, "", keys::kUp, keys::kEnter, "M", keys::kEnter, "", "1",
        keys::kEnter});
  EXPECT_EQ(Select("N", "T:\\OTHER"), "T:\\SUB\\INNER.TIN");
  EXPECT_EQ(ShotTrimmed(5, 4), "  1  INNER.TIN      Inner table");
  EXPECT_EQ(ShotRow(5, 22, 60, 66), "T:\\SUB\\");
}

// Screens: 0 drive bar, 1-2 list, 3-4 options bar, 5-6 the delete prompt,
// 7 the confirmation, 8 the list again; after the deletion 16 the list and
// 18 the confirmation of the choice.
TEST_F(Selector, DeleteByNumber) {
  Touch("a.tin");
  Touch("b.tin");
  Touch("c.tin");
  const std::vector<std::string> ask_delete = {keys::kUp, keys::kEnter, "D",
                                               keys::kEnter};
  Keys({keys::kEnter});
  Keys(Quiet(3));
  Keys(ask_delete);
  Keys({"3", keys::kEnter, keys::kEnter});  // No! Don't!
  Keys(Quiet(3));
  Keys(ask_delete);
  Keys({"3", keys::kEnter, keys::kRight, keys::kEnter});  // Yes, do it
  Keys(Quiet(2));
  Keys({"1", keys::kEnter, keys::kEnter});  // confirmed from now on: No! Don't!
  EXPECT_EQ(Select("N"), "");
  EXPECT_EQ(LastDirectory, "T:\\");

  EXPECT_EQ(ShotRow(6, 22, 1, 46),
            "Give number or name of file to delete 3       ");
  EXPECT_EQ(ShotTrimmed(6, 21), "");
  EXPECT_EQ(ShotTrimmed(6, 23), "");
  EXPECT_EQ(ShotTrimmed(7, 21), "Delete file T:\\C.TIN");
  EXPECT_EQ(ShotAttr(7, 21, 1), 0x04);
  EXPECT_EQ(ShotAttr(7, 23, 1), 0x70);
  EXPECT_EQ(ShotRow(8, 22, 1, 16), "Total files:  3 ");
  EXPECT_EQ(ShotTrimmed(16, 6), " ENTER NEW FILENAME");
  EXPECT_EQ(ShotRow(16, 22, 1, 16), "Total files:  2 ");
  EXPECT_EQ(ShotTrimmed(18, 21), "Overwrite file T:\\A.TIN");
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_FALSE(Exists("c.tin"));
  EXPECT_TRUE(Exists("a.tin"));
  EXPECT_TRUE(Exists("b.tin"));
}

// Screens: 0 drive bar, 1-2 list, 3-4 options bar, 5-6 the delete prompt,
// 7 the confirmation, 8 the list again; 14-15 the second confirmation, 16
// the list after the deletion.
TEST_F(Selector, DeleteWithWildcardsAsksInRedWithTheCount) {
  Touch("a.tin");
  Touch("b.tin");
  Touch("keep.txt");
  const std::vector<std::string> delete_all = {
      keys::kUp, keys::kEnter, "D", keys::kEnter, "*", keys::kEnter};
  Keys({keys::kEnter});
  Keys(Quiet(2));
  Keys(delete_all);
  Keys({keys::kEnter});  // No! Don't!
  Keys(Quiet(2));
  Keys(delete_all);
  Keys({keys::kRight, keys::kEnter});  // Yes, do it
  Keys({keys::kDown, keys::kEnter, keys::kEnter});
  EXPECT_EQ(Select("N"), "");
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(ShotTrimmed(7, 21), "Delete 2 files T:\\*.tin");
  EXPECT_EQ(ShotAttr(7, 21, 1), 0x04);
  EXPECT_EQ(ShotAttr(7, 23, 1), 0x70);  // "No! Don't!"
  EXPECT_EQ(ShotRow(8, 22, 1, 16), "Total files:  2 ");
  EXPECT_EQ(ShotTrimmed(14, 21), "Delete 2 files T:\\*.tin");
  EXPECT_EQ(ShotRow(16, 22, 1, 16), "Total files:  0 ");
  EXPECT_FALSE(Exists("a.tin"));
  EXPECT_FALSE(Exists("b.tin"));
  EXPECT_TRUE(Exists("keep.txt"));
}

// Whatever the answer names, the confirmation is red with "No! Don't!"
// current, and Enter there deletes nothing.
TEST_F(Selector, DeletionIsNeverConfirmedByEnter) {
  const struct {
    std::string answer;
    std::string line;
  } cases[] = {
      {"3", "Delete file T:\\C.TIN"},     {"b", "Delete file T:\\b.tin"},
      {"*", "Delete 3 files T:\\*.tin"},  {"?", "Delete 3 files T:\\?.tin"},
      {"a*", "Delete 1 file T:\\a*.tin"},
  };
  Touch("a.tin");
  Touch("b.tin");
  Touch("c.tin");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    recorder_.shots.clear();
    LastDirectory.clear();
    Keys({keys::kEnter});
    Keys(Quiet(3));
    Keys({keys::kUp, keys::kEnter, "D", keys::kEnter});
    for (char ch : c.answer) Keys({std::string(1, ch)});
    Keys({keys::kEnter, keys::kEnter});
    Keys(Quiet(3));
    Keys({keys::kUp, keys::kEnter, keys::kEnter});
    EXPECT_EQ(Select("N"), "");
    EXPECT_EQ(device.KeysLeft(), 0u);
    const std::size_t confirmation = 6 + c.answer.size();
    EXPECT_EQ(ShotTrimmed(confirmation, 21), c.line);
    EXPECT_EQ(ShotAttr(confirmation, 21, 1), 0x04);
    EXPECT_EQ(ShotTrimmed(confirmation, 23), "No! Don't! Yes, do it");
    EXPECT_EQ(ShotAttr(confirmation, 23, 1), 0x70);
    EXPECT_TRUE(Exists("a.tin") && Exists("b.tin") && Exists("c.tin"));
  }
}

// A typed name stays in the listed directory: a drive, a separator or ".."
// is refused before anything is asked or deleted.
TEST_F(Selector, DeletionOutsideTheListedDirectoryIsRefused) {
  Touch("a.tin");
  Touch("sub/b.tin");
  Touch("sub/deeper/c.tin");
  Touch("other.tin");
  for (const std::string answer :
       {"..\\*", "../*", "..", "x..y", "\\*", "/a", "deeper\\*", "deeper/c",
        "t:*", "u:*", "T:\\*"}) {
    SCOPED_TRACE(answer);
    recorder_.shots.clear();
    LastDirectory.clear();
    Keys({keys::kEnter, ""});
    Keys({keys::kUp, keys::kEnter, "D", keys::kEnter});
    for (char ch : answer) Keys({std::string(1, ch)});
    Keys({keys::kEnter, " ", ""});
    Keys({keys::kUp, keys::kEnter, keys::kEnter});
    EXPECT_EQ(Select("N", "T:\\SUB"), "");
    EXPECT_EQ(device.KeysLeft(), 0u);
    const std::size_t notice = 6 + answer.size();
    EXPECT_EQ(ShotTrimmed(notice, 22),
              "Only files of the listed directory can be deleted");
    EXPECT_EQ(ShotAttr(notice, 22, 1), 0x04);
    EXPECT_EQ(ShotTrimmed(notice, 23), "Hit any key to continue");
    EXPECT_EQ(ShotTrimmed(notice, 21), "");
    EXPECT_TRUE(Exists("a.tin") && Exists("sub/b.tin") &&
                Exists("sub/deeper/c.tin") && Exists("other.tin"));
  }
}

TEST_F(Selector, DeleteWithEmptyAnswerShowsTheSamePage) {
  NumberedFiles(30, 2);
  Keys({keys::kEnter});
  Keys(Quiet(14));
  Keys({keys::kEnter});
  Keys(Quiet(14));
  Keys({keys::kUp, keys::kEnter, "D", keys::kEnter, keys::kEnter});
  Keys(Quiet(14));
  Keys({"1", keys::kEnter});
  EXPECT_EQ(Select(), "T:\\F15.TIN");
  EXPECT_EQ(ShotTrimmed(7, 4), "  15 F15.TIN");
}

// A name or pattern that matches nothing says so before anything is asked,
// and goes back to the list.
TEST_F(Selector, DeletionOfNothingSaysFileNotFound) {
  Touch("a.tin");
  for (const std::string answer : {"none", "z*"}) {
    SCOPED_TRACE(answer);
    recorder_.shots.clear();
    LastDirectory.clear();
    Keys({keys::kEnter, "", keys::kUp, keys::kEnter, "D", keys::kEnter});
    for (char ch : answer) Keys({std::string(1, ch)});
    Keys(
        {keys::kEnter, " ", "", "1", keys::kEnter, keys::kRight, keys::kEnter});
    EXPECT_EQ(Select("N"), "T:\\A.TIN");
    const std::size_t notice = 6 + answer.size();
    EXPECT_EQ(ShotTrimmed(notice, 21), "");
    EXPECT_EQ(ShotTrimmed(notice, 22), "File not found");
    EXPECT_EQ(ShotAttr(notice, 22, 1), 0x04);
    EXPECT_EQ(ShotTrimmed(notice, 23), "Hit any key to continue");
    EXPECT_EQ(ShotTrimmed(notice + 1, 4), "  1  A.TIN");
    EXPECT_TRUE(Exists("a.tin"));
  }
}

// A file open on a channel may not be deleted.
TEST_F(Selector, DeletingAnOpenFileDoesNotEndTheProgram) {
  Touch("a.tin", "line\r\n");
  OpenForInput("T:\\A.TIN", 1);
  Keys({keys::kEnter, "", keys::kUp, keys::kEnter, "D", keys::kEnter, "1",
        keys::kEnter, keys::kRight, keys::kEnter, " ", "", keys::kUp,
        keys::kEnter, keys::kEnter});
  EXPECT_EQ(Select("N"), "");
  EXPECT_EQ(ShotTrimmed(9, 22), "File already open");
  EXPECT_EQ(ShotTrimmed(9, 23), "Hit any key to continue");
  EXPECT_EQ(ShotTrimmed(10, 4), "  1  A.TIN");
  EXPECT_EQ(ReadLine(1), "line");
  CloseChannel(1);
  EXPECT_TRUE(Exists("a.tin"));
}

TEST_F(Selector, RefusedDeletionDoesNotEndTheProgram) {
  Touch("locked/a.tin");
  hostfs::InjectFault(hostfs::Operation::Remove, 1, EACCES);
  Keys({keys::kEnter, "", keys::kUp, keys::kEnter, "D", keys::kEnter, "1",
        keys::kEnter, keys::kRight, keys::kEnter, " ", "", keys::kUp,
        keys::kEnter, keys::kEnter});
  EXPECT_EQ(Select("N", "T:\\LOCKED"), "");
  EXPECT_EQ(ShotTrimmed(9, 22), "Path/File access error");
  EXPECT_TRUE(Exists("locked/a.tin"));
}

// 306 files: the warning, then the first 305 in search order.
TEST_F(Selector, MoreThan305FilesAreCut) {
  NumberedFiles(306, 3);
  Keys({keys::kEnter, " "});  // the space ends the pause
  Keys(Quiet(14));
  Keys({keys::kPgUp});
  Keys(Quiet(11));
  Keys({keys::kUp, keys::kEnter, keys::kEnter});
  EXPECT_EQ(Select(), "");
  EXPECT_EQ(ShotTrimmed(1, 1),
            "WARNING: Only 305 files read in; remainder ignored");
  EXPECT_EQ(ShotTrimmed(2, 4), "  1  F001.TIN");
  EXPECT_EQ(ShotRow(2, 22, 1, 18), "Total files:  305 ");
  // The option " 295" covers columns 2 to 5 of "295  ".
  EXPECT_EQ(ShotTrimmed(3, 4), "2 295F295.TIN");
  EXPECT_EQ(ShotTrimmed(3, 14), "3 305F305.TIN");
  EXPECT_EQ(ShotTrimmed(3, 15), " ENTER NEW FILENAME");
}

TEST_F(Selector, ExactlyThreeHundredFiveFilesGiveNoWarning) {
  NumberedFiles(305, 3);
  Keys({keys::kEnter});
  Keys(Quiet(14));
  Keys({keys::kUp, keys::kEnter, keys::kEnter});
  EXPECT_EQ(Select(), "");
  EXPECT_EQ(Shots(), 4u);  // no pause among the waits
  EXPECT_EQ(ShotRow(1, 22, 1, 18), "Total files:  305 ");
}

// Long host names are listed by their aliases, with the host name in the
// description column, and the chosen path opens. A host name that is the
// DOS name in another case is not repeated.
TEST_F(Selector, LongHostNamesAppearAsAliases) {
  Touch("My tables.tin", "Dragon table\r\n");
  Touch("short.tin");
  Keys({keys::kEnter, "", "", "1", keys::kEnter});
  const std::string path = Select();
  EXPECT_EQ(path, "T:\\MYTABL~1.TIN");
  EXPECT_EQ(ShotTrimmed(1, 4), "  1  MYTABL~1.TIN   My tables.tin");
  EXPECT_EQ(ShotTrimmed(1, 5), "  2  SHORT.TIN");
  OpenForInput(path, 1);
  EXPECT_EQ(ReadLine(1), "Dragon table");
  CloseChannel(1);
}

// Descriptions from other programs: cut to the row, control codes blank.
TEST_F(Selector, LongAndControlDescriptionsKeepTheLayout) {
  Touch("a.tin");
  Touch("b.tin");
  Touch("descript.ion", "A.TIN " + std::string(70, 'x') +
                            "\r\nB.TIN one\ttwo\x0c three\x04\r\n");
  Keys({keys::kEnter, "", "", keys::kUp, keys::kEnter, keys::kEnter});
  EXPECT_EQ(Select(), "");
  EXPECT_EQ(ShotRow(1, 4, 21, 80), std::string(60, 'x'));
  EXPECT_EQ(ShotTrimmed(1, 5), "  2  B.TIN          one two  three\x04");
  EXPECT_EQ(ShotTrimmed(1, 6), " ENTER NEW FILENAME");
}

// A line in UTF-8 and one in code page 437 both show as their letters; a
// long one is cut at 60 columns, never inside a character.
TEST_F(Selector, DescriptionsOfEitherEncodingShowAsTheirLetters) {
  Touch("a.tin");
  Touch("b.tin");
  Touch("c.tin");
  std::string swords;
  for (int i = 0; i < 31; ++i) swords += "\xE5\x89\xA3";
  Touch("descript.ion",
        "A.TIN \xC3\x89p\xC3\xA9"
        "e, Dragon\xE2\x80\x99s hoard\r\n"
        "B.TIN Schwert der K\x94nige\r\nC.TIN x" +
            swords + "\r\n");
  Keys({keys::kEnter, "", "", "", keys::kUp, keys::kEnter, keys::kEnter});
  EXPECT_EQ(Select(), "");
  EXPECT_EQ(ShotTrimmed(1, 4),
            "  1  A.TIN          \xC3\x89p\xC3\xA9"
            "e, Dragon\xE2\x80\x99s hoard");
  EXPECT_EQ(ShotTrimmed(1, 5), "  2  B.TIN          Schwert der K\xC3\xB6nige");
  EXPECT_EQ(ShotRow(1, 6, 21, 80), "x" + swords.substr(0, 29 * 3) + " ");
  EXPECT_EQ(ShotTrimmed(1, 7), " ENTER NEW FILENAME");
}

// A file with a long host name is described under that name, which stays
// with it whatever alias the listing shows.
TEST_F(Selector, LongNamesShowTheDescriptionsOfTheirHostNames) {
  Touch("My table.tin");
  Touch("b.tin");
  Touch("descript.ion",
        "\"My table.tin\" Treasure\r\nB.TIN Bee\r\nMYTABL~1.TIN old alias\r\n");
  Keys({keys::kEnter, "", "", keys::kUp, keys::kEnter, keys::kEnter});
  EXPECT_EQ(Select(), "");
  EXPECT_EQ(ShotTrimmed(1, 4), "  1  B.TIN          Bee");
  EXPECT_EQ(ShotTrimmed(1, 5), "  2  MYTABL~1.TIN   My table.tin  Treasure");
}

// Three files whose aliases alone tell nothing apart; the description column
// keeps to its 60 columns and cuts a host name between whole characters.
TEST_F(Selector, HostNamesTellTheAliasesApart) {
  const std::string sword = "\xE5\x89\xA3";
  std::string swords;
  for (int i = 0; i < 40; ++i) swords += sword;
  Touch("Tavern Names.tin");
  Touch("tavern-food.tin");
  Touch("tavern-names.tin");
  Touch("x" + swords + ".tin");
  Touch("TAVERN.TIN");
  Touch("descript.ion",
        "\"tavern-food.tin\" Meals and drinks\r\nTAVERN.TIN The inn\r\n");
  Keys({keys::kEnter, "", "", "", "", "", keys::kUp, keys::kEnter,
        keys::kEnter});
  EXPECT_EQ(Select(), "");
  EXPECT_EQ(ShotTrimmed(1, 4), "  1  TAVERN.TIN     The inn");
  EXPECT_EQ(ShotTrimmed(1, 5), "  2  TAVERN~1.TIN   Tavern Names.tin");
  EXPECT_EQ(ShotTrimmed(1, 6),
            "  3  TAVERN~2.TIN   tavern-food.tin  Meals and drinks");
  EXPECT_EQ(ShotTrimmed(1, 7), "  4  TAVERN~3.TIN   tavern-names.tin");
  EXPECT_EQ(ShotRow(1, 8, 1, 6), "  5  X");
  EXPECT_EQ(ShotRow(1, 8, 21, 80), "x" + swords.substr(0, 29 * 3) + " ");
  EXPECT_EQ(ShotTrimmed(1, 9), " ENTER NEW FILENAME");
}

// The confirmations name the host's file after the DOS path; the path gives
// way first, so that the row holds the host name whole.
TEST(LineWithPath, KeepsTheHostNameWholeWhereTheRowAllows) {
  const std::string deep =
      "T:\\KKKKKKKK\\LLLLLLLL\\MMMMMMMM\\NNNNNNNN\\OOOOOOOO\\";
  const std::string long_name(70, 'h');
  const struct {
    const char* what;
    std::string path;
    std::string host_name;
    std::string line;
  } cases[] = {
      {"a short path", "T:\\DELETE~1.TIN", "Delete Me Please.tin",
       "Delete file T:\\DELETE~1.TIN (Delete Me Please.tin)"},
      {"no host name", deep + "DELETE~1.TIN", "",
       "Delete file T:\\KKKKKKKK\\LLLLLLLL\\MMMMMMMM\\NNNNNNNN\\OOOOOOOO\\"
       "DELETE~1.TIN"},
      {"the path gives way", deep + "DELETE~1.TIN", "Delete Me Please.tin",
       "Delete file ...LL\\MMMMMMMM\\NNNNNNNN\\OOOOOOOO\\DELETE~1.TIN "
       "(Delete Me Please.tin)"},
      {"a host name too long for the row", deep + "HHHHHH~1.TIN", long_name,
       "Delete file ...HHHHHH~1.TIN (..." + std::string(47, 'h') + ")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string line = LineWithPath("Delete file ", c.path, c.host_name);
    EXPECT_EQ(line, c.line);
    EXPECT_LE(TextWidth(line), kScreenColumns);
  }
}

// The red line names the file by its host name, and "Yes, do it" deletes
// that file and no other.
TEST_F(Selector, DeletingALongNamedFileNamesIt) {
  Touch("Delete Me Please.tin");
  Touch("Delete Me Later.tin");
  Keys({keys::kEnter, "", "", keys::kUp, keys::kEnter, "D", keys::kEnter, "2",
        keys::kEnter, keys::kRight, keys::kEnter, "", keys::kUp, keys::kEnter,
        keys::kEnter});
  EXPECT_EQ(Select(), "");
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(ShotTrimmed(7, 21),
            "Delete file T:\\DELETE~2.TIN (Delete Me Please.tin)");
  EXPECT_EQ(ShotAttr(7, 21, 1), 0x04);
  EXPECT_FALSE(Exists("Delete Me Please.tin"));
  EXPECT_TRUE(Exists("Delete Me Later.tin"));
}

// Choosing a long-named file to write over names it as well.
TEST_F(Selector, OverwritingALongNamedFileNamesIt) {
  Touch("My table.txt");
  Keys({keys::kEnter, "", "1", keys::kEnter, keys::kEnter});
  EXPECT_EQ(Select("Y", "T:\\", "TXT"), "");
  EXPECT_EQ(ShotTrimmed(3, 21),
            "Overwrite file T:\\MYTABL~1.TXT (My table.txt)");
}

// A DESCRIPT.ION that is a link is not read: it could show any file.
TEST_F(Selector, NoDescriptionsThroughALinkedDescriptionFile) {
  Touch("b.tin");
  Touch("elsewhere/notes", "B.TIN Bee\r\n");
  fs::create_symlink(root_ / "elsewhere" / "notes", root_ / "descript.ion");
  Keys({keys::kEnter, "", keys::kUp, keys::kEnter, keys::kEnter});
  EXPECT_EQ(Select(), "");
  EXPECT_EQ(ShotTrimmed(1, 4), "  1  B.TIN");
}

}  // namespace
