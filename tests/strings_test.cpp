/*
 * Checks the string toolkit with tables of worked cases and a few direct assertions. CutTest
 * compares results computed while its tables are built, so an error thrown there strikes before a
 * test body runs; ReplaceTest and PositionTest make their calls inside the body. Arguments out of
 * range go through ErrorOf, which turns the thrown error into its number. Positions count from 1,
 * and positions and lengths are in UTF-8 characters, not bytes.
 */
#include "toolkit/strings.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "toolkit/run_error.h"

namespace {

// Gives the number of the RunTimeError the action throws, or 0 when it returns normally, so a case
// that expects 5 also fails if nothing is thrown. The module check does not end the function, so
// the number still comes back after a mismatch. Exceptions of other types pass through.
int ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.module(), "STRINGS");
    return error.number();
  }
  return 0;
}

// Holds a finished result beside the expected one, which lets calls with different signatures
// share one test body.
struct CutCase {
  std::string name;  // the call, as the failure shows it
  std::string result;
  std::string expected;
};

std::ostream& operator<<(std::ostream& os, const CutCase& c) {
  // PrintToString quotes and escapes the texts, so trailing blanks, a tab or a NUL byte can be
  // seen in a failure.
  return os << c.name << " -> " << testing::PrintToString(c.result)
            << ", expected " << testing::PrintToString(c.expected);
}

class CutTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutTest, GivesThePart) {
  EXPECT_EQ(GetParam().result, GetParam().expected);
}

// A length that runs past the end is cut to what is there: Mid(abcdef, 5, 9) has two characters
// left and gives "ef". A start past the end gives an empty text, not an error.
INSTANTIATE_TEST_SUITE_P(
    LeftRightMid, CutTest,
    testing::Values(CutCase{"Left(abc, 2)", Left("abc", 2), "ab"},
                    CutCase{"Left(abc, 9)", Left("abc", 9), "abc"},
                    CutCase{"Left(abc, 0)", Left("abc", 0), ""},
                    CutCase{"Right(abc, 2)", Right("abc", 2), "bc"},
                    CutCase{"Right(abc, 9)", Right("abc", 9), "abc"},
                    CutCase{"Right(abc, 0)", Right("abc", 0), ""},
                    CutCase{"Mid(abcdef, 2, 3)", Mid("abcdef", 2, 3), "bcd"},
                    CutCase{"Mid(abcdef, 5, 9)", Mid("abcdef", 5, 9), "ef"},
                    CutCase{"Mid(abcdef, 7, 1)", Mid("abcdef", 7, 1), ""},
                    CutCase{"Mid(abcdef, 9, 1)", Mid("abcdef", 9, 1), ""},
                    CutCase{"Mid(abcdef, 2, 0)", Mid("abcdef", 2, 0), ""},
                    CutCase{"Mid(abcdef, 3)", Mid("abcdef", 3), "cdef"},
                    CutCase{"Mid(abcdef, 7)", Mid("abcdef", 7), ""},
                    CutCase{"Mid(\"\", 1)", Mid("", 1), ""}));

// ASCII letters alone change case. The characters @ [ ` { stand directly beside the letter ranges
// and would change if a bound were off by one; bytes above 0x7F stay as they are. Trimming takes
// blanks but no tabs, so TrimLeft stops at the tab.
INSTANTIATE_TEST_SUITE_P(
    CaseAndTrim, CutTest,
    testing::Values(CutCase{"UpperCase", UpperCase("az AZ 09 @[`{\x84\xe1"),
                            "AZ AZ 09 @[`{\x84\xe1"},
                    CutCase{"LowerCase", LowerCase("az AZ 09 @[`{\x8e\xe1"),
                            "az az 09 @[`{\x8e\xe1"},
                    CutCase{"TrimLeft", TrimLeft("  \tx  "), "\tx  "},
                    CutCase{"TrimRight", TrimRight("  x\t  "), "  x\t"},
                    CutCase{"TrimLeft blanks", TrimLeft("   "), ""},
                    CutCase{"TrimRight blanks", TrimRight("   "), ""}));

// Copies repeats the first character of its text and ignores the rest. CharOf gives one raw byte,
// so 254 is "\xfe" and not a two-byte UTF-8 form. The expected text for 0 is built by count
// because a literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Build, CutTest,
    testing::Values(CutCase{"Copies(3, -x)", Copies(3, "-x"), "---"},
                    CutCase{"Copies(0, x)", Copies(0, "x"), ""},
                    CutCase{"CharOf(0)", CharOf(0), std::string(1, '\0')},
                    CutCase{"CharOf(254)", CharOf(254), "\xfe"},
                    CutCase{"Concat", Concat("ab", "cd"), "abcd"}));

// "É" and "ö" are two bytes of UTF-8, "剣" three: each one character.
#define E_ "\xC3\x89"
// As macros these join neighbouring literals at compile time. Separate literals also end a hex
// escape: without the break, the "e" after "\xA9" would be read as one more hex digit.
#define O_ "\xC3\xB6"
#define SWORD_ "\xE5\x89\xA3"

// Cuts fall between characters: Mid of aÉ剣b from 2 for 2 takes five bytes, two and three. Start 5
// is just past its four characters and gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Characters, CutTest,
    testing::Values(
        CutCase{"Left(Épée, 2)",
                Left(E_ "p\xC3\xA9"
                        "e",
                     2),
                E_ "p"},
        CutCase{"Left(剣剣, 1)", Left(SWORD_ SWORD_, 1), SWORD_},
        CutCase{"Right(Könige, 5)", Right("K" O_ "nige", 5), O_ "nige"},
        CutCase{"Right(剣x, 1)", Right(SWORD_ "x", 1), "x"},
        CutCase{"Mid(aÉ剣b, 2, 2)", Mid("a" E_ SWORD_ "b", 2, 2), E_ SWORD_},
        CutCase{"Mid(aÉ剣b, 4)", Mid("a" E_ SWORD_ "b", 4), "b"},
        CutCase{"Mid(aÉ剣b, 5)", Mid("a" E_ SWORD_ "b", 5), ""},
        CutCase{"Copies(3, ö)", Copies(3, O_ "x"), O_ O_ O_},
        CutCase{"UpperCase(könig)", UpperCase("k" O_ "nig"), "K" O_ "NIG"}));

struct ReplaceCase {
  std::string text;
  int start;
  int length;
  std::string source;
  std::string expected;
};

std::ostream& operator<<(std::ostream& os, const ReplaceCase& c) {
  return os << "ReplaceInPlace(" << c.text << ", " << c.start << ", "
            << c.length << ", " << c.source << ") -> " << c.expected;
}

class ReplaceTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTest, KeepsTheLength) {
  // A copy, because the call changes its argument and the parameter is const.
  std::string text = GetParam().text;
  ReplaceInPlace(text, GetParam().start, GetParam().length, GetParam().source);
  EXPECT_EQ(text, GetParam().expected);
}

// The number of characters replaced is the smallest of the length, the source's size and what is
// left from start. For abcdef at 5 with length 9 and source XYZ that is min(9, 3, 2) = 2, giving
// abcdXY. A length of 0 or an empty source changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplaceTest,
    testing::Values(
        ReplaceCase{"abcdef", 2, 3, "XYZW", "aXYZef"},
        ReplaceCase{"abcdef", 2, 9, "XY", "aXYdef"},
        ReplaceCase{"abcdef", 5, 9, "XYZ", "abcdXY"},
        ReplaceCase{"abcdef", 6, 1, "XYZ", "abcdeX"},
        ReplaceCase{"abcdef", 1, 0, "XYZ", "abcdef"},
        ReplaceCase{"abcdef", 3, 2, "", "abcdef"},
        // Characters for characters: the bytes may change in number.
        ReplaceCase{"a" E_ SWORD_ "b", 2, 2, "xy", "axyb"},
        ReplaceCase{"abcd", 2, 2, E_ SWORD_ O_, "a" E_ SWORD_ "d"},
        ReplaceCase{"a" SWORD_, 2, 5, "xyz", "ax"}));

struct PositionCase {
  std::string haystack;
  std::string needle;
  int position;
};

std::ostream& operator<<(std::ostream& os, const PositionCase& c) {
  return os << "Position(" << testing::PrintToString(c.haystack) << ", "
            << testing::PrintToString(c.needle) << ") -> " << c.position;
}

class PositionTest : public testing::TestWithParam<PositionCase> {};

TEST_P(PositionTest, FindsTheFirstOccurrence) {
  EXPECT_EQ(Position(GetParam().haystack, GetParam().needle),
            GetParam().position);
}

// 0 means not found, and case matters. An empty needle is found at 1 in "abc" but gives 0 in an
// empty text. In É剣{5} the brace is the sixth byte but the third character, hence 3.
INSTANTIATE_TEST_SUITE_P(
    Table, PositionTest,
    testing::Values(
        PositionCase{"abcabc", "bc", 2}, PositionCase{"abcabc", "a", 1},
        PositionCase{"abcabc", "cab", 3}, PositionCase{"abcabc", "x", 0},
        PositionCase{"abcabc", "ABC", 0}, PositionCase{"abc", "abcd", 0},
        PositionCase{"abc", "", 1}, PositionCase{"", "", 0},
        PositionCase{"", "a", 0}, PositionCase{E_ SWORD_ "{5}", "{", 3},
        PositionCase{"K" O_ "nige", "nig", 3}));

TEST(StringRules, ArgumentsOutOfRangeAreIllegalFunctionCalls) {
  std::string text = "abc";
  EXPECT_EQ(ErrorOf([] { Left("abc", -1); }), 5);
  EXPECT_EQ(ErrorOf([] { Right("abc", -1); }), 5);
  EXPECT_EQ(ErrorOf([] { Mid("abc", 0, 1); }), 5);
  EXPECT_EQ(ErrorOf([] { Mid("abc", 1, -1); }), 5);
  EXPECT_EQ(ErrorOf([] { Mid("abc", 0); }), 5);
  EXPECT_EQ(ErrorOf([&] { ReplaceInPlace(text, 0, 1, "x"); }), 5);
  EXPECT_EQ(ErrorOf([&] { ReplaceInPlace(text, 4, 1, "x"); }), 5);
  // Two characters in six bytes: start 3 is out of range only when characters are counted.
  std::string wide = SWORD_ SWORD_;
  EXPECT_EQ(ErrorOf([&] { ReplaceInPlace(wide, 3, 1, "x"); }), 5);
  EXPECT_EQ(ErrorOf([&] { ReplaceInPlace(text, 1, -1, "x"); }), 5);
  std::string empty;
  EXPECT_EQ(ErrorOf([&] { ReplaceInPlace(empty, 1, 1, "x"); }), 5);
  // The refused replacements above must leave their target unchanged.
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(ErrorOf([] { Copies(-1, "x"); }), 5);
  EXPECT_EQ(ErrorOf([] { Copies(1, ""); }), 5);
  // An empty text is refused even when no copy is asked for, while Copies(0, "x") is valid.
  EXPECT_EQ(ErrorOf([] { Copies(0, ""); }), 5);
  EXPECT_EQ(ErrorOf([] { CharOf(-1); }), 5);
  EXPECT_EQ(ErrorOf([] { CharOf(256); }), 5);
}

// The limit is 32,767: 16,383 + 16,384 reaches it exactly and passes, and one character more fails
// with 5.
TEST(StringRules, NoTextGrowsBeyondTheLimit) {
  const std::string half(16383, 'a');
  EXPECT_EQ(Concat(half, half + "b").size(), 32767u);
  EXPECT_EQ(ErrorOf([&] { Concat(half + "b", half + "b"); }), 5);
  EXPECT_EQ(Copies(32767, "z").size(), 32767u);
  EXPECT_EQ(ErrorOf([] { Copies(32768, "z"); }), 5);
  // The limit is in characters: 32,767 of three bytes each still fit.
  std::string swords;
  // These 16,383 characters are 49,149 bytes, so a limit counted in bytes would already refuse
  // them.
  for (int i = 0; i < 16383; ++i) swords += SWORD_;
  EXPECT_EQ(Concat(swords, swords + SWORD_).size(), 3u * 32767u);
  EXPECT_EQ(ErrorOf([&] { Concat(swords + SWORD_, swords + SWORD_); }), 5);
}

// The console compares texts bytewise with codes unsigned; std::string
// already does, and the callers rely on it.
TEST(StringRules, ComparisonIsUnsignedBytewise) {
  // Where char is signed, \x80 is -128 and a plain char comparison would put it before "a".
  EXPECT_LT(std::string("a"), std::string("\x80"));
  EXPECT_LT(std::string("ab"), std::string("abc"));
  EXPECT_LT(std::string("ABC"), std::string("abc"));
}

}  // namespace
