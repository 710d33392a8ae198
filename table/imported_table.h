// A table as a reader of another tool's file gives it: the title, the dice
// its author rolls it on, each result's whole text with its range or its
// shares and the line it came from, and what made the file unreadable. Every
// problem here stops the table; a note does not.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "table/die_ranges.h"

// The most results that the command line reads of a table; a reader stops
// at the first result past it.
inline constexpr int kMostImportedResults = 100000;

struct ImportedEntry {
  std::string text;
  // The result's own range of die values, as the source gives it, ends
  // included; then its share is the range's width.
  std::optional<DieRange> range;
  float shares = 0;  // used when no result of the table has a range
  int line = 0;
};

struct ImportProblem {
  int line = 0;  // 0 for the file as a whole
  std::string message;
};

struct ImportedTable {
  std::string title;
  // The dice the source rolls the table on, as it writes them ("1d20",
  // "2d6", "d66", "d%"), and the line that says so; "" when it names none.
  std::string formula;
  int formula_line = 0;
  // In the source's order; the readers neither sort nor check the ranges.
  std::vector<ImportedEntry> entries;
  std::vector<ImportProblem> problems;
  // What was read in spite of a flaw: a byte that is not UTF-8, shown as
  // U+FFFD.
  std::vector<ImportProblem> notes;
};
