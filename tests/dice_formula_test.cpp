/*
 * Checks how dice formulas such as "3d6*10" are parsed and rolled, against known ranges, averages
 * and error messages. A test parses a text into a DiceFormula and, for a valid text, rolls it with
 * a callback that asks a DieRoller for a die of the given number of sides. The rollers have fixed
 * seeds, so a run sees the same draws as the last one and the sampled results do not flicker.
 * Texts that are no formula are checked by ok() and their message, without a roll.
 */
#include "table/dice_formula.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "table/die_roller.h"

namespace {

// ---- What a formula's rolls can give

struct RangeCase {
  std::string formula;
  std::int64_t lowest;
  std::int64_t highest;
  std::int64_t step;  // every value is lowest plus a multiple of it
};

// GoogleTest prints a case through this; the brackets make blanks at the ends visible, as in " 2 *
// ( 1d4 + 1 ) ".
std::ostream& operator<<(std::ostream& out, const RangeCase& c) {
  return out << "[[" << c.formula << "]]";
}

class FormulaRangeTest : public ::testing::TestWithParam<RangeCase> {};

// A few thousand seeded rolls reach both ends and stay within them.
TEST_P(FormulaRangeTest, RollsCoverTheRangeAndNothingElse) {
  const DiceFormula formula = DiceFormula::Parse(GetParam().formula);
  // ASSERT ends the case here, so a formula that did not parse is never rolled.
  ASSERT_TRUE(formula.ok()) << formula.error();
  EXPECT_EQ(formula.lowest(), GetParam().lowest);
  EXPECT_EQ(formula.highest(), GetParam().highest);
  DieRoller roller(42);
  const auto draw = [&](std::uint64_t sides) { return roller.Roll(sides); };
  std::set<std::int64_t> seen;
  for (int i = 0; i < 20000; ++i) {
    const std::int64_t value = formula.Roll(draw);
    ASSERT_GE(value, GetParam().lowest);
    ASSERT_LE(value, GetParam().highest);
    // Catches values inside the range that the formula cannot give: for "3d6*10" a 35 would leave
    // (35 - 30) % 10 = 5.
    ASSERT_EQ((value - GetParam().lowest) % GetParam().step, 0) << value;
    seen.insert(value);
  }
  // The set is sorted, so its ends are the extremes seen. The rarest ends here are the 3 of 4d6kh3
  // and the 18 of 4d6kl3, which need four equal dice: 1 chance in 1296, or about 15 hits in 20000
  // rolls.
  EXPECT_EQ(*seen.begin(), GetParam().lowest);
  EXPECT_EQ(*seen.rbegin(), GetParam().highest);
}

// In "(1d2-2)*(1d2-2)" each factor is -1 or 0, so the highest value, 1, comes from the two lowest
// factors: a product's bounds need every pairing of its factors' ends.
INSTANTIATE_TEST_SUITE_P(
    Formulas, FormulaRangeTest,
    ::testing::Values(
        RangeCase{"2d6", 2, 12, 1}, RangeCase{"1d4+1", 2, 5, 1},
        RangeCase{"3d6*10", 30, 180, 10}, RangeCase{"4d6kh3", 3, 18, 1},
        RangeCase{"4d6kl3", 3, 18, 1}, RangeCase{"d%", 1, 100, 1},
        RangeCase{"d20", 1, 20, 1}, RangeCase{" 2 * ( 1d4 + 1 ) ", 4, 10, 2},
        RangeCase{"10 - 1d6", 4, 9, 1}, RangeCase{"1d6 - 1d6", -5, 5, 1},
        RangeCase{"2 + 3 * 4", 14, 14, 1},
        RangeCase{"(1d2-2)*(1d2-2)", 0, 1, 1}, RangeCase{"2D6", 2, 12, 1}));

TEST(FormulaTest, KeepingTheHighestDiceFavoursHighSums) {
  // 4d6kh3 averages about 12.24, 3d6 10.5 and 4d6kl3 about 8.76.
  DieRoller roller(7);
  const auto draw = [&](std::uint64_t sides) { return roller.Roll(sides); };
  const auto mean = [&](const char* text) {
    const DiceFormula formula = DiceFormula::Parse(text);
    double sum = 0;
    for (int i = 0; i < 20000; ++i)
      sum += static_cast<double>(formula.Roll(draw));
    return sum / 20000;
  };
  // The sums spread by about 2.85 around their mean, so a mean of 20000 rolls strays by about
  // 0.02; 0.1 leaves room for that and still tells the formulas apart.
  EXPECT_NEAR(mean("4d6kh3"), 12.24, 0.1);
  EXPECT_NEAR(mean("4d6kl3"), 8.76, 0.1);
}

TEST(FormulaTest, TheSameDrawsGiveTheSameValues) {
  const DiceFormula formula = DiceFormula::Parse("3d6+1d4*2");
  std::vector<std::int64_t> first, second;
  for (std::vector<std::int64_t>* values : {&first, &second}) {
    // A new roller for each pass starts the draws again from seed 5; one shared by both passes
    // would go on to other values.
    DieRoller roller(5);
    for (int i = 0; i < 50; ++i)
      values->push_back(formula.Roll(
          [&](std::uint64_t sides) { return roller.Roll(sides); }));
  }
  EXPECT_EQ(first, second);
}

// ---- What is no formula

struct ErrorCase {
  std::string formula;
  std::string error;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
  return out << "[[" << c.formula << "]]";
}

class FormulaErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FormulaErrorTest, IsRefusedWithItsReason) {
  const DiceFormula formula = DiceFormula::Parse(GetParam().formula);
  EXPECT_FALSE(formula.ok());
  EXPECT_EQ(formula.error(), GetParam().error);
}

// The limits are tried one step outside: 0 and 1001 dice, 1 and 1000001 sides, 65 parentheses.
// Each factor of the overflow case reaches 10^9, so two of them still fit into 64 bits at 10^18,
// and the third takes the product to 10^27.
INSTANTIATE_TEST_SUITE_P(
    Formulas, FormulaErrorTest,
    ::testing::Values(
        ErrorCase{"2d", "the number of sides is missing after \"d\""},
        ErrorCase{"", "a number or dice are missing"},
        ErrorCase{"1d6+", "a number or dice are missing"},
        ErrorCase{"-3", "\"-\" where a number, dice or \"(\" belongs"},
        ErrorCase{"2d6 gold",
                  "\"g\" where an operator (+, - or *) or the end "
                  "belongs"},
        ErrorCase{"(1d6", "a \")\" is missing"},
        ErrorCase{"0d6", "from 1 to 1000 dice, not 0"},
        ErrorCase{"1001d6", "from 1 to 1000 dice, not 1001"},
        ErrorCase{"1d1", "dice of 2 to 1000000 sides, not 1"},
        ErrorCase{"1d1000001", "dice of 2 to 1000000 sides, not 1000001"},
        ErrorCase{"4d6k3", "\"kh\" or \"kl\" keeps dice; \"k\" alone does not"},
        ErrorCase{"4d6kh5",
                  "keeps 5 of 4 dice; it keeps from 1 to all of them"},
        ErrorCase{"4d6kh0",
                  "keeps 0 of 4 dice; it keeps from 1 to all of them"},
        ErrorCase{"4d6kh", "the number of dice to keep is missing"},
        ErrorCase{"99999999999999999999", "a number is too large"},
        ErrorCase{"1000d1000000*1000d1000000*1000d1000000",
                  "its values can go beyond the largest whole number, "
                  "9223372036854775807"},
        ErrorCase{std::string(65, '(') + "1" + std::string(65, ')'),
                  "parentheses nested more than 64 deep"}));

}  // namespace
