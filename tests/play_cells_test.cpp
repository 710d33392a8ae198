/*
 * Checks how text is laid into the cells of a grid, where a character may take two columns, one or
 * none. WrapWords breaks a text into lines by their width in columns; PutText writes into a row up
 * to a limit and returns the columns used, while PutFitted also marks a cut. The wrapping cases
 * are parameters of one test, and the rest draw on small grids and read them back.
 */
#include "app/play_cells.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct WrapCase {
  const char* name;
  std::string text;
  int width;
  std::vector<std::string> lines;
};

// GoogleTest prints the parameter of a failed case with this; without it a reader would see raw
// bytes.
std::ostream& operator<<(std::ostream& out, const WrapCase& c) {
  return out << c.name << ": \"" << c.text << "\" in " << c.width;
}

class WrapWordsTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapWordsTest, BreaksAtBlanksAndLosesNothing) {
  EXPECT_EQ(WrapWords(GetParam().text, GetParam().width), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WrapWordsTest,
    ::testing::Values(
        WrapCase{"fits", "A knight", 10, {"A knight"}},
        WrapCase{"exactly the width", "ab cd", 5, {"ab cd"}},
        WrapCase{"at the last blank that fits",
                 "The bandit chief and ten archers",
                 12,
                 {"The bandit", "chief and", "ten archers"}},
        // The two blanks after a roll's value stay, as roll prints them.
        WrapCase{"blanks kept within a line",
                 "37  Silver coins",
                 20,
                 {"37  Silver coins"}},
        WrapCase{"blanks dropped at a break", "abc   def", 4, {"abc", "def"}},
        WrapCase{"a word wider than the line goes on over lines",
                 "x abcdefghij y",
                 4,
                 {"x", "abcd", "efgh", "ij y"}},
        // Each of these is two columns wide: none is split or pushed past
        // the edge.
        WrapCase{"wide characters by their width",
                 "\u5263\u5263\u5263",
                 5,
                 {"\u5263\u5263", "\u5263"}},
        WrapCase{"empty", "", 8, {""}},
        WrapCase{"only blanks", "   ", 8, {""}}),
    [](const ::testing::TestParamInfo<WrapCase>& param) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so "only blanks" becomes
      // only_blanks. The cast is needed because isalnum is not defined for negative values, which
      // a plain char can have.
      for (const char ch : std::string(param.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(PutText, StopsBeforeAWideCharacterThatWouldCrossTheEdge) {
  CellGrid grid(1, 6);
  // a and b take a column each and the first wide character two, which makes 4. The second would
  // need columns 4 and 5, past the limit.
  EXPECT_EQ(PutText(grid, 0, 0, 4, "ab\u5263\u5263", 0x07), 4);
  EXPECT_EQ(grid.At(0, 2).ch, U'\u5263');
  // The second cell of a wide character holds a marker, which RowText leaves out.
  EXPECT_EQ(grid.At(0, 3).ch, kRightHalf);
  EXPECT_EQ(grid.At(0, 4).ch, U' ');
  EXPECT_EQ(RowText(grid, 0), "ab\u5263");
}

TEST(PutText, GivesInvisibleFormatCharactersNoCell) {
  CellGrid grid(1, 6);
  // U+200B has no width, so b lands right beside a, in column 2, and two columns are used.
  EXPECT_EQ(PutText(grid, 0, 1, 5, "a\u200Bb", 0x1F), 2);
  EXPECT_EQ(RowText(grid, 0), " ab");
  EXPECT_EQ(grid.At(0, 2).attr, 0x1F);
}

TEST(PutFitted, EndsACutTextInAnEllipsis) {
  CellGrid grid(2, 10);
  // Six columns hold five letters and the ellipsis. The shorter text on the next row fits and gets
  // none.
  PutFitted(grid, 0, 0, 6, "Encounter on the road", 0x07);
  PutFitted(grid, 1, 0, 6, "Gems", 0x07);
  EXPECT_EQ(DumpText(grid), "Encou\u2026\nGems\n");
}

}  // namespace
