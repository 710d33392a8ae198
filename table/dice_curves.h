// The dice of --dice: the sum of N dice of M sides ("2d6", a bell curve the
// more dice there are) and digit dice ("d66": one die a digit, tens then
// units). Their exact chances, and how a table's results are laid on them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Throws of up to ten dice of 100 sides: 100^10 is beyond 64 bits.
__extension__ using Count = unsigned __int128;

struct CurveDice {
  enum class Kind { kSum, kDigits };
  Kind kind = Kind::kSum;
  int dice = 1;             // kSum: the number of dice,
  int sides = 2;            // each of this many sides
  std::vector<int> digits;  // kDigits: the sides of each digit's die
  std::string formula;      // as the exports name it: "2d6", "d66"
};

// "NdM" (N from 1 to 10, 1 when left out; M from 2 to 100) or "dXY..." (two
// to four digits from 2 to 9). The dice, or the reason in `error`.
std::optional<CurveDice> ParseCurveDice(std::string_view text,
                                        std::string& error);

// The values in order: the sums N..N*M, or the digit values 11, 12, ... 66.
std::vector<int> CurveValues(const CurveDice& dice);
// How many of the equally likely throws give each value, in that order.
std::vector<Count> CurveCounts(const CurveDice& dice);
// The number of equally likely throws (M^N, or the product of the digits).
Count CurveThrows(const CurveDice& dice);

// The number of ways N dice of M sides give each sum from N to N*M.
std::vector<Count> SumCounts(int dice, int sides);

// Contiguous runs of the values, one for each share in order, each at least
// one value, that make the largest difference between a run's chance and
// its share of the total as small as possible; among those, the least sum
// of squared differences; ties go to the earlier boundary. Returns the
// number of values of each run. Pre: 1 <= shares.size() <= counts.size(),
// every count and share above 0.
std::vector<int> BestFitRuns(const std::vector<Count>& counts,
                             const std::vector<float>& shares);

// The chance of `count` in `throws` in percent, rounded half up to at most
// six decimals, without trailing zeros: "2.777778", "50".
std::string ExactChanceText(Count count, Count throws);

// The value of one throw: `draw(sides)` gives a die's value from 1 to sides.
template <typename Draw>
int ThrowCurveDice(const CurveDice& dice, Draw&& draw) {
  int value = 0;
  if (dice.kind == CurveDice::Kind::kSum) {
    for (int i = 0; i < dice.dice; ++i)
      value += static_cast<int>(draw(static_cast<std::uint64_t>(dice.sides)));
  } else {
    for (const int sides : dice.digits)
      value = value * 10 +
              static_cast<int>(draw(static_cast<std::uint64_t>(sides)));
  }
  return value;
}
