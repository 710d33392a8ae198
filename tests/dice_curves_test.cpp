/*
 * Tests the dice curves: the ways to throw each sum, the parsing of dice such as 2d6 and d66,
 * chances as text, and the cutting of the values into runs whose chances come close to given
 * shares. The fitted runs are compared with an exhaustive search written here, which relies on the
 * same counts from SumCounts, so those counts are pinned first. Two hundred results allow too many
 * splits for that search, so that case checks the shape of the answer alone.
 */
#include "table/dice_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "table/die_ranges.h"

namespace {

using Real = long double;

// ---- The dice

TEST(CurveDiceTest, SumCountsAreTheWaysToThrowEachSum) {
  // Entry 0 belongs to the lowest sum, a one on each die, so entry i counts the ways to throw i
  // plus the number of dice.
  EXPECT_EQ(SumCounts(2, 6),
            (std::vector<Count>{1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1}));
  const std::vector<Count> three = SumCounts(3, 6);
  ASSERT_EQ(three.size(), 16u);
  EXPECT_EQ(three[0], 1u);   // 3
  EXPECT_EQ(three[7], 27u);  // 10
  EXPECT_EQ(three[8], 27u);  // 11
  EXPECT_EQ(three[15], 1u);  // 18
  // 10d100: 100^10 throws in all, beyond 64 bits.
  Count total = 0;
  for (const Count count : SumCounts(10, 100)) total += count;
  Count expected = 1;
  for (int i = 0; i < 10; ++i) expected *= 100;
  EXPECT_TRUE(total == expected);
}

// values is the number of different values, first and last their ends. Digit dice have gaps, so
// the ends do not give the number: d66 runs from 11 to 66 in 36 values.
struct DiceCase {
  std::string text;
  CurveDice::Kind kind;
  std::string formula;
  std::size_t values;
  int first, last;
};

std::ostream& operator<<(std::ostream& out, const DiceCase& c) {
  return out << c.text;
}

class ParseCurveDiceTest : public ::testing::TestWithParam<DiceCase> {};

TEST_P(ParseCurveDiceTest, NamesTheDiceAndTheirValues) {
  std::string error;
  const std::optional<CurveDice> dice = ParseCurveDice(GetParam().text, error);
  ASSERT_TRUE(dice) << error;
  EXPECT_EQ(dice->kind, GetParam().kind);
  EXPECT_EQ(dice->formula, GetParam().formula);
  const std::vector<int> values = CurveValues(*dice);
  ASSERT_EQ(values.size(), GetParam().values);
  EXPECT_EQ(values.front(), GetParam().first);
  EXPECT_EQ(values.back(), GetParam().last);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

// A missing number of dice means one, so d20 becomes 1d20, while d66 to d9999 throw one die for
// each digit: 9^4 = 6561 values for d9999.
INSTANTIATE_TEST_SUITE_P(
    Dice, ParseCurveDiceTest,
    ::testing::Values(
        DiceCase{"2d6", CurveDice::Kind::kSum, "2d6", 11, 2, 12},
        DiceCase{"3d6", CurveDice::Kind::kSum, "3d6", 16, 3, 18},
        DiceCase{"d20", CurveDice::Kind::kSum, "1d20", 20, 1, 20},
        DiceCase{"10d100", CurveDice::Kind::kSum, "10d100", 991, 10, 1000},
        DiceCase{"d66", CurveDice::Kind::kDigits, "d66", 36, 11, 66},
        DiceCase{"d666", CurveDice::Kind::kDigits, "d666", 216, 111, 666},
        DiceCase{"d88", CurveDice::Kind::kDigits, "d88", 64, 11, 88},
        DiceCase{"d9999", CurveDice::Kind::kDigits, "d9999", 6561, 1111,
                 9999}));

TEST(CurveDiceTest, DigitValuesRunTensThenUnits) {
  std::string error;
  const std::vector<int> values = CurveValues(*ParseCurveDice("d66", error));
  EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + 8),
            (std::vector<int>{11, 12, 13, 14, 15, 16, 21, 22}));
}

TEST(CurveDiceTest, OtherDiceAreRefused) {
  // 11 dice and 101 sides lie just beyond 10d100, and five digits just beyond d9999.
  for (const char* text : {"11d6", "2d101", "2d1", "0d6", "d", "2x6", "d6d6",
                           "d66666", "2d", "-1d6"}) {
    std::string error;
    EXPECT_FALSE(ParseCurveDice(text, error)) << text;
    EXPECT_NE(error.find(text), std::string::npos) << error;
  }
}

TEST(CurveDiceTest, ExactChances) {
  EXPECT_EQ(ExactChanceText(1, 36), "2.777778");
  EXPECT_EQ(ExactChanceText(18, 36), "50");
  EXPECT_EQ(ExactChanceText(1, 216), "0.462963");
  Count throws = 1;
  for (int i = 0; i < 10; ++i) throws *= 100;
  // One throw in 10^20 is 10^-18 percent, which rounds to 0 at six decimals.
  EXPECT_EQ(ExactChanceText(1, throws), "0");
  EXPECT_EQ(ExactChanceText(throws, throws), "100");
}

// ---- The best fit, against every split there is

struct Split {
  // Infinite, so that the first complete split is taken whatever its difference.
  Real largest = std::numeric_limits<Real>::infinity();
  Real squares = 0;
  std::vector<int> runs;
};

// Every way to cut the values into runs, the boundaries in increasing
// order; a later split replaces the best only when it is strictly better,
// so that ties stay with the earlier boundaries.
Split Exhaustive(const std::vector<Count>& counts,
                 const std::vector<float>& shares) {
  Count throws = 0;
  for (const Count count : counts) throws += count;
  Real total = 0;
  for (const float share : shares) total += share;
  Split best;
  std::vector<int> runs;
  const std::function<void(std::size_t, std::size_t, Real, Real)> walk =
      [&](std::size_t result, std::size_t from, Real largest, Real squares) {
        if (result == shares.size()) {
          // The last run is tried at shorter lengths too; those leave values over and are dropped
          // here.
          if (from != counts.size()) return;
          // The largest difference decides, the squares only between equal ones. They must be
          // smaller by a relative 1e-15, since the same terms added in another order can differ by
          // rounding. Shares 1, 1, 1 on 2d6 show it: runs 4, 2, 5 give 10, 11, 15 of 36 and runs
          // 5, 2, 4 give 15, 11, 10. Both are off by 3/36 at most with equal squares, so 4, 2, 5
          // stays.
          const bool better =
              largest < best.largest ||
              (largest == best.largest &&
               squares < best.squares -
                             1e-15L * std::max<Real>(1e-30L, best.squares));
          if (better) best = {largest, squares, runs};
          return;
        }
        Count chance = 0;
        // Keeps at least one value for each later result: with five results on the 11 sums of 2d6,
        // the first run takes at most 7.
        for (std::size_t to = from + 1;
             to + (shares.size() - result - 1) <= counts.size(); ++to) {
          chance += counts[to - 1];
          const Real difference =
              static_cast<Real>(chance) / static_cast<Real>(throws) -
              shares[result] / total;
          runs.push_back(static_cast<int>(to - from));
          walk(result + 1, to, std::max(largest, std::fabs(difference)),
               squares + difference * difference);
          // The recursion shares one runs vector, so the next, longer run must start from the same
          // prefix.
          runs.pop_back();
        }
      };
  walk(0, 0, 0, 0);
  return best;
}

struct FitCase {
  int dice, sides;
  std::vector<float> shares;
};

std::ostream& operator<<(std::ostream& out, const FitCase& c) {
  return out << ::testing::PrintToString(c.shares) << " on " << c.dice << "d"
             << c.sides;
}

class BestFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(BestFitTest, IsTheBestOfEverySplit) {
  const std::vector<Count> counts =
      SumCounts(GetParam().dice, GetParam().sides);
  const std::vector<int> runs = BestFitRuns(counts, GetParam().shares);
  // Comparing the runs and not just their differences also holds BestFitRuns to the tie rule of
  // the search.
  EXPECT_EQ(runs, Exhaustive(counts, GetParam().shares).runs);
  int values = 0;
  for (const int run : runs) {
    EXPECT_GE(run, 1);
    values += run;
  }
  EXPECT_EQ(values, static_cast<int>(counts.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Splits, BestFitTest,
    ::testing::Values(FitCase{2, 6, {2, 5, 10, 5, 2}},
                      FitCase{3, 6, {2, 5, 10, 5, 2}},
                      FitCase{2, 6, {70, 25, 5}}, FitCase{3, 6, {70, 25, 5}},
                      FitCase{2, 6, {1, 1, 1}}, FitCase{3, 6, {1, 1, 1, 1}},
                      // As many results as sums: one sum each.
                      FitCase{2, 6, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
                      FitCase{2, 6, {1}}, FitCase{1, 20, {3, 1, 1, 5}},
                      FitCase{2, 6, {1.5f, 0.25f, 7, 0.25f}},
                      FitCase{4, 4, {5, 1, 1, 1, 1, 5}},
                      FitCase{3, 6, {1, 2, 3, 4, 5, 6, 7}}));

TEST(BestFitTest, TheBellCurveFitsABellOfShares) {
  // 2, 5, 10, 5, 2 on 2d6: 2-3, 4-5, 6-8, 9-10, 11-12 give 3, 7, 16, 7, 3
  // of 36 against 2, 5, 10, 5, 2 of 24.
  EXPECT_EQ(BestFitRuns(SumCounts(2, 6), {2, 5, 10, 5, 2}),
            (std::vector<int>{2, 2, 3, 2, 2}));
  // On 3d6 these runs give 10, 46, 104, 46, 10 of 216 against 18, 45, 90, 45, 18, so the middle is
  // off the most, by 14.
  EXPECT_EQ(BestFitRuns(SumCounts(3, 6), {2, 5, 10, 5, 2}),
            (std::vector<int>{3, 3, 4, 3, 3}));
}

TEST(BestFitTest, TwoHundredResultsOnTenDiceOfAHundred) {
  std::vector<float> shares;
  for (int i = 0; i < 200; ++i)
    shares.push_back(static_cast<float>(1 + (i * 37) % 11));
  const std::vector<int> runs = BestFitRuns(SumCounts(10, 100), shares);
  ASSERT_EQ(runs.size(), 200u);
  int values = 0;
  for (const int run : runs) {
    EXPECT_GE(run, 1);
    values += run;
  }
  EXPECT_EQ(values, 991);
}

// ---- Digit dice by the largest remainder

TEST(CurveDiceTest, DigitDiceTakeTheLargestRemainder) {
  // 70, 25 and 5 percent of 36 are 25.2, 9 and 1.8; rounded down they take 35, and the one left
  // goes to 1.8, the largest remainder.
  EXPECT_EQ(LargestRemainderWidths({70, 25, 5}, 36),
            (std::vector<int>{25, 9, 2}));
}

}  // namespace
