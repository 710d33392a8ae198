#include "table/range_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct RangeCase {
  DieRange range;
  RangeNumbers numbers;
  SingleValue single;
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const RangeCase& c) {
  return out << c.range.low << ".." << c.range.high
             << (c.numbers == RangeNumbers::kDigits ? " in digits"
                                                    : " in number form")
             << (c.single == SingleValue::kOnce ? "" : ", both ends");
}

// The exports write digits; the interactive program's files and its view
// write the console's number form, whose singles have seven digits, so that
// a die of ten million is "1E+07" there and a number beyond a single's
// whole numbers is rounded to one.
TEST(RangeTextTest, EachFormOfTheEnds) {
  constexpr auto kDigits = RangeNumbers::kDigits;
  constexpr auto kNumberForm = RangeNumbers::kNumberForm;
  constexpr auto kOnce = SingleValue::kOnce;
  constexpr auto kBothEnds = SingleValue::kBothEnds;
  for (const RangeCase& c : {
           RangeCase{{1, 70}, kDigits, kOnce, "1-70"},
           RangeCase{{96, 96}, kDigits, kOnce, "96"},
           RangeCase{{1, 10000000}, kDigits, kOnce, "1-10000000"},
           RangeCase{{1, 70}, kNumberForm, kOnce, " 1 - 70 "},
           RangeCase{{96, 96}, kNumberForm, kOnce, " 96 "},
           RangeCase{{96, 96}, kNumberForm, kBothEnds, " 96 - 96 "},
           RangeCase{{71, 95}, kNumberForm, kBothEnds, " 71 - 95 "},
           RangeCase{
               {9999999, 10000000}, kNumberForm, kOnce, " 9999999 - 1E+07 "},
           RangeCase{
               {16777217, 16777217}, kNumberForm, kOnce, " 1.677722E+07 "},
       }) {
    EXPECT_EQ(RangeText(c.range, c.numbers, c.single), c.text) << c;
    std::string appended = "|";
    AppendRangeText(appended, c.range, c.numbers, c.single);
    EXPECT_EQ(appended, "|" + c.text) << c;
  }
}

}  // namespace
