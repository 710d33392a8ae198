// The row of a generated table that a die's value falls in, and the plain
// rolls of a table whose results hold no brackets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "table/die_roller.h"
#include "table/export_formats.h"

// The row whose range holds the value, by a search: for the ranges of
// nested tables and of dice, which need not start at 1. Pre: the ranges
// follow each other up to at least the value.
std::size_t RowOf(const ExportTable& table, std::uint64_t value);

// The rows of a table by die value, looked up in a table of blocks: the die's
// values fall into at most kBlocks blocks of a power of two each, and each
// block knows the row of its first value, so a value's row is that row or
// one of the few after it that end within the block. A uniform value needs
// on average fewer than two comparisons.
class RowLookup {
 public:
  // Pre: the ranges follow each other from 1 to the die, in order.
  explicit RowLookup(const ExportTable& table);
  // The row whose range holds the value. Pre: 1 <= value <= the die.
  std::size_t RowOf(std::uint64_t value) const {
    std::size_t row = first_row_[(value - 1) >> shift_];
    while (highs_[row] < value) ++row;
    return row;
  }

 private:
  static constexpr std::uint64_t kBlocks = 4096;
  std::vector<std::uint64_t> highs_;
  std::vector<std::uint32_t> first_row_;
  int shift_ = 0;
};

// Takes a piece of the output; false when no more is wanted (a closed pipe).
using RollsOut = std::function<bool(std::string_view lines)>;

// Rolls the table's die `count` times and hands `out` one line a roll, in
// pieces of about 64 KiB: the value, two blanks, the whole text of the
// result whose range holds it.
void WritePlainRolls(DieRoller& roller, const ExportTable& table,
                     std::uint64_t count, const RollsOut& out);
