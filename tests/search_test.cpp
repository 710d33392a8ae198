// The table core's search against the interactive generation, pass by pass,
// and the ranges it gives: consecutive whole values from 1 to the die.
#include "table/search.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/generate.h"
#include "app/model.h"
#include "table/die_ranges.h"
#include "table/passes.h"
#include "tests/support/screen_fixture.h"

namespace {

std::vector<float> Equal(int count, float shares) {
  return std::vector<float>(static_cast<std::size_t>(count), shares);
}

struct SearchCase {
  const char* name;
  std::vector<float> shares;
};

std::ostream& operator<<(std::ostream& out, const SearchCase& c) {
  return out << c.name;
}

// The tables of the generation's tests: those that settle at once, those
// that swing until the keys change MODIFY, and the one whose sums round past
// a whole number.
const SearchCase kSearchCases[] = {
    {"Treasure", {70, 25, 5}},
    {"DieOfTen", {50, 30, 20}},
    {"SmallestShareCountsAsAHundred", {1000, 4000}},
    {"FractionalShares", {0.5f, 9.5f}},
    {"ASingleEntry", {5}},
    {"ThreeEqualSharesSwing", {1, 1, 1}},
    {"SevenEqualSharesSwing", Equal(7, 1)},
    {"SeventyFiveEqualShares", Equal(75, 1)},
    {"TwoHundredEntries", Equal(200, 3)},
};

// What one pass left, as the core says it and as the model and row 5 hold
// it after the interactive pass.
struct PassState {
  float top = 0;
  float bias = 0;
  float modify = 0;
  std::vector<PassRange> ranges;
  bool operator==(const PassState& other) const {
    if (top != other.top || bias != other.bias || modify != other.modify ||
        ranges.size() != other.ranges.size())
      return false;
    for (std::size_t i = 0; i < ranges.size(); ++i)
      if (ranges[i].low != other.ranges[i].low ||
          ranges[i].high != other.ranges[i].high)
        return false;
    return true;
  }
};

std::ostream& operator<<(std::ostream& out, const PassState& state) {
  return out << "TOP " << state.top << " BIAS " << state.bias << " MODIFY "
             << state.modify << " (" << state.ranges.size() << " ranges)";
}

class SearchAgainstGeneration
    : public ScreenTest,
      public ::testing::WithParamInterface<SearchCase> {};

// The core's search presses its keys after some passes; the interactive
// generation, given the same keys at the same passes, goes through the same
// states and ends the same way.
TEST_P(SearchAgainstGeneration, GoThroughTheSameStates) {
  const std::vector<float>& shares = GetParam().shares;
  Totals totals = TotalsOf(shares);
  ChooseDie(totals);
  std::vector<PassState> core;
  std::vector<std::string> keys;
  const SearchResult result = SearchRanges(
      shares, totals, [](const ModifyChange&) {}, {},
      [&](const SearchStep& step) {
        core.push_back({step.outcome->top, step.outcome->bias, step.modify,
                        step.outcome->ranges});
        if (!step.outcome->settled)
          keys.push_back(step.key == 0 ? "" : std::string(1, step.key));
      });
  ASSERT_FALSE(core.empty());

  TableHeader.records = static_cast<float>(shares.size());
  for (std::size_t i = 0; i < shares.size(); ++i)
    EntryTable[i + 1].shares = shares[i];
  Keys(keys);
  float modify = StartGeneration();
  EXPECT_EQ(TableHeader.die, totals.die);
  EXPECT_EQ(TableHeader.one, totals.one);
  PassResult pass = PassResult::GoOn;
  for (std::size_t n = 0; n < core.size(); ++n) {
    ASSERT_EQ(pass, PassResult::GoOn) << "after pass " << n;
    pass = RunPass(modify);
    PassState interactive{
        EntryTable[shares.size()].high, TableHeader.bias, modify, {}};
    for (std::size_t i = 1; i <= shares.size(); ++i)
      interactive.ranges.push_back({EntryTable[i].low, EntryTable[i].high});
    ASSERT_EQ(interactive, core[n]) << "pass " << n + 1;
  }
  EXPECT_EQ(pass, result.settled ? PassResult::Succeeded : PassResult::Stopped);
  EXPECT_EQ(TableHeader.bias, result.bias);
}

INSTANTIATE_TEST_SUITE_P(Tables, SearchAgainstGeneration,
                         ::testing::ValuesIn(kSearchCases),
                         [](const auto& test) { return test.param.name; });

class SearchRangesCase : public ::testing::TestWithParam<SearchCase> {};

// Every die value belongs to exactly one result: the ranges follow each
// other from 1 to the die, whatever the sums rounded to.
TEST_P(SearchRangesCase, FillTheDieWithoutGap) {
  const std::vector<float>& shares = GetParam().shares;
  Totals totals = TotalsOf(shares);
  ChooseDie(totals);
  const SearchResult result =
      SearchRanges(shares, totals, [](const ModifyChange&) {});
  ASSERT_TRUE(result.settled);
  const std::vector<DieRange> ranges = WholeRanges(result.ranges);
  int next = 1;
  for (const DieRange& range : ranges) {
    EXPECT_EQ(range.low, next);
    EXPECT_GE(range.high, range.low);
    next = range.high + 1;
  }
  EXPECT_EQ(next - 1, static_cast<int>(totals.die));
}

INSTANTIATE_TEST_SUITE_P(Tables, SearchRangesCase,
                         ::testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return info.param.name; });

// 75 equal shares on a d100: the sum for the 12th range's high end stops
// just below 16, and 1 more rounds up to 17. The 13th range starts at 16.
TEST(RangePassTest, ARangeStartsAfterThePreviousIntegerHighEnd) {
  const std::vector<float> shares = Equal(75, 1);
  Totals totals = TotalsOf(shares);
  ChooseDie(totals);
  ASSERT_EQ(totals.die, 100);
  const PassOutcome pass = RangePass(shares, totals, -1, 0.5f);
  ASSERT_TRUE(pass.settled);
  EXPECT_LT(pass.ranges[11].high, 16.0f);
  EXPECT_EQ(pass.ranges[12].low, 16.0f);
  const std::vector<DieRange> ranges = WholeRanges(pass.ranges);
  EXPECT_EQ(ranges[11].high, 15);
  EXPECT_EQ(ranges[12].low, 16);
  EXPECT_EQ(ranges[12].high, 17);
  EXPECT_EQ(ranges.back().high, 100);
}

// Where no sum rounds past a whole number the low ends are the sums
// themselves, bit for bit.
TEST(RangePassTest, LowEndsWithoutAGapAreTheSums) {
  const std::vector<float> shares = {1, 1, 1};
  Totals totals = TotalsOf(shares);
  ChooseDie(totals);
  const PassOutcome pass = RangePass(shares, totals, -1, 0.5f);
  EXPECT_EQ(pass.ranges[1].low, pass.ranges[0].high + 1);
  EXPECT_EQ(pass.ranges[2].low, pass.ranges[1].high + 1);
  EXPECT_NE(pass.ranges[1].low, 4.0f);
  EXPECT_EQ(pass.top, 9.999999f);
  EXPECT_FALSE(pass.settled);
  EXPECT_EQ(pass.bias, -0.5f);
}

}  // namespace
