// The die-range generation's rules, without a screen: the totals, the die
// choice and one pass of the bias search. The interactive generation draws
// what these return; the command line's search runs them alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Singles hold every whole number only up to 2^24; on a larger die the
// ranges would overlap or leave gaps, so the largest die is the power of ten
// below that.
inline constexpr float kLargestDie = 10000000;
// The run-time error of a smallest share that needs a larger die.
inline constexpr int kTooRareError = 201;
// The run-time error of a bad share, its message naming the entry.
inline constexpr int kNoSharesError = 202;
// The module that the generation's run-time errors arise in.
inline constexpr const char* kGenerationModule = "GENERATE";
// The step by which + and - change MODIFY: the single nearest to 0.0005.
inline constexpr float kModifyStep = 0.0005f;
// MODIFY and the bias at the start of every search.
inline constexpr float kStartModify = 0.5f;
inline constexpr float kStartBias = 1.0f;

// A share of 0 or less (a number text that is empty or no number reads as
// 0) can never be given a die value, however large the die.
inline constexpr bool IsBadShare(float shares) noexcept {
  return !(shares > 0);
}
// What is wrong with a bad share, said after the entry's name: "has 0
// shares; every result needs more than 0".
std::string BadShareText(float shares);
// The index of the first bad share, or -1.
int FirstBadShare(const std::vector<float>& shares) noexcept;

// What the passes work with besides the shares.
struct Totals {
  float totalShares = 0;
  float maxShares = 0;
  float minShares = 0;  // never above 100
  float one = 0;        // die values per share
  float die = 0;
};

// The sum, the largest and the smallest share (the smallest counted as at
// most 100). A sum beyond the singles' range is an overflow.
Totals TotalsOf(const std::vector<float>& shares);

// The smallest power of ten from 10 up that gives the smallest share at
// least one die value, with `one` for it; `tried` hears of each larger die
// as it is tried. Division by zero when the total is 0; error 201 before a
// die past kLargestDie. Pre: every share is above 0.
void ChooseDie(Totals& totals, const std::function<void(float)>& tried = {});

// One entry's range in a pass. `high` is the pass's own sum; `low` is the
// whole number after the previous range's integer high end wherever the sum
// of that high and 1 rounds up past it (15.999999 + 1 gives 17), and that
// sum otherwise, so that every die value belongs to a range.
struct PassRange {
  float low = 0;
  float high = 0;
};

struct PassOutcome {
  std::vector<PassRange> ranges;
  float top = 0;         // the last range's high
  bool settled = false;  // its integer part is the die
  float bias = 0;        // the bias of the next pass (as it was when settled)
};

// One pass: the ranges laid end to end from 1 with `bias` added to every
// range's end, the stop test, and the bias moved by `modify` towards the
// die. Pre: shares is not empty.
PassOutcome RangePass(const std::vector<float>& shares, const Totals& totals,
                      float bias, float modify);

// MODIFY after the key + or - (any other key leaves it).
float ModifyAfterKey(float modify, char key);
