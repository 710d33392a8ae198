// A table's own ranges, as another tool's file gives them: kept exactly,
// on the dice that the file names when the ranges fit them, with every value
// of those dice held by one result.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "table/dice_curves.h"
#include "table/die_ranges.h"
#include "table/parser.h"

struct KeptRanges {
  bool made = false;
  // The highest value of the dice: one die's sides, or the top of `dice`.
  int die = 0;
  // A sum of dice or digit dice; none when the table is rolled on one die.
  std::optional<CurveDice> dice;
  std::vector<DieRange> ranges;  // each entry's, in the entries' order
  // Holes, overlaps and results that the dice never give stop the table;
  // a formula that the ranges do not fit is a warning.
  std::vector<TableProblem> problems;
};

// Whether any result of the table has a range of its own.
bool HasOwnRanges(const SourceTable& table);

// The sides of one die that a formula names: "1d20", "d8", "D12", "d%"
// (100); nothing for any other formula.
std::optional<int> OneDieSides(std::string_view formula);

// The entries' ranges on the table's formula: one die from 1 up to the
// highest range (the die that the formula names, when it reaches that far
// and no further), or a sum of dice or digit dice exactly as named. Pre:
// every entry has a range, and the entries are in the order of their
// ranges' low ends.
KeptRanges KeepOwnRanges(const SourceTable& table);
