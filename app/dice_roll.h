// Rolling a die on a generated table: uniform values from a generator whose
// output the C++ standard fixes, so that a seed gives the same rolls on
// every machine and with every standard library.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/byte_stream.h"
#include "table/export_formats.h"

class DieRoller {
 public:
  explicit DieRoller(std::uint64_t seed) : engine_(seed) {}
  // A value from 1 to sides, each equally likely: draws that would favour
  // the low values (the last, incomplete run of `sides` below 2^64) are
  // drawn again. Pre: sides >= 1.
  std::uint64_t Roll(std::uint64_t sides);

 private:
  std::mt19937_64 engine_;
  // 2^64 mod sides, for the last sides asked for.
  std::uint64_t sides_ = 0;
  std::uint64_t incomplete_ = 0;
};

// A seed from the system's source of random numbers.
std::uint64_t RandomSeed();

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

// Rolls the table's die `count` times and writes one line a roll: the
// value, two blanks, the whole text of the result whose range holds it.
void WriteRolls(DieRoller& roller, const ExportTable& table,
                std::uint64_t count, ByteSink& out);
