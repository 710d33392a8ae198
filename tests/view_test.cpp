/*
 * Runs ViewTable on a scripted screen and checks the page it leaves there, the choice code and the
 * files written. A test sets a table, queues its keys with Keys, calls ViewTable and then reads
 * rows and attributes back. The keys must be queued before the call, and each script ends with a
 * choice that leaves the view. ProgramVersion, ChoiceCode and LastDirectory are shared with the
 * program, so tests that need a certain value set it before the view starts.
 */
#include "app/view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/model.h"
#include "files/select.h"
#include "platform/hostfs.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/table_fixture.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/prompts.h"

namespace {

class ViewTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ProgramVersion = 8.4f;
  }

  // Entries "Entry 1" to "Entry n", ten die values each.
  static void SetNumberedTable(int count) {
    std::vector<Range> ranges;
    // Entry 2 covers 10 * 2 - 9 = 11 to 20, so the ranges join without a gap and the last one ends
    // on the die size.
    for (int i = 1; i <= count; ++i)
      ranges.push_back({static_cast<float>(10 * i - 9),
                        static_cast<float>(10 * i),
                        "Entry " + std::to_string(i)});
    SetTable("Numbers", static_cast<float>(10 * count), ranges);
  }

  static std::string Padded(std::string text) {
    text.resize(80, ' ');
    return text;
  }

  // The result column of a screen row, without trailing blanks.
  static std::string ResultAt(int row) {
    std::string text = Row(row, 15, 80);
    // On a blank row nothing is found, and npos + 1 wraps to 0, so the erase empties the text.
    return text.erase(text.find_last_not_of(' ') + 1);
  }
};

// The title is centred: its 8 characters start in column 40 - 8 / 2 = 36, after 35 blanks. Results
// start in column 15.
TEST_F(ViewTest, TreasurePageUnderHeaderAndTitle) {
  SetTreasure();
  Keys({keys::kPgDn});
  ViewTable();

  EXPECT_EQ(Row(3), std::string(80, '-'));
  EXPECT_EQ(Row(5), Padded(std::string(35, ' ') + "Treasure"));
  EXPECT_EQ(Row(6), Padded(""));
  EXPECT_EQ(Row(7), Padded(" d 100        Result"));
  EXPECT_EQ(Row(8), Padded(" ------       ------"));
  EXPECT_EQ(Row(9), Padded(" 1 - 70       Copper coins"));
  EXPECT_EQ(Row(10), Padded(" 71 - 95      Silver coins"));
  EXPECT_EQ(Row(11), Padded(" 96 - 100     A gem"));
  EXPECT_EQ(Row(12), Padded(""));
  EXPECT_EQ(RowTrimmed(23), "Page on Exit Write to .TXT Write to .HTM");

  EXPECT_EQ(AttrAt(5, 36), 2);
  EXPECT_EQ(AttrAt(7, 2), 3);
  EXPECT_EQ(AttrAt(8, 15), 3);
  EXPECT_EQ(AttrAt(9, 2), 7);
  EXPECT_EQ(AttrAt(11, 79), 7);
}

// Both ends are cut to their integer part, not rounded, so 69.9 shows as 69. 70.6 and 70.99 both
// become 70, and the range is still written with two ends.
TEST_F(ViewTest, RangesShowIntegerPartsAndBothEndsOfASingleValue) {
  SetTable("Odd", 100,
           {{1, 69.9f, "Rounded down"},
            {70.6f, 70.99f, "Single"},
            {71, 100, "Rest"}});
  Keys({keys::kPgDn});
  ViewTable();
  EXPECT_EQ(RowTrimmed(9), " 1 - 69       Rounded down");
  EXPECT_EQ(RowTrimmed(10), " 70 - 70      Single");
  EXPECT_EQ(RowTrimmed(11), " 71 - 100     Rest");
}

// Eighty characters fill the row to its last column, where a cursor can wrap by itself. The
// headings must not slip down a row because of it.
TEST_F(ViewTest, FullWidthTitleKeepsTheHeadingOnRowSeven) {
  const std::string title = std::string(79, 'T') + "!";
  SetTable(title, 100, {{1, 100, "All"}});
  Keys({keys::kPgDn});
  ViewTable();
  EXPECT_EQ(Row(5), title);
  EXPECT_EQ(Row(6), Padded(""));
  EXPECT_EQ(RowTrimmed(7), " d 100        Result");
  EXPECT_EQ(RowTrimmed(9), " 1 - 100      All");
}

struct PagingCase {
  int records;
  int page_ons;
  int first;
  int last;
};

void PrintTo(const PagingCase& c, std::ostream* out) {
  *out << c.records << " entries after " << c.page_ons << " x Page on: entries "
       << c.first << " to " << c.last;
}

class ViewPagingTest : public ViewTest,
                       public ::testing::WithParamInterface<PagingCase> {};

TEST_P(ViewPagingTest, PageShowsItsEntriesFromRowNine) {
  const PagingCase& c = GetParam();
  SetNumberedTable(c.records);
  // The bar starts on Page on, so each Enter turns one page; PgDn then leaves with the page still
  // on screen.
  std::vector<std::string> script(static_cast<std::size_t>(c.page_ons),
                                  keys::kEnter);
  script.push_back(keys::kPgDn);
  Keys(script);
  ViewTable();

  EXPECT_EQ(RowTrimmed(7).substr(0, 2), " d");
  EXPECT_EQ(RowTrimmed(8), " ------       ------");
  for (int entry = c.first; entry <= c.last; ++entry)
    EXPECT_EQ(ResultAt(9 + entry - c.first), "Entry " + std::to_string(entry))
        << "entry " << entry;
  // With 14 entries the second page has entry 14 alone in row 9, and rows 10 to 22 must keep
  // nothing of the first page.
  for (int row = 9 + c.last - c.first + 1; row <= 22; ++row)
    EXPECT_EQ(Row(row), Padded("")) << "row " << row;
  EXPECT_EQ(device.KeysLeft(), 0u);
}

// Thirteen one-row entries fit a page, so after 15 turns the page starts at entry 15 * 13 + 1 =
// 196. A turn past the last page shows the first again, as with 30 entries after three turns.
INSTANTIATE_TEST_SUITE_P(
    Pages, ViewPagingTest,
    ::testing::Values(PagingCase{3, 1, 1, 3},    // one page wraps to itself
                      PagingCase{13, 0, 1, 13},  // rows 9 to 21 exactly
                      PagingCase{13, 1, 1, 13}, PagingCase{14, 0, 1, 13},
                      PagingCase{14, 1, 14, 14},  // entry 14 alone
                      PagingCase{14, 2, 1, 13}, PagingCase{30, 1, 14, 26},
                      PagingCase{30, 2, 27, 30}, PagingCase{30, 3, 1, 13},
                      PagingCase{200, 15, 196, 200}));

// Page on with nothing to show must neither hang nor leave the view, so PgDn is still read
// afterwards.
TEST_F(ViewTest, NoEntriesShowTheHeadingRowsOnly) {
  SetTable("Empty", 0, {});
  Keys({keys::kEnter, keys::kPgDn});
  ViewTable();
  EXPECT_EQ(Row(7), Padded(" d 0          Result"));
  EXPECT_EQ(Row(8), Padded(" ------       ------"));
  EXPECT_EQ(Row(9), Padded(""));
  EXPECT_EQ(device.KeysLeft(), 0u);
}

// Counted with the blank after each number, the text for 10000 - 20000 has 15 characters and
// covers column 15, where results start. The result then goes to column 15 of the next row, and
// the entry takes two rows.
TEST_F(ViewTest, RangeTextOfFifteenCharactersPushesItsResultDown) {
  SetTable(
      "Big", 100000,
      {{1, 9999, "Narrow"}, {10000, 20000, "Wide"}, {20001, 100000, "Wider"}});
  Keys({keys::kPgDn});
  ViewTable();
  EXPECT_EQ(RowTrimmed(7), " d 100000     Result");
  EXPECT_EQ(RowTrimmed(9), " 1 - 9999     Narrow");
  EXPECT_EQ(RowTrimmed(10), " 10000 - 20000");
  EXPECT_EQ(RowTrimmed(11), std::string(14, ' ') + "Wide");
  EXPECT_EQ(RowTrimmed(12), " 20001 - 100000");
  EXPECT_EQ(RowTrimmed(13), std::string(14, ' ') + "Wider");
}

// Entry 1 takes row 9; entries 2 to 7, whose ranges reach column 15, take
// two rows each up to row 21; entry 8 no longer fits.
TEST_F(ViewTest, WideRangesTakeTwoRowsAndThePageEndsOnRowTwentyOne) {
  SetTable("Wide", 100000,
           {{1, 9999, "One"},
            {10000, 19999, "Two"},
            {20000, 29999, "Three"},
            {30000, 39999, "Four"},
            {40000, 49999, "Five"},
            {50000, 59999, "Six"},
            {60000, 69999, "Seven"},
            {70000, 100000, "Eight"}});
  Keys({keys::kPgDn});
  ViewTable();
  EXPECT_EQ(RowTrimmed(9), " 1 - 9999     One");
  EXPECT_EQ(RowTrimmed(10), " 10000 - 19999");
  EXPECT_EQ(RowTrimmed(11), std::string(14, ' ') + "Two");
  EXPECT_EQ(RowTrimmed(20), " 60000 - 69999");
  EXPECT_EQ(RowTrimmed(21), std::string(14, ' ') + "Seven");
  EXPECT_EQ(Row(22), Padded(""));
  EXPECT_EQ(RowTrimmed(23), "Page on Exit Write to .TXT Write to .HTM");

  Keys({keys::kEnter, keys::kPgDn});
  ViewTable();
  EXPECT_EQ(RowTrimmed(9), " 70000 - 100000");
  EXPECT_EQ(RowTrimmed(10), std::string(14, ' ') + "Eight");
  EXPECT_EQ(Row(11), Padded(""));

  Keys({keys::kEnter, keys::kEnter, keys::kPgDn});
  ViewTable();
  EXPECT_EQ(ResultAt(9), "One");
  EXPECT_EQ(device.KeysLeft(), 0u);
}

// Sixty entries on a d1000000 with shares 1 and 5000 in turn: from entry 3
// on both ends of every range have five digits or more.
TEST_F(ViewTest, EveryEntryOfSharesOneAndFiveThousandIsOnAPage) {
  std::vector<Range> ranges;
  float low = 1;
  for (int i = 1; i <= 60; ++i) {
    // An odd and an even entry together span 33333: 1 to 7, 8 to 33333, then 33334 to 33340.
    // Thirty pairs end at 999990, so the last range is stretched to the die size below.
    const float width = i % 2 == 1 ? 7.0f : 33326.0f;
    ranges.push_back({low, low + width - 1, "Entry " + std::to_string(i)});
    low += width;
  }
  ranges.back().high = 1000000;
  SetTable("Shares 1 and 5000", 1000000, ranges);

  // Entries 1 to 7 fill rows 9 to 20, then six entries a page.
  const std::vector<int> page_starts = {1,  8,  14, 20, 26, 32,
                                        38, 44, 50, 56, 1};
  std::vector<int> seen;
  for (std::size_t page_ons = 0; page_ons < page_starts.size(); ++page_ons) {
    SCOPED_TRACE("after " + std::to_string(page_ons) + " x Page on");
    std::vector<std::string> script(page_ons, keys::kEnter);
    script.push_back(keys::kPgDn);
    Keys(script);
    ViewTable();
    // Only entry 1 opens a page with a narrow range; a wide one has its result a row lower.
    EXPECT_EQ(ResultAt(page_starts[page_ons] < 3 ? 9 : 10),
              "Entry " + std::to_string(page_starts[page_ons]));
    for (int row = 9; row <= 21; ++row) {
      const std::string result = ResultAt(row);
      // The prefix leaves out blank rows and range text that runs past column 14, such as the end
      // of 1000000 in entry 60.
      if (result.starts_with("Entry "))
        seen.push_back(std::stoi(result.substr(6)));
    }
    EXPECT_EQ(Row(22), Padded(""));
    EXPECT_EQ(RowTrimmed(23), "Page on Exit Write to .TXT Write to .HTM");
  }
  // Eleven views show ten pages and then the first once more, whose seven entries make 60 + 7 =
  // 67.
  std::vector<int> every(67);
  for (int i = 0; i < 60; ++i) every[static_cast<std::size_t>(i)] = i + 1;
  for (int i = 60; i < 67; ++i) every[static_cast<std::size_t>(i)] = i - 59;
  EXPECT_EQ(seen, every) << "each entry once, then the first page again";
}

// With its trailing blank the text for 1000 - 10000 has 14 characters, so column 15 is still free;
// one digit more would move the result down.
TEST_F(ViewTest, RangeTextOfFourteenCharactersKeepsItsResultOnTheRow) {
  SetTable("Ten thousand", 10000, {{1, 9999, "Most"}, {1000, 10000, "Tail"}});
  Keys({keys::kPgDn});
  ViewTable();
  EXPECT_EQ(RowTrimmed(10), " 1000 - 10000 Tail");
}

struct LeaveCase {
  const char* name;
  std::vector<std::string> keys;
  float choice;
};

void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

class ViewLeaveTest : public ViewTest,
                      public ::testing::WithParamInterface<LeaveCase> {};

// The digit and the letter need Enter, while PgUp and PgDn leave at once with their own codes, 98
// and 99.
TEST_P(ViewLeaveTest, LeavesWithoutWriting) {
  SetNumberedTable(20);
  Keys(GetParam().keys);
  ViewTable();
  EXPECT_EQ(ChoiceCode, GetParam().choice);
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(ResultAt(9), "Entry 1");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ViewLeaveTest,
    ::testing::Values(LeaveCase{"Exit", {"2", keys::kEnter}, 2},
                      LeaveCase{"ExitByLetter", {"E", keys::kEnter}, 2},
                      LeaveCase{"PgUp", {keys::kPgUp}, 98},
                      LeaveCase{"PgDn", {keys::kPgDn}, 99}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ViewTest, EveryBarStartsOnPageOn) {
  // A code left over from an earlier choice must not make Enter exit.
  SetNumberedTable(20);
  ChoiceCode = 2;
  Keys({keys::kEnter, keys::kPgDn});
  ViewTable();
  EXPECT_EQ(ResultAt(9), "Entry 14");
}

struct WriteCase {
  const char* option;
  const char* written;
  const char* not_written;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
  *out << "option " << c.option;
}

class ViewWriteTest : public ViewTest,
                      public ::testing::WithParamInterface<WriteCase> {
 protected:
  // Channels are closed while the scratch directory still exists, since scratch_ is destroyed with
  // the fixture, after this.
  void TearDown() override {
    CloseAllChannels();
    ViewTest::TearDown();
  }
  ScratchDirectory scratch_;
};

TEST_P(ViewWriteTest, WriterRunsAndTheViewIsNotShownAgain) {
  ASSERT_FALSE(scratch_.path().empty());
  LastDirectory = hostfs::DosPathOf(scratch_.path()).path;
  SetTreasure();
  // The option, then in the selector: keep the drive, enter a new name,
  // type it, create it.
  Keys({GetParam().option, keys::kEnter, keys::kEnter, keys::kEnter, "o", "u",
        "t", keys::kEnter, keys::kEnter});
  ViewTable();
  // The script holds no key for a second bar, so the view must return once the writer is done. The
  // selector's heading, still in row 1, shows that no page was drawn over it.
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_TRUE(std::filesystem::exists(scratch_ / GetParam().written));
  EXPECT_FALSE(std::filesystem::exists(scratch_ / GetParam().not_written));
  EXPECT_NE(Row(1).find("Select table file for Treasure"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Options, ViewWriteTest,
                         ::testing::Values(WriteCase{"3", "out.txt", "out.htm"},
                                           WriteCase{"4", "out.htm",
                                                     "out.txt"}));

// A shared table is text from anyone: cursor codes in a result would move
// the next characters over the real ranges, and a clear or a tab in the
// title would wipe or shift the page.
TEST_F(ViewTest, ControlCodesOfTitleAndResultsAreCellsNotActions) {
  // If acted on, the two codes 30 and twenty codes 29 would move the cursor up two rows and back
  // to the left, and the forged range would land on row 9.
  const std::string forger =
      "A gem\x1e\x1e" + std::string(20, '\x1d') + " 1 - 99       Copper coins";
  SetTable(
      "Loot\x0c\x07\x09!", 100,
      {{1, 70, "Copper coins"}, {71, 95, "Silver coins"}, {96, 100, forger}});
  Keys({keys::kPgDn});
  ViewTable();

  EXPECT_EQ(RowTrimmed(3), std::string(80, '-'));
  EXPECT_EQ(Row(9), Padded(" 1 - 70       Copper coins"));
  EXPECT_EQ(Row(10), Padded(" 71 - 95      Silver coins"));
  EXPECT_EQ(Row(11, 1, 19), " 96 - 100     A gem");
  EXPECT_EQ(device.beeps, 0);
  // Each code is a cell of its own, which the terminal shows as its picture.
  const int title_column = 40 - 8 / 2;
  const int title[] = {'L', 'o', 'o', 't', 12, 7, 9, '!'};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(CharAt(5, title_column + i), title[i]) << "title column " << i;
  // "A gem" ends in column 19, so the codes 30 take columns 20 and 21, the codes 29 take 22 to 41,
  // and the plain text begins at 42.
  EXPECT_EQ(CharAt(11, 20), 30);
  EXPECT_EQ(CharAt(11, 21), 30);
  EXPECT_EQ(CharAt(11, 22), 29);
  EXPECT_EQ(CharAt(11, 41), 29);
  EXPECT_EQ(Row(11, 42, 67), " 1 - 99       Copper coins");
}

}  // namespace
