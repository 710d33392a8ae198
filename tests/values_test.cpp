/*
 * Checks how numbers and text turn into each other: printed forms, template output, number
 * reading, rounding and the random sequence. Parameterized suites hold tables that pair an input
 * with its exact expected result, and single tests cover errors and shared state. Expected
 * failures arrive as RunTimeError and are compared by number through ErrorOf. The random generator
 * keeps its state between calls, so its test resets it before drawing.
 */
#include "toolkit/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "toolkit/run_error.h"

namespace {

// Returns the number of the RunTimeError thrown by the action, or 0 if it came back normally.
// Other exception types are not caught here and fail the test.
int ErrorOf(auto&& action) {
  try {
    action();
  } catch (const RunTimeError& error) {
    return error.number();
  }
  return 0;
}

struct FormCase {
  float value;
  std::string form;
};

// Shows the exact bits beside the readable value, since two singles can print alike in the default
// format. The defaultfloat also keeps the stream from staying in hexadecimal.
std::ostream& operator<<(std::ostream& os, const FormCase& c) {
  return os << std::hexfloat << c.value << std::defaultfloat << " (" << c.value
            << ") -> \"" << c.form << "\"";
}

class NumberFormTest : public testing::TestWithParam<FormCase> {};

TEST_P(NumberFormTest, PrintsTheSevenDigitForm) {
  EXPECT_EQ(NumberForm(GetParam().value), GetParam().form);
}

// A positive value has a blank where the minus would stand. Seven digits are the limit: 1234567
// prints plainly, 10000000 has eight and becomes 1E+07, and 0.00000012 would need eight decimals
// and becomes 1.2E-07.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberFormTest,
    testing::Values(FormCase{0.0f, " 0 "}, FormCase{5.0f, " 5 "},
                    FormCase{-3.0f, "-3 "}, FormCase{8.4f, " 8.4 "},
                    FormCase{-8.4f, "-8.4 "}, FormCase{0.5f, " .5 "},
                    FormCase{-0.25f, "-.25 "}, FormCase{0.0005f, " .0005 "},
                    FormCase{1.0f / 3.0f, " .3333333 "},
                    FormCase{2.0f / 3.0f, " .6666667 "},
                    FormCase{1234567.0f, " 1234567 "},
                    FormCase{10000000.0f, " 1E+07 "},
                    FormCase{12345678.0f, " 1.234568E+07 "},
                    FormCase{0.00000012f, " 1.2E-07 "}));

// Negative zero loses its sign, and 0.0000001 just fits in seven decimals while 0.00000001 does
// not.
INSTANTIATE_TEST_SUITE_P(
    Edges, NumberFormTest,
    testing::Values(
        FormCase{-0.0f, " 0 "}, FormCase{0.0000001f, " .0000001 "},
        FormCase{0.00000001f, " 1E-08 "}, FormCase{9999999.0f, " 9999999 "},
        FormCase{16777216.0f, " 1.677722E+07 "}, FormCase{100.0f, " 100 "},
        FormCase{0.1f, " .1 "}, FormCase{-1e-5f, "-.00001 "},
        // An exact 5 in the eighth digit rounds up, not to the even digit.
        FormCase{12345665.0f, " 1.234567E+07 "},
        FormCase{1234567.5f, " 1234568 "}, FormCase{1299999.5f, " 1300000 "},
        // 9.9999995068...E-17: the carry runs through all seven nines.
        FormCase{0x1.cd2b28p-54f, " 1E-16 "},
        FormCase{std::numeric_limits<float>::max(), " 3.402823E+38 "},
        FormCase{std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
        FormCase{-1.5e-30f, "-1.5E-30 "}));

TEST(NumberText, IsTheFormWithoutItsTrailingBlank) {
  EXPECT_EQ(NumberText(8.4f), " 8.4");
  EXPECT_EQ(NumberText(-3.0f), "-3");
  EXPECT_EQ(NumberText(12345678.0f), " 1.234568E+07");
}

TEST(NumberForm, OfAnOverflowedValueIsOverflow) {
  EXPECT_EQ(ErrorOf([] { NumberForm(std::numeric_limits<float>::infinity()); }),
            6);
  EXPECT_EQ(ErrorOf([] { NumberForm(std::nanf("")); }), 6);
}

TEST(WholeNumberForm, PrintsAllDigits) {
  EXPECT_EQ(WholeNumberForm(0), " 0 ");
  EXPECT_EQ(WholeNumberForm(123456789012ull), " 123456789012 ");
}

struct TemplateCase {
  std::string template_text;
  float value;
  std::string output;
};

std::ostream& operator<<(std::ostream& os, const TemplateCase& c) {
  return os << "\"" << c.template_text << "\" with " << c.value << " -> \""
            << c.output << "\"";
}

class FormatNumberTest : public testing::TestWithParam<TemplateCase> {};

TEST_P(FormatNumberTest, WritesTheWholeTemplate) {
  EXPECT_EQ(FormatNumber(GetParam().template_text, GetParam().value),
            GetParam().output);
}

// The minus sign takes a position before the point. So -0.0123 fits ##, but -12.5 needs three
// positions, gets a % in front and is written in full. In the same way 1000 fits #### and 10000
// does not.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatNumberTest,
    testing::Values(TemplateCase{" ##.#### ", 0.5f, "  0.5000 "},
                    TemplateCase{" ##.#### ", -0.0123f, " -0.0123 "},
                    TemplateCase{" ##.#### ", 1.23456f, "  1.2346 "},
                    TemplateCase{" ##.#### ", 0.0f, "  0.0000 "},
                    TemplateCase{" ##.#### ", 12.5f, " 12.5000 "},
                    TemplateCase{" ##.#### ", -12.5f, " %-12.5000 "},
                    TemplateCase{" ###.#### ", 25.0f, "  25.0000 "},
                    TemplateCase{"d####", 100.0f, "d 100"},
                    TemplateCase{"d####", 1000.0f, "d1000"},
                    TemplateCase{"d####", 10000.0f, "d%10000"},
                    TemplateCase{"###  ", 7.0f, "  7  "}));

// The excess is counted in positions. 999999 needs six where ## has two, four over, so it is
// written out; 123456789 needs nine where #### has four, five over, so the seven digit form is
// used without its outer blanks. For -1234567 both ways give the same text.
INSTANTIATE_TEST_SUITE_P(
    Edges, FormatNumberTest,
    testing::Values(TemplateCase{"d####", 100000.0f, "d%100000"},
                    // The rounding carries into a third whole digit.
                    TemplateCase{" ##.#### ", 99.99997f, " %100.0000 "},
                    // Halves round up in magnitude.
                    TemplateCase{"###  ", 2.5f, "  3  "},
                    TemplateCase{"###  ", -2.5f, " -3  "},
                    TemplateCase{"###  ", 0.4f, "  0  "},
                    // Negative before rounding keeps its sign.
                    TemplateCase{" ##.#### ", -0.00001f, " -0.0000 "},
                    TemplateCase{" ##.#### ", -1.5f, " -1.5000 "},
                    // No free position: no "0" before the point.
                    TemplateCase{"#.##", -0.5f, "-.50"},
                    // Four positions over is still written out in full.
                    TemplateCase{"##", 999999.0f, "%999999"},
                    // Beyond that the number form stands in.
                    TemplateCase{"d####", 123456789.0f, "d%1.234568E+08"},
                    TemplateCase{"##", -1234567.0f, "%-1234567"}));

TEST(FormatNumber, WithoutANumberFieldOrAValueIsAnError) {
  EXPECT_EQ(ErrorOf([] { FormatNumber("\\  \\", 1.0f); }), 5);
  EXPECT_EQ(ErrorOf([] {
              FormatNumber("##", std::numeric_limits<float>::infinity());
            }),
            6);
}

// Both backslashes count towards the width: with 13 blanks between them the field has 15
// characters. Longer text is cut and shorter text is padded on the right. A single backslash makes
// no field and gives error 5.
TEST(FormatText, CutsOrPadsToTheField) {
  const std::string field = "\\             \\";
  EXPECT_EQ(FormatText(field, "TABLE.TIN"), "TABLE.TIN      ");
  EXPECT_EQ(FormatText(field, "ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(FormatText(field, ""), std::string(15, ' '));
  EXPECT_EQ(FormatText("<\\  \\>", "hello"), "<hell>");
  EXPECT_EQ(ErrorOf([] { FormatText("##\\", "x"); }), 5);
}

struct ValueCase {
  std::string text;
  float value;
};

std::ostream& operator<<(std::ostream& os, const ValueCase& c) {
  return os << testing::PrintToString(c.text) << " -> " << c.value;
}

class NumberValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(NumberValueTest, ReadsTheNumberAtTheStart) {
  const float value = NumberValue(GetParam().text);
  EXPECT_EQ(value, GetParam().value);
  // Negative zero compares equal to 0, so only the sign bit can show that "-0" reads as plain
  // zero.
  EXPECT_FALSE(std::signbit(value) && value == 0);
}

INSTANTIATE_TEST_SUITE_P(Samples, NumberValueTest,
                         testing::Values(ValueCase{"", 0}, ValueCase{"abc", 0},
                                         ValueCase{" 12abc", 12},
                                         ValueCase{"1 2", 12},
                                         ValueCase{"1E3", 1000},
                                         ValueCase{"2.5", 2.5f},
                                         ValueCase{"1 000", 1000}));

// Reading stops at the first character that can't continue the number, and what came before
// counts: 1.2.3 gives 1.2, and &18 gives 1 because 8 is no octal digit. An exponent letter without
// digits after it changes nothing. &17 is octal, 8 + 7 = 15.
INSTANTIATE_TEST_SUITE_P(
    Grammar, NumberValueTest,
    testing::Values(
        ValueCase{"\t\n 7", 7}, ValueCase{"-1.5", -1.5f}, ValueCase{"+4", 4},
        ValueCase{".5", 0.5f}, ValueCase{"5.", 5}, ValueCase{"1.2.3", 1.2f},
        ValueCase{"1\r2\t3\n4", 1234}, ValueCase{"- 5", -5},
        ValueCase{"1e2", 100}, ValueCase{"1d2", 100}, ValueCase{"1D-2", 0.01f},
        ValueCase{"2E+1", 20}, ValueCase{"1E", 1}, ValueCase{"1E+", 1},
        ValueCase{"1E5E3", 100000}, ValueCase{"E5", 0}, ValueCase{"-", 0},
        ValueCase{"-0", 0}, ValueCase{".", 0}, ValueCase{"x1", 0},
        ValueCase{"&H1F", 31}, ValueCase{"&hff", 255}, ValueCase{"&H", 0},
        ValueCase{"&HG", 0}, ValueCase{"&O17", 15}, ValueCase{"&17", 15},
        ValueCase{"&18", 1}, ValueCase{"&", 0}, ValueCase{"&9", 0},
        ValueCase{"&O 1 7", 15}));

// 16777217 is 2^24 + 1, halfway between two singles, and goes to the even one; &H1000001 is the
// same number. The exponent is applied before narrowing to a single, so the tiny fraction with E48
// gives 1. Blanks between digits use up the 128 characters too.
INSTANTIATE_TEST_SUITE_P(
    Precision, NumberValueTest,
    testing::Values(
        ValueCase{"0.1", 0.1f}, ValueCase{"16777217", 16777216.0f},
        ValueCase{"3.4028235E38", std::numeric_limits<float>::max()},
        ValueCase{"1.4E-45", std::numeric_limits<float>::denorm_min()},
        ValueCase{"1E-50", 0}, ValueCase{"1E-99999999999999999999", 0},
        ValueCase{"0.000000000000000000000000000000000000000000000001E48", 1},
        ValueCase{"&HFFFFFF", 16777215.0f}, ValueCase{"&H1000001", 16777216.0f},
        ValueCase{"&O77777777", 16777215.0f},
        // Only 128 characters after the leading blanks count.
        ValueCase{std::string(127, '0') + "12", 1},
        ValueCase{"   " + std::string(127, '0') + "12", 1},
        ValueCase{"1" + std::string(130, ' ') + "2", 1}));

// 3.5E38 lies just above the largest single, about 3.402823E+38. An exponent with far too many
// digits must still end in error 6, not wrap around.
TEST(NumberValue, BeyondTheSinglesRangeIsOverflow) {
  for (const std::string text :
       {"1E39", "-1E39", "3.5E38", "1E99999999999999999999",
        "&H100000000000000000000000000000000",
        "&HFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
        "&O7777777777777777777777777777777777777777777777"}) {
    EXPECT_EQ(ErrorOf([&] { NumberValue(text); }), 6) << text;
  }
}

// Every text built from the number's own characters reads without a fault:
// a value or an overflow, nothing else.
TEST(NumberValue, NeverFailsOtherwise) {
  const std::string alphabet = "0179+-.eEdDhHoO& \r\x80";
  std::uint32_t seed = 1;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int length = round % 40;
    for (int i = 0; i < length; ++i) {
      // The fixed seed gives the same texts on each run, so a failure can be repeated. The upper
      // bits are used because the low bits of such a generator repeat quickly.
      seed = seed * 1103515245u + 12345u;
      text += alphabet[(seed >> 16) % alphabet.size()];
    }
    try {
      const float value = NumberValue(text);
      EXPECT_TRUE(std::isfinite(value)) << testing::PrintToString(text);
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), 6) << testing::PrintToString(text);
    }
  }
}

// 0.99999994 is the largest single below 1 and must not round up to it.
TEST(Floor, GoesDown) {
  EXPECT_EQ(Floor(-1.5f), -2.0f);
  EXPECT_EQ(Floor(1.5f), 1.0f);
  EXPECT_EQ(Floor(-2.0f), -2.0f);
  EXPECT_EQ(Floor(0.99999994f), 0.0f);
}

TEST(WholeNumber, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(WholeNumber(2.5L), 2);
  EXPECT_EQ(WholeNumber(3.5L), 4);
  EXPECT_EQ(WholeNumber(-2.5L), -2);
  EXPECT_EQ(WholeNumber(0.5L), 0);
  EXPECT_EQ(WholeNumber(2.5000001L), 3);
  EXPECT_EQ(WholeNumber(2147483647.4L), 2147483647);
  EXPECT_EQ(WholeNumber(-2147483648.0L), -2147483647 - 1);
}

// 2147483647.5 is a half whose even neighbour is 2147483648, one past the limit, so the range must
// hold after rounding.
TEST(WholeNumber, OutsideTheWholeNumbersIsOverflow) {
  for (const long double x :
       {2147483647.5L, 2147483648.0L, -2147483649.0L, 1e30L,
        std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::quiet_NaN()}) {
    EXPECT_EQ(ErrorOf([&] { WholeNumber(x); }), 6) << x;
  }
}

// The last draw follows a second reset and so must give the first value again.
TEST(Random, GivesTheFixedSequenceFromTheStart) {
  ResetRandom();
  std::vector<std::string> texts;
  for (int i = 0; i < 6; ++i) texts.push_back(NumberText(NextRandom()));
  EXPECT_EQ(texts,
            (std::vector<std::string>{" .7055475", " .533424", " .5795186",
                                      " .2895625", " .301948", " .7747401"}));
  ResetRandom();
  EXPECT_EQ(NumberText(NextRandom()), " .7055475");
}

}  // namespace
