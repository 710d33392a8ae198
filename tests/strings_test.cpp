#include "toolkit/strings.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "toolkit/run_error.h"

namespace {

int ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.module(), "STRINGS");
    return error.number();
  }
  return 0;
}

struct CutCase {
  std::string name;  // the call, as the failure shows it
  std::string result;
  std::string expected;
};

std::ostream& operator<<(std::ostream& os, const CutCase& c) {
  return os << c.name << " -> " << testing::PrintToString(c.result)
            << ", expected " << testing::PrintToString(c.expected);
}

class CutTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutTest, GivesThePart) {
  EXPECT_EQ(GetParam().result, GetParam().expected);
}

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

INSTANTIATE_TEST_SUITE_P(
    CaseAndTrim, CutTest,
    testing::Values(
        CutCase{"UpperCase", UpperCase("az AZ 09 @[`{\x84\xe1"),
                "AZ AZ 09 @[`{\x84\xe1"},
        CutCase{"LowerCase", LowerCase("az AZ 09 @[`{\x8e\xe1"),
                "az az 09 @[`{\x8e\xe1"},
        CutCase{"TrimLeft", TrimLeft("  \tx  "), "\tx  "},
        CutCase{"TrimRight", TrimRight("  x\t  "), "  x\t"},
        CutCase{"TrimLeft blanks", TrimLeft("   "), ""},
        CutCase{"TrimRight blanks", TrimRight("   "), ""}));

INSTANTIATE_TEST_SUITE_P(
    Build, CutTest,
    testing::Values(CutCase{"Copies(3, -x)", Copies(3, "-x"), "---"},
                    CutCase{"Copies(0, x)", Copies(0, "x"), ""},
                    CutCase{"CharOf(0)", CharOf(0), std::string(1, '\0')},
                    CutCase{"CharOf(254)", CharOf(254), "\xfe"},
                    CutCase{"Concat", Concat("ab", "cd"), "abcd"}));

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
  std::string text = GetParam().text;
  ReplaceInPlace(text, GetParam().start, GetParam().length,
                 GetParam().source);
  EXPECT_EQ(text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplaceTest,
    testing::Values(ReplaceCase{"abcdef", 2, 3, "XYZW", "aXYZef"},
                    ReplaceCase{"abcdef", 2, 9, "XY", "aXYdef"},
                    ReplaceCase{"abcdef", 5, 9, "XYZ", "abcdXY"},
                    ReplaceCase{"abcdef", 6, 1, "XYZ", "abcdeX"},
                    ReplaceCase{"abcdef", 1, 0, "XYZ", "abcdef"},
                    ReplaceCase{"abcdef", 3, 2, "", "abcdef"}));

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

INSTANTIATE_TEST_SUITE_P(
    Table, PositionTest,
    testing::Values(PositionCase{"abcabc", "bc", 2},
                    PositionCase{"abcabc", "a", 1},
                    PositionCase{"abcabc", "cab", 3},
                    PositionCase{"abcabc", "x", 0},
                    PositionCase{"abcabc", "ABC", 0},
                    PositionCase{"abc", "abcd", 0},
                    PositionCase{"abc", "", 1}, PositionCase{"", "", 0},
                    PositionCase{"", "a", 0}));

TEST(StringRules, ArgumentsOutOfRangeAreIllegalFunctionCalls) {
  std::string text = "abc";
  EXPECT_EQ(ErrorOf([] { Left("abc", -1); }), 5);
  EXPECT_EQ(ErrorOf([] { Right("abc", -1); }), 5);
  EXPECT_EQ(ErrorOf([] { Mid("abc", 0, 1); }), 5);
  EXPECT_EQ(ErrorOf([] { Mid("abc", 1, -1); }), 5);
  EXPECT_EQ(ErrorOf([] { Mid("abc", 0); }), 5);
  EXPECT_EQ(ErrorOf([&] { ReplaceInPlace(text, 0, 1, "x"); }), 5);
  EXPECT_EQ(ErrorOf([&] { ReplaceInPlace(text, 4, 1, "x"); }), 5);
  EXPECT_EQ(ErrorOf([&] { ReplaceInPlace(text, 1, -1, "x"); }), 5);
  std::string empty;
  EXPECT_EQ(ErrorOf([&] { ReplaceInPlace(empty, 1, 1, "x"); }), 5);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(ErrorOf([] { Copies(-1, "x"); }), 5);
  EXPECT_EQ(ErrorOf([] { Copies(1, ""); }), 5);
  EXPECT_EQ(ErrorOf([] { Copies(0, ""); }), 5);
  EXPECT_EQ(ErrorOf([] { CharOf(-1); }), 5);
  EXPECT_EQ(ErrorOf([] { CharOf(256); }), 5);
}

TEST(StringRules, NoTextGrowsBeyondTheLimit) {
  const std::string half(16383, 'a');
  EXPECT_EQ(Concat(half, half + "b").size(), 32767u);
  EXPECT_EQ(ErrorOf([&] { Concat(half + "b", half + "b"); }), 5);
  EXPECT_EQ(Copies(32767, "z").size(), 32767u);
  EXPECT_EQ(ErrorOf([] { Copies(32768, "z"); }), 5);
}

// The console compares texts bytewise with codes unsigned; std::string
// already does, and the callers rely on it.
TEST(StringRules, ComparisonIsUnsignedBytewise) {
  EXPECT_LT(std::string("a"), std::string("\x80"));
  EXPECT_LT(std::string("ab"), std::string("abc"));
  EXPECT_LT(std::string("ABC"), std::string("abc"));
}

}  // namespace
