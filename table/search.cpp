/*
 * Runs passes over the ranges until one settles or the keys give up. SearchRanges hands each
 * pass's bias and MODIFY on to the next; after an unsettled pass SearchKeys::After picks a key,
 * which ModifyAfterKey turns into the next MODIFY. SearchKeys tells a repeat by the exact bits of
 * the bias.
 */
#include "table/search.h"

#include <bit>
#include <utility>

SearchKeys::SearchKeys(const SearchBounds& bounds)
    : bounds_(bounds), seen_{std::bit_cast<std::uint32_t>(kStartBias)} {}

char SearchKeys::After(float next_bias) {
  const auto bias = std::bit_cast<std::uint32_t>(next_bias);
  if (++passes_ >= bounds_.passes) return 'S';
  // On the way down past the start: one key a pass.
  if (returning_ > 0) {
    --returning_;
    return Press('-', bias);
  }
  if (seen_.insert(bias).second) return 0;
  if (ups_ < bounds_.modify_steps) {
    ++ups_;
    return Press('+', bias);
  }
  if (downs_ < bounds_.modify_steps) {
    // Five + keys before the first - set this to 5, so six passes in a row press - and MODIFY ends
    // one step below its start.
    if (downs_ == 0) returning_ = ups_;
    ++downs_;
    return Press('-', bias);
  }
  return 'S';
}

// A new MODIFY makes every state new again.
char SearchKeys::Press(char key, std::uint32_t bias) {
  seen_.clear();
  seen_.insert(bias);
  return key;
}

SearchResult SearchRanges(const std::vector<float>& shares,
                          const Totals& totals, const ModifyReport& report,
                          const SearchBounds& bounds, const StepWatch& watch) {
  SearchKeys keys(bounds);
  SearchResult result;
  result.modify = kStartModify;
  float bias = kStartBias;
  for (;;) {
    PassOutcome pass = RangePass(shares, totals, bias, result.modify);
    ++result.passes;
    bias = pass.bias;
    const char key = pass.settled ? 0 : keys.After(bias);
    const float before = result.modify;
    result.modify = ModifyAfterKey(result.modify, key);
    // The watch must run before the move below takes the ranges out of the pass.
    if (watch) watch({result.passes, &pass, key, result.modify});
    if (pass.settled || key == 'S') {
      result.settled = pass.settled;
      result.bias = bias;
      result.ranges = std::move(pass.ranges);
      return result;
    }
    if (result.modify != before)
      report({result.passes, pass.top, bias, key, result.modify});
  }
}
