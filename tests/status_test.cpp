/*
 * Draws the status header from the globals TableHeader and ProgramVersion, then reads text,
 * colours and cursor back from an 80-column screen. Each test sets the globals first, since
 * StatusHeader takes no arguments. The title is on row 1, the table values on row 2 and a rule on
 * row 3.
 */
#include "app/status.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/model.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/console.h"

namespace {

class StatusHeaderTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ProgramVersion = 8.4f;
  }
};

struct HeaderCase {
  // Also becomes the test's name suffix, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  float records, totalShares, bias, one, die;
  std::string row2;
};

// Lets GoogleTest print a case by name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const HeaderCase& c) {
  return out << c.name;
}

class StatusHeaderRow2 : public StatusHeaderTest,
                         public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(StatusHeaderRow2, ShowsTheTableValues) {
  const HeaderCase& c = GetParam();
  TableHeader.records = c.records;
  TableHeader.totalShares = c.totalShares;
  TableHeader.bias = c.bias;
  TableHeader.one = c.one;
  TableHeader.die = c.die;
  StatusHeader();
  EXPECT_EQ(RowTrimmed(2), c.row2);
}

// Bias, One and Die have fields 7, 8 and 4 characters wide. A number that does not fit is printed
// whole after a percent sign: 100.0000 needs 8 characters, so Bias shows %100.0000. Shares has no
// fixed width and drops a leading zero, giving .5.
INSTANTIATE_TEST_SUITE_P(
    Samples, StatusHeaderRow2,
    ::testing::Values(
        HeaderCase{
            "NothingLoaded", 0, 0, 0, 0, 0,
            "Rcds:  0 Shares:  0 Bias:   0.0000 One:    0.0000 Die: d   0"},
        HeaderCase{
            "Generated", 3, 100, -1, 1, 100,
            "Rcds:  3 Shares:  100 Bias:  -1.0000 One:    1.0000 Die: d 100"},
        HeaderCase{
            "OneThirdPerShare", 3, 3, -0.9995f, 3.3333333f, 10,
            "Rcds:  3 Shares:  3 Bias:  -0.9995 One:    3.3333 Die: d  10"},
        HeaderCase{"FieldsOverflow", 2, 0.5f, 100, 1000, 10000,
                   "Rcds:  2 Shares:  .5 Bias:  %100.0000 One:  %1000.0000 "
                   "Die: d%10000"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(StatusHeaderTest, TitleRuleAndCursor) {
  StatusHeader();
  // The 16 characters are centred, with 31 columns to the left and 33 to the right.
  EXPECT_EQ(Row(1, 32, 47), "Dicewright v 8.4");
  EXPECT_EQ(Row(1, 1, 31), std::string(31, ' '));
  for (int column = 32; column <= 47; ++column) {
    EXPECT_EQ(AttrAt(1, column), 2) << "column " << column;
  }
  EXPECT_EQ(Row(3), std::string(80, '-'));
  EXPECT_EQ(AttrAt(3, 1), 7);
  // The full rule does not wrap a second time.
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(CursorColumn(), 1);
  // Later output starts in grey, not in the title's or the values' colour.
  EXPECT_EQ(ForegroundColour(), 7);
  EXPECT_EQ(RowTrimmed(4), "");
}

TEST_F(StatusHeaderTest, LabelsGreyValuesCyan) {
  TableHeader.records = 3;
  TableHeader.totalShares = 100;
  TableHeader.bias = -1;
  TableHeader.one = 1;
  TableHeader.die = 100;
  StatusHeader();
  // Row 2 piece by piece: label, value, label, value ...
  const std::vector<std::string> pieces = {
      "Rcds: ",    " 3 ",   "Shares: ",   " 100 ", "Bias: ",
      " -1.0000 ", "One: ", "   1.0000 ", "Die: ", "d 100"};
  int column = 1;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Even pieces are labels and odd ones values; the blanks around a value belong to it and carry
    // its colour.
    const int colour = i % 2 == 0 ? 7 : 3;
    for (std::size_t k = 0; k < pieces[i].size(); ++k, ++column) {
      EXPECT_EQ(AttrAt(2, column), colour)
          << "piece \"" << pieces[i] << "\" column " << column;
    }
  }
  // The pieces add up to 62 characters, so column has reached 63 here.
  EXPECT_EQ(Row(2, 1, column - 1),
            "Rcds:  3 Shares:  100 Bias:  -1.0000 One:    1.0000 Die: d 100");
}

TEST_F(StatusHeaderTest, RedrawShowsChangedValues) {
  TableHeader.records = 3;
  TableHeader.totalShares = 100;
  StatusHeader();
  TableHeader.records = 12;
  TableHeader.totalShares = 7.5f;
  ProgramVersion = 9;
  // The first call left the cursor on row 4, so this one must find its own way back to the top.
  StatusHeader();
  EXPECT_EQ(Row(2, 1, 22), "Rcds:  12 Shares:  7.5");
  // With v 9 the title has 14 characters and starts one column further right.
  EXPECT_EQ(Row(1, 33, 46), "Dicewright v 9");
}

TEST_F(StatusHeaderTest, WritesOverWithoutClearing) {
  MoveCursor(1, 1);
  Print(std::string(80, '#'), Ending::None);
  MoveCursor(2, 1);
  Print(std::string(80, '#'), Ending::None);
  StatusHeader();
  EXPECT_EQ(Row(1, 1, 31), std::string(31, '#'));
  EXPECT_EQ(Row(1, 48, 80), std::string(33, '#'));
  // With all values zero, row 2 is 60 characters long, so the marks from column 61 on must
  // survive.
  EXPECT_EQ(Row(2, 61, 80), std::string(20, '#'));
}

}  // namespace
