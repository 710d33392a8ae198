/*
 * Draws the play program's screen into a grid of cells and checks its text and colours, with no
 * terminal involved. The fixture writes three tables, one of them unreadable, and opens a session
 * on them; the tests send it keys and then draw. The layout has to be set in the session before
 * DrawPlay, which takes nothing else, and the tests find their rows through that same layout.
 */
#include "app/play_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/play_cells.h"
#include "app/play_session.h"
#include "platform/pc_keys.h"
#include "support/scratch_directory.h"

namespace {

// A result of 200 characters, in words.
std::string LongResult() {
  // The loop ends at 198 characters, 9 and 21 times 9. The cart makes it 209, and resize cuts that
  // to 200, so the text ends in a lone "a".
  std::string text = "A caravan";
  while (text.size() < 190) text += " of mules";
  text += " and a cart";
  text.resize(200, 's');
  return text;
}

class PlayScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Write("doors.tin",
                 "Doors\nRed door {1}\nBlue door {1}\nGreen door {1}\n");
    folder.Write("caravan.tin",
                 "Caravans\n" + LongResult() + " {1}\nNone {3}\n");
    // {x} is no number of shares, so this table cannot be read.
    folder.Write("bad.tin", "Bad\nA {x}\n");
    // The order here gives the tables their numbers on the screen: bad is 1, Caravans 2 and Doors
    // 3. An optional lets them be made after the files are written.
    tables.emplace(std::vector<std::string>{
        folder / "bad.tin", folder / "caravan.tin", folder / "doors.tin"});
    session.emplace(*tables, 4);
  }
  CellGrid Draw(int rows, int columns) {
    session->SetLayout(LayOut(rows, columns));
    return DrawPlay(*session);
  }

  ScratchDirectory folder;
  // Declared before session, which is made from it, and so destroyed after it.
  std::optional<PlayTables> tables;
  std::optional<PlaySession> session;
};

TEST(LayOut, BelowTheLeastSizeNothingFits) {
  // One row too few, and on the next line one column too few: either alone is enough to fail.
  EXPECT_FALSE(LayOut(15, 100).fits);
  EXPECT_FALSE(LayOut(40, 59).fits);
  EXPECT_TRUE(LayOut(16, 60).fits);
}

TEST_F(PlayScreenTest, TheLeastSizeShowsEveryPart) {
  // 2 rolls Caravans and chooses it as well, so j moves on to Doors and Enter rolls that. The log
  // shows the two rolls in this order.
  session->Key("2");
  session->Key("j");
  session->Key(keys::kEnter);
  const CellGrid grid = Draw(16, 60);
  EXPECT_EQ(DumpText(grid),
            " Dicewright play: 3 tables                          ? keys\n"
            "1 !bad            │ Doors  on d10, rolled 9\n"
            "2  Caravans       │ 1-3   Red door\n"
            "3  Doors          │ 4-6   Blue door\n"
            "                  │ 7-10  Green door\n"
            "                  │\n"
            "                  │\n"
            "                  │\n"
            "                  │\n"
            "                  │\n"
            "── Log ─────────────────────────────────────────────────────\n"
            "Caravans: 10  None\n"
            "Doors: 9  Green door\n"
            "\n"
            "\n"
            "Enter roll  1-9 roll  j/k choose  u once each  R put back\n");
  // The table that cannot be read is red, the chosen one white on blue, the
  // row rolled white on green.
  EXPECT_EQ(grid.At(1, 3).attr, 0x0C);
  // The high digit is the background and the low one the text: 1 is blue, 2 green and F bright
  // white. The 9 rolled falls in 7-10, the third row of ranges.
  EXPECT_EQ(grid.At(3, 3).attr, 0x1F);
  EXPECT_EQ(grid.At(4, 25).attr, 0x2F);
  EXPECT_EQ(grid.At(3, 25).attr, 0x07);
}

TEST_F(PlayScreenTest, ALongResultShowsWholeWrappedAtWordsOnAHundredColumns) {
  session->Key("j");
  const CellGrid grid = Draw(30, 100);
  const PlayLayout& layout = session->layout();
  std::string shown;
  int row = layout.ranges_top;
  // Puts the wrapped result together again: takes what follows the rule on each row, drops the
  // indent and joins the pieces with one blank. The row of None, the next result, ends it.
  for (; row < layout.ranges_top + layout.ranges_height; ++row) {
    const std::string line = RowText(grid, row);
    if (line.find("None") != std::string::npos) break;
    // The rule is one column wide but three bytes long in UTF-8, and the string is counted in
    // bytes.
    std::string part = line.substr(line.find("│") + 3);
    part.erase(0, part.find_first_not_of(' '));
    shown += (shown.empty() ? "" : " ") + part;
  }
  EXPECT_GT(row - layout.ranges_top, 2);
  // The first piece starts with the range, so the comparison begins at the result's first words.
  EXPECT_EQ(shown.substr(shown.find("A caravan")), LongResult());
}

TEST_F(PlayScreenTest, ALargeScreenGivesTheLogAThirdAndTheListAQuarter) {
  // Far more rolls than the log has rows, so that there are older ones to go back to.
  for (int i = 0; i < 40; ++i) session->Key("3");
  const CellGrid grid = Draw(40, 120);
  const PlayLayout& layout = session->layout();
  // A quarter of the 120 columns.
  EXPECT_EQ(layout.list_width, 30);
  EXPECT_EQ(layout.log_height, 11);
  EXPECT_TRUE(RowText(grid, layout.log_top - 1)
                  .starts_with("── Log ([ older, ] newer) ───"));
  // Newest last, on the row above the help line.
  EXPECT_EQ(RowText(grid, layout.help_row - 1),
            RollLine(session->log().back()));
  session->Key("[");
  const CellGrid back = DrawPlay(*session);
  // The newest roll was on the bottom row and the eleventh newest on the top one. Going back puts
  // that eleventh on the bottom row, so one roll stays in sight from page to page.
  EXPECT_EQ(RowText(back, layout.help_row - 1),
            RollLine(session->log()[session->log().size() - 11]));
}

TEST_F(PlayScreenTest, TheKeysListAndTheFilterLineCoverTheScreen) {
  session->Key("?");
  const CellGrid keys_list = Draw(25, 80);
  EXPECT_NE(DumpText(keys_list).find("u                   each result once"),
            std::string::npos);
  // This key goes to the list of keys and not into the filter, which begins with the slash.
  session->Key("x");
  session->Key("/");
  session->Key("d");
  session->Key("o");
  const CellGrid filtered = Draw(25, 80);
  // The filter line takes the last of the 25 rows.
  EXPECT_EQ(RowText(filtered, 24),
            "Filter: do_   Enter keeps it, Esc drops it");
  // Only Doors is left, although the filter was typed in small letters, and the numbers start
  // again: what was 3 is now 1.
  EXPECT_EQ(RowText(filtered, 1).substr(0, 9), "1  Doors ");
  EXPECT_EQ(RowText(filtered, 2).substr(0, 3), "   ");
}

}  // namespace
