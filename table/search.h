// The bias search without a screen: the passes of the interactive
// generation, with the keys that its help text tells a user to press. When
// the search comes back to a state it has been in, + changes MODIFY up to a
// number of times, then - until MODIFY is as many steps below its start.
// After that, or after a number of passes, it gives up as S would.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

#include "table/passes.h"

struct SearchBounds {
  int modify_steps = 5;  // each way
  int passes = 100000;
};

// A key taken at the end of a pass, and MODIFY after it.
struct ModifyChange {
  int pass = 0;
  float top = 0;   // the last entry's high in that pass
  float bias = 0;  // the bias the next pass uses
  char key = '+';
  float modify = 0;
};

// What one pass left: its outcome, the key taken after it (0 for none, 'S'
// for giving up) and MODIFY for the next pass.
struct SearchStep {
  int pass = 0;
  const PassOutcome* outcome = nullptr;
  char key = 0;
  float modify = 0;
};

struct SearchResult {
  bool settled = false;
  int passes = 0;
  float modify = 0;               // at the end
  float bias = 0;                 // as the last pass left it
  std::vector<PassRange> ranges;  // of the last pass
};

using ModifyReport = std::function<void(const ModifyChange&)>;
using StepWatch = std::function<void(const SearchStep&)>;

// The user at the keyboard: it watches the bias that each pass leaves for
// the next one, and presses a key only when that bias came up before with
// the same MODIFY, for then the passes would repeat for ever.
class SearchKeys {
 public:
  explicit SearchKeys(const SearchBounds& bounds = {});
  // The key after a pass that leaves `next_bias`: 0, '+', '-' or 'S'.
  char After(float next_bias);

 private:
  char Press(char key, std::uint32_t bias);

  SearchBounds bounds_;
  std::unordered_set<std::uint32_t> seen_;
  int passes_ = 0;
  int ups_ = 0;
  int downs_ = 0;
  int returning_ = 0;
};

// The search from the start bias and MODIFY over the totals that ChooseDie
// filled. Every change of MODIFY is reported; `watch` sees every pass.
// Pre: shares is not empty, every share above 0. The arithmetic's overflow
// passes through as its run-time error.
SearchResult SearchRanges(const std::vector<float>& shares,
                          const Totals& totals, const ModifyReport& report,
                          const SearchBounds& bounds = {},
                          const StepWatch& watch = {});
