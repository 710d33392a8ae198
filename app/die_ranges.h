// The die ranges of a generated table as whole values, and the ranges on a
// die of any size that the command line's --die asks for.
#pragma once

#include <vector>

struct DieRange {
  int low = 0;
  int high = 0;
  int Width() const { return high - low + 1; }
};

// The model's ranges as the files write them: the integer parts of each
// entry's ends. Pre: a generation has filled them.
std::vector<DieRange> ModelRanges();

// Each share's width on a die of `sides` values by the largest-remainder
// method: its whole part of the share of the die, then one more value for
// the largest remainders (the earlier entry first when two are equal) until
// the widths fill the die. A result left without a value then takes one
// from the result whose width most exceeds its share. Pre: every share is
// above 0 and sides >= shares.size().
std::vector<int> LargestRemainderWidths(const std::vector<float>& shares,
                                        int sides);

// Puts a die of `sides` values and ranges of the given widths, laid end to
// end from 1, into the model as a completed generation. Pre: the widths sum
// to sides, one for each of the model's records.
void SetModelRanges(int sides, const std::vector<int>& widths);

// The same with the ranges given whole, for dice whose values do not start
// at 1 (the sums of 2d6, the digits of d66).
void SetModelRanges(int die, const std::vector<DieRange>& ranges);
