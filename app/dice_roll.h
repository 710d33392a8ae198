// Rolling a die on a generated table: uniform values from a generator whose
// output the C++ standard fixes, so that a seed gives the same rolls on
// every machine and with every standard library.
#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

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
};

// A seed from the system's source of random numbers.
std::uint64_t RandomSeed();

// The row whose range holds the value. Pre: the ranges follow each other
// from 1 to at least the value.
std::size_t RowOf(const ExportTable& table, std::uint64_t value);

// Rolls the table's die `count` times and writes one line a roll: the
// value, two blanks, the whole text of the result whose range holds it.
void WriteRolls(DieRoller& roller, const ExportTable& table,
                std::uint64_t count, std::ostream& out);
