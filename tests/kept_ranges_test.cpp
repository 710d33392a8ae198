// A table's own ranges on the dice its file names: which die or dice they
// are kept on, and the holes, overlaps and results the dice never give,
// each named with its values.
#include "table/kept_ranges.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

SourceTable Ranged(const std::string& formula,
                   const std::vector<DieRange>& ranges) {
  SourceTable table;
  table.formula = formula;
  // Without a formula there is no line to name, and 0 stands for that.
  table.formula_line = formula.empty() ? 0 : 1;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    SourceEntry& entry = table.entries.emplace_back();
    // One letter for each entry, which gives capitals for up to 26 ranges.
    entry.result = std::string(1, static_cast<char>('A' + i));
    entry.range = ranges[i];
    // A share for each value of the range, so that the shares agree with the ranges the table
    // keeps.
    entry.shares = static_cast<float>(ranges[i].Width());
    entry.line = static_cast<int>(i) + 2;
  }
  return table;
}

// "LINE: message", with "!" before it for a problem that stops the table.
std::vector<std::string> Problems(const KeptRanges& kept) {
  // Keeps the order in which the problems were found, which the cases compare too.
  std::vector<std::string> problems;
  for (const TableProblem& problem : kept.problems)
    problems.push_back(std::string(problem.fatal ? "!" : "") +
                       std::to_string(problem.line) + ": " + problem.message);
  return problems;
}

struct KeptCase {
  // Also the name of the test, so it has to be unique and made of letters and digits.
  const char* name;
  std::string formula;
  std::vector<DieRange> ranges;
  int die;           // 0 when the table is stopped
  std::string dice;  // the curve's name, "" for one die
  std::vector<std::string> problems;
};

// The name is enough to find a case; without this a failure would print the whole struct.
std::ostream& operator<<(std::ostream& out, const KeptCase& c) {
  return out << c.name;
}

class KeptRangesTest : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptRangesTest, KeepsTheRangesOnTheirDiceOrNamesTheValues) {
  const KeptCase& c = GetParam();
  const KeptRanges kept = KeepOwnRanges(Ranged(c.formula, c.ranges));
  EXPECT_EQ(Problems(kept), c.problems);
  // A table is made exactly when the case names a die; notes without "!" do not stop it.
  EXPECT_EQ(kept.made, c.die > 0);
  // The problems are all there is to check on a stopped table.
  if (c.die == 0) return;
  EXPECT_EQ(kept.die, c.die);
  // One die has no curve, and kept.dice is then unset; this reads it as "".
  EXPECT_EQ(kept.dice ? kept.dice->formula : "", c.dice);
  // The loop below indexes kept.ranges by the case's ranges, so a differing size has to end the
  // test here.
  ASSERT_EQ(kept.ranges.size(), c.ranges.size());
  for (std::size_t i = 0; i < c.ranges.size(); ++i) {
    EXPECT_EQ(kept.ranges[i].low, c.ranges[i].low) << i;
    EXPECT_EQ(kept.ranges[i].high, c.ranges[i].high) << i;
  }
}

// With one die the ranges decide its size: ranges up to 8 under 1d6 make a d8, and ranges up to
// 100 under 1d101 a d100, each with a note at the formula's line. A sum or digit dice keep their
// own values, so 2d6 with ranges up to 11 has a hole at 12 and stops the table. A hole is named at
// the entry after it, or at the last entry when it is at the top. Overlaps are sought beyond the
// neighbour: C, 8-20, meets A, 1-10, in 8-10, although B between them ends at 6.
INSTANTIATE_TEST_SUITE_P(
    Tables, KeptRangesTest,
    ::testing::Values(
        KeptCase{"WildMagic", "1d20", {{1, 1}, {2, 20}}, 20, "", {}},
        KeptCase{"D8", "d8", {{1, 4}, {5, 6}, {7, 7}, {8, 8}}, 8, "", {}},
        KeptCase{"Percent", "d%", {{1, 50}, {51, 100}}, 100, "", {}},
        KeptCase{"NoFormula", "", {{1, 3}, {4, 9}, {10, 20}}, 20, "", {}},
        KeptCase{"FormulaPastTheRanges",
                 "1d101",
                 {{1, 60}, {61, 100}},
                 100,
                 "",
                 {"1: the file rolls 1d101, which reaches past its ranges (1 "
                  "to 100); the table is rolled on the ranges it has, on a "
                  "d100"}},
        KeptCase{"RangesPastTheFormula",
                 "1d6",
                 {{1, 4}, {5, 8}},
                 8,
                 "",
                 {"1: the ranges reach 8, past the 1d6 that the file rolls; "
                  "the table is rolled on its ranges, on a d8"}},
        KeptCase{"FormulaOfNoDice",
                 "1d20+2",
                 {{1, 10}, {11, 22}},
                 22,
                 "",
                 {"1: the file rolls 1d20+2, which is no die or dice that "
                  "the program rolls; the table is rolled on its ranges, on "
                  "a d22"}},
        KeptCase{"SumOfTwoDice",
                 "2d6",
                 {{2, 3}, {4, 6}, {7, 9}, {10, 11}, {12, 12}},
                 12,
                 "2d6",
                 {}},
        // Between 16 and 21 lies no value of the digit dice.
        KeptCase{
            "DigitDice", "d66", {{11, 16}, {21, 36}, {41, 66}}, 66, "d66", {}},
        KeptCase{"HoleInside",
                 "1d20",
                 {{1, 3}, {6, 20}},
                 0,
                 "",
                 {"!3: no result holds 4-5 of the d20, and a roll of them "
                  "would find none; give each value a result, or lay the "
                  "results anew by their widths with --die or --dice"}},
        KeptCase{"HoleAtTheStart",
                 "",
                 {{2, 20}},
                 0,
                 "",
                 {"!2: no result holds 1 of the d20, and a roll of it would "
                  "find none; give each value a result, or lay the results "
                  "anew by their widths with --die or --dice"}},
        KeptCase{"Overlaps",
                 "",
                 {{1, 10}, {4, 6}, {8, 20}},
                 0,
                 "",
                 {"!3: entry 2 (B) holds 4-6, which entry 1 (A) holds as "
                  "well; a value of the dice belongs to one result",
                  "!4: entry 3 (C) holds 8-10, which entry 1 (A) holds as "
                  "well; a value of the dice belongs to one result"}},
        KeptCase{"HoleOfASum",
                 "2d6",
                 {{2, 6}, {9, 12}},
                 0,
                 "",
                 {"!3: no result holds 7-8 of the 2d6, and a roll of them "
                  "would find none; give each value a result, or lay the "
                  "results anew by their widths with --die or --dice"}},
        KeptCase{"HoleAtTheTopOfASum",
                 "2d6",
                 {{2, 6}, {7, 11}},
                 0,
                 "",
                 {"!3: no result holds 12 of the 2d6, and a roll of it would "
                  "find none; give each value a result, or lay the results "
                  "anew by their widths with --die or --dice"}},
        KeptCase{"HoleOfDigitDice",
                 "d66",
                 {{11, 15}, {21, 66}},
                 0,
                 "",
                 {"!3: no result holds 16 of the d66, and a roll of it would "
                  "find none; give each value a result, or lay the results "
                  "anew by their widths with --die or --dice"}},
        KeptCase{"ARangeTheDiceNeverRoll",
                 "2d6",
                 {{1, 1}, {2, 12}},
                 0,
                 "",
                 {"!2: entry 1 (A) has the range 1, which the 2d6 never "
                  "rolls"}},
        KeptCase{"BelowOne",
                 "",
                 {{0, 5}, {6, 10}},
                 0,
                 "",
                 {"!2: entry 1 (A) has the range 0-5, which reaches below 1, "
                  "a die's lowest value"}}),
    [](const ::testing::TestParamInfo<KeptCase>& info) {
      // Names each test after its case in place of a number. The KeptCase lists hold commas within
      // braces, but this one body needs no more than the name.
      return std::string(info.param.name);
    });

// The whole formula has to be one die. "1d20+2" and "2d6" give no sides, and neither does "d66",
// which is read as digit dice and not as a die of 66 sides. "d1000" shows that sides beyond the
// usual dice are taken, while "d0" has none to roll.
TEST(OneDieSidesTest, NamesOneDieOnly) {
  const struct {
    const char* formula;
    std::optional<int> sides;
  } cases[] = {{"1d20", 20},
               {"d8", 8},
               {"D12", 12},
               {"d%", 100},
               {" 1d101 ", 101},
               {"d1000", 1000},
               {"2d6", std::nullopt},
               {"d66", std::nullopt},
               {"1d20+2", std::nullopt},
               {"", std::nullopt},
               {"d0", std::nullopt},
               {"3d", std::nullopt}};
  // The formula is added to the message because the loop runs all cases in one test.
  for (const auto& c : cases)
    EXPECT_EQ(OneDieSides(c.formula), c.sides) << c.formula;
}

}  // namespace
