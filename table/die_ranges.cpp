/*
 * Turns shares of a table into whole widths on a die, and widths into ranges. The widths keep the
 * die's sum: floors are topped up by remainder, then values only move between entries. Laid end to
 * end, they cover 1 to sides without gaps. Separately, existing ranges get whole ends.
 */
#include "table/die_ranges.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "toolkit/values.h"

DieRange WholeRange(const PassRange& range) {
  return {static_cast<int>(Floor(range.low)),
          static_cast<int>(Floor(range.high))};
}

std::vector<DieRange> WholeRanges(const std::vector<PassRange>& ranges) {
  std::vector<DieRange> whole;
  whole.reserve(ranges.size());
  for (const PassRange& range : ranges) whole.push_back(WholeRange(range));
  return whole;
}

std::vector<int> LargestRemainderWidths(const std::vector<float>& shares,
                                        int sides) {
  using Extended = long double;
  const std::size_t count = shares.size();
  const Extended total =
      std::accumulate(shares.begin(), shares.end(), Extended{0});
  std::vector<int> widths(count);
  std::vector<Extended> remainders(count);
  int given = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Extended part = static_cast<Extended>(sides) * shares[i];
    Extended whole = std::floor(part / total);
    // A quotient rounded up onto a whole number.
    if (whole * total > part) whole -= 1;
    widths[i] = static_cast<int>(whole);
    // Still scaled by the total, which is the same for all entries, so the order is that of the
    // true fractions.
    remainders[i] = part - whole * total;
    given += widths[i];
  }
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) {
                     return remainders[a] > remainders[b];
                   });
  for (std::size_t k = 0; given < sides; ++k, ++given)
    ++widths[order[k % count]];

  for (std::size_t i = 0; i < count; ++i) {
    // Shares 1 and 99 on a d10 give widths 0 and 10; the second gives one up, leaving 1 and 9.
    if (widths[i] > 0) continue;
    std::size_t donor = count;
    Extended most = 0;
    for (std::size_t j = 0; j < count; ++j) {
      if (widths[j] < 2) continue;
      const Extended excess =
          widths[j] - static_cast<Extended>(sides) * shares[j] / total;
      if (donor == count || excess > most) {
        donor = j;
        most = excess;
      }
    }
    // A donor exists: with sides >= count, a zero width means another is at least 2.
    --widths[donor];
    widths[i] = 1;
  }
  return widths;
}

std::vector<DieRange> LaidEndToEnd(const std::vector<int>& widths) {
  std::vector<DieRange> ranges;
  ranges.reserve(widths.size());
  int low = 1;
  for (const int width : widths) {
    // A width of 0 would give high = low - 1.
    ranges.push_back({low, low + width - 1});
    low += width;
  }
  return ranges;
}
