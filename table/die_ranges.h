// The die ranges of a generated table as whole values, and the ranges on a
// die of any size that the command line's --die asks for.
#pragma once

#include <vector>

#include "table/passes.h"

struct DieRange {
  int low = 0;
  int high = 0;
  int Width() const { return high - low + 1; }
};

// A pass's range as the files write it: the integer parts of its ends.
DieRange WholeRange(const PassRange& range);
std::vector<DieRange> WholeRanges(const std::vector<PassRange>& ranges);

// Each share's width on a die of `sides` values by the largest-remainder
// method: its whole part of the share of the die, then one more value for
// the largest remainders (the earlier entry first when two are equal) until
// the widths fill the die. A result left without a value then takes one
// from the result whose width most exceeds its share. Pre: every share is
// above 0 and sides >= shares.size().
std::vector<int> LargestRemainderWidths(const std::vector<float>& shares,
                                        int sides);

// Ranges of the given widths laid end to end from 1.
std::vector<DieRange> LaidEndToEnd(const std::vector<int>& widths);
