/*
 * Matches die values to rows by their ranges' high ends, with a binary search or a table of blocks
 * built beforehand. The plain rolls build that table and each row's line ending once, so a roll
 * costs little more than a lookup and two appends.
 */
#include "table/row_lookup.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

constexpr std::size_t kChunk = 65536;

}  // namespace

// Finds the first row whose high is not below the value; past the last high it gives the number of
// rows.
std::size_t RowOf(const ExportTable& table, std::uint64_t value) {
  const auto row = std::lower_bound(
      table.rows.begin(), table.rows.end(), value,
      [](const ExportRow& candidate, std::uint64_t v) {
        return static_cast<std::uint64_t>(candidate.range.high) < v;
      });
  return static_cast<std::size_t>(row - table.rows.begin());
}

RowLookup::RowLookup(const ExportTable& table) {
  // At least 1, so that die - 1 cannot wrap. A die of 10000 ends with a shift of 2, as 9999 >> 2
  // is 2499, and has 2500 blocks.
  const auto die = std::max<std::uint64_t>(table.die, 1);
  while ((die - 1) >> shift_ >= kBlocks) ++shift_;
  highs_.reserve(table.rows.size());
  for (const ExportRow& row : table.rows)
    highs_.push_back(static_cast<std::uint64_t>(row.range.high));
  // The last row ends the die, so no walk runs past it.
  if (!highs_.empty()) highs_.back() = UINT64_MAX;
  const std::uint64_t blocks = ((die - 1) >> shift_) + 1;
  first_row_.reserve(blocks);
  // Carried from block to block, as the first values only rise; one walk over the rows serves them
  // all.
  std::uint32_t row = 0;
  for (std::uint64_t block = 0; block < blocks; ++block) {
    const std::uint64_t first_value = (block << shift_) + 1;
    while (highs_[row] < first_value) ++row;
    first_row_.push_back(row);
  }
}

void WritePlainRolls(DieRoller& roller, const ExportTable& table,
                     std::uint64_t count, const RollsOut& out) {
  const auto sides = static_cast<std::uint64_t>(table.die);
  const RowLookup lookup(table);
  // What follows each row's value on its line.
  std::vector<std::string> endings;
  endings.reserve(table.rows.size());
  for (const ExportRow& row : table.rows)
    endings.push_back("  " + row.text + '\n');
  std::string lines;
  char digits[24];
  for (std::uint64_t roll = 0; roll < count; ++roll) {
    const std::uint64_t value = roller.Roll(sides);
    const std::to_chars_result end =
        std::to_chars(digits, digits + sizeof digits, value);
    lines.append(digits, end.ptr);
    lines += endings[lookup.RowOf(value)];
    if (lines.size() >= kChunk) {
      if (!out(lines)) return;
      lines.clear();
    }
  }
  // Hands over what is left, which is an empty piece when `count` is 0.
  out(lines);
}
