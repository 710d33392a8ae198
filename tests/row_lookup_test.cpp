#include "table/row_lookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// A value's row, looked up by blocks of the die: values at the ends of the
// ranges and of the blocks, on dice of one value a block and of many, with
// several rows within one block.
struct LookupCase {
  int die;
  std::vector<int> highs;
  std::vector<std::pair<std::uint64_t, std::size_t>> probes;  // value, row
};

std::ostream& operator<<(std::ostream& out, const LookupCase& c) {
  return out << "d" << c.die << " with " << c.highs.size() << " rows";
}

class RowLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(RowLookupTest, FindsTheRowWhoseRangeHoldsTheValue) {
  ExportTable table;
  table.die = GetParam().die;
  int low = 1;
  for (const int high : GetParam().highs) {
    ExportRow& row = table.rows.emplace_back();
    row.range.low = low;
    row.range.high = high;
    low = high + 1;
  }
  const RowLookup lookup(table);
  for (const auto& [value, row] : GetParam().probes)
    EXPECT_EQ(lookup.RowOf(value), row) << "value " << value;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowLookupTest,
    ::testing::Values(
        LookupCase{10, {3, 4, 10}, {{1, 0}, {3, 0}, {4, 1}, {5, 2}, {10, 2}}},
        LookupCase{100000,
                   {1, 2, 99998, 100000},
                   {{1, 0},
                    {2, 1},
                    {3, 2},
                    {32, 2},
                    {33, 2},
                    {99998, 2},
                    {99999, 3},
                    {100000, 3}}},
        LookupCase{1000000,
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1000000},
                   {{1, 0},
                    {5, 4},
                    {10, 9},
                    {11, 10},
                    {256, 10},
                    {257, 10},
                    {1000000, 10}}}));

}  // namespace
