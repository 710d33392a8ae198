// The numbers of other tools' tables: ranges as books print them, and the
// headings of the columns that hold them.
#include "table/import_number.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct RangeCase {
  std::string text;
  int low;  // -1 when the text is refused with `problem`
  int high;
  // An empty problem marks a text that is read; low and high are compared in that case alone.
  std::string problem;
};

// Printed with quotes and escapes, so that blanks and the bytes of a dash show in a failure.
std::ostream& operator<<(std::ostream& out, const RangeCase& c) {
  return out << ::testing::PrintToString(c.text);
}

class ReadRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ReadRangeTest, ReadsTheEndsAsDiceShowThem) {
  // No case expects -7, so an end that ReadRange leaves unset on success fails the test.
  DieRange range{-7, -7};
  EXPECT_EQ(ReadRange(GetParam().text, range), GetParam().problem);
  if (GetParam().problem.empty()) {
    EXPECT_EQ(range.low, GetParam().low);
    EXPECT_EQ(range.high, GetParam().high);
  }
}

// Zeros stand for the top of the die: "00" is 100, so "96-00" is 96 to 100, and "7-0" is 7 to 10.
// The dash may be a hyphen or the three bytes of an en dash. That literal is split because a hex
// escape takes in the hex digits after it, and \x93 would swallow "05".
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadRangeTest,
    ::testing::Values(
        RangeCase{"3", 3, 3, ""}, RangeCase{" 1-2 ", 1, 2, ""},
        RangeCase{"01\xE2\x80\x93"
                  "05",
                  1, 5, ""},
        RangeCase{"96-00", 96, 100, ""}, RangeCase{"00", 100, 100, ""},
        RangeCase{"7-0", 7, 10, ""}, RangeCase{"10 - 20", 10, 20, ""},
        RangeCase{"", -1, -1, "the range is empty"},
        RangeCase{"6-4", -1, -1, "the range \"6-4\" ends below its start"},
        RangeCase{"3-x", -1, -1,
                  "the range \"3-x\" does not read as die values"},
        RangeCase{"-3", -1, -1, "the range \"-3\" does not read as die values"},
        RangeCase{"1-2-3", -1, -1,
                  "the range \"1-2-3\" does not read as die values"},
        RangeCase{"1234567890", -1, -1,
                  "the range \"1234567890\" does not read as die values"}));

TEST(ReadRangeEndsTest, NamesTheRangeAsItsColumnsGiveIt) {
  DieRange range;
  EXPECT_EQ(ReadRangeEnds(" 2", "12 ", range), "");
  EXPECT_EQ(range.low, 2);
  EXPECT_EQ(range.high, 12);
  // The two cells are joined with a hyphen in the message, "5" and "3" as "5-3".
  EXPECT_EQ(ReadRangeEnds("5", "3", range),
            "the range \"5-3\" ends below its start");
  EXPECT_EQ(ReadRangeEnds("x", "x", range),
            "the range \"x-x\" does not read as die values");
}

TEST(IsDieColumnTest, KnowsTheHeadingsOfDieColumns) {
  for (const char* heading :
       {"", "Roll", " RANGE ", "die", "Dice", "d8", "1d20", "D%", "d100"})
    EXPECT_TRUE(IsDieColumn(heading)) << heading;
  // The heading has to match as a whole: "1d20 roll" begins with a die and is still no die column.
  for (const char* heading :
       {"Result", "d", "2d", "d6+1", "dx", "1d20 roll", "rolls", "%"})
    EXPECT_FALSE(IsDieColumn(heading)) << heading;
}

}  // namespace
