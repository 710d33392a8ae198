// The draws of the tables named on the command line: on the table's die or
// its dice, each result at most once when asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "table/dice_curves.h"
#include "table/die_roller.h"
#include "table/table_web.h"

// The draws of one table named on the command line: on its die or its
// dice; with `unique`, each result at most once.
class ResultDraws {
 public:
  ResultDraws(const RolledTable& table, bool unique);

  struct Draw {
    std::int64_t value = 0;  // the die's value or the dice's
    std::size_t row = 0;
  };
  // Pre: with `unique`, fewer draws so far than results.
  Draw Next(DieRoller& roller);

 private:
  Count Weight(std::size_t row) const;
  std::int64_t ValueAt(std::size_t row, Count offset) const;

  const RolledTable& table_;
  bool unique_;
  std::vector<bool> drawn_;
  std::vector<std::size_t> starts_;  // each row's first position
  std::vector<int> values_;          // the dice's values, by position
  std::vector<Count> counts_;        // and their throws
};
