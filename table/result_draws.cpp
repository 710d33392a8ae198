/*
 * Draws results from one table, by a throw whose value is then matched to a row or, for unique
 * draws, by weight among the rows still left. The constructor lays the rows' values end to end as
 * positions, and the weights and values of unique draws are read from these. The marks of drawn
 * rows carry over from call to call, so each unique draw narrows the next.
 */
#include "table/result_draws.h"

#include <limits>

#include "table/row_lookup.h"

namespace {

// A uniform whole number below `bound`, from draws of the roller: two
// draws make one of (2^64 - 1)^2 values, far more than any count of throws.
Count UniformBelow(DieRoller& roller, Count bound) {
  if (bound <= std::numeric_limits<std::uint64_t>::max())
    return roller.Roll(static_cast<std::uint64_t>(bound)) - 1;
  constexpr std::uint64_t kDigit = std::numeric_limits<std::uint64_t>::max();
  const Count range = Count{kDigit} * kDigit;
  // Draws from here up are thrown again, as they would favour low remainders: with a range of 10
  // and a bound of 4, 8 and 9 would give 0 and 1 an extra chance.
  const Count usable = range - range % bound;
  for (;;) {
    const Count draw =
        Count{roller.Roll(kDigit) - 1} * kDigit + (roller.Roll(kDigit) - 1);
    if (draw < usable) return draw % bound;
  }
}

}  // namespace

// Holds `table` by reference, so it must outlive this object.
ResultDraws::ResultDraws(const RolledTable& table, bool unique)
    : table_(table), unique_(unique), drawn_(table.widths.size()) {
  // Widths of 3, 2 and 5 give the starts 0, 3 and 5.
  std::size_t start = 0;
  for (const int width : table.widths) {
    starts_.push_back(start);
    start += static_cast<std::size_t>(width);
  }
  if (table.dice && unique) {
    values_ = CurveValues(*table.dice);
    counts_ = CurveCounts(*table.dice);
  }
  if (!table.dice && CoversDie(table.table)) lookup_.emplace(table.table);
  if (table.table.die > 0)
    die_ = Die(static_cast<std::uint64_t>(table.table.die));
}

Count ResultDraws::Weight(std::size_t row) const {
  const auto width = static_cast<std::size_t>(table_.widths[row]);
  // On a die every value is equally likely, so the width is the weight.
  if (counts_.empty()) return width;
  Count weight = 0;
  for (std::size_t i = 0; i < width; ++i) weight += counts_[starts_[row] + i];
  return weight;
}

std::int64_t ResultDraws::ValueAt(std::size_t row, Count offset) const {
  std::size_t position = starts_[row];
  // Each position passed takes its throws off the offset: with counts of 1, 2 and 3, an offset of
  // 4 stops at the third.
  if (!counts_.empty()) {
    while (offset >= counts_[position]) offset -= counts_[position++];
    return values_[position];
  }
  // Positions count from 0 and die values from 1.
  return static_cast<std::int64_t>(position + static_cast<std::size_t>(offset) +
                                   1);
}

ResultDraws::Draw ResultDraws::NextOnDiceOrUnique(DieRoller& roller) {
  Draw result;
  if (!unique_) {
    result.value = table_.dice ? ThrowCurveDice(*table_.dice,
                                                [&](std::uint64_t sides) {
                                                  return roller.Roll(sides);
                                                })
                               : static_cast<std::int64_t>(roller.Roll(die_));
    const auto value = static_cast<std::uint64_t>(result.value);
    result.row = lookup_ ? lookup_->RowOf(value) : RowOf(table_.table, value);
    return result;
  }
  // As if the dice were thrown again until they showed a result not yet
  // drawn: a throw among the values of the results that are left.
  Count left = 0;
  for (std::size_t row = 0; row < drawn_.size(); ++row)
    if (!drawn_[row]) left += Weight(row);
  Count offset = UniformBelow(roller, left);
  for (std::size_t row = 0; row < drawn_.size(); ++row) {
    if (drawn_[row]) continue;
    const Count weight = Weight(row);
    if (offset < weight) {
      drawn_[row] = true;
      result.row = row;
      result.value = ValueAt(row, offset);
      return result;
    }
    // The offset now counts from the next undrawn row; as it began below the sum of these same
    // weights, some row takes it.
    offset -= weight;
  }
  return result;
}
