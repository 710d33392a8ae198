#include "table/passes.h"

#include <cfloat>
#include <cmath>

#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/values.h"

namespace {

using Extended = long double;

// Formulas run in extended precision and are rounded to a single where they
// are stored; a result beyond the singles' range is an overflow.
float Store(Extended value) {
  if (std::fabs(value) > static_cast<Extended>(FLT_MAX))
    RaiseError(kOverflow, kGenerationModule);
  return static_cast<float>(value);
}

Extended X(float value) { return static_cast<Extended>(value); }

}  // namespace

std::string BadShareText(float shares) {
  return "has " + TrimLeft(NumberText(shares)) +
         " shares; every result needs more than 0";
}

int FirstBadShare(const std::vector<float>& shares) noexcept {
  for (std::size_t i = 0; i < shares.size(); ++i)
    if (IsBadShare(shares[i])) return static_cast<int>(i);
  return -1;
}

Totals TotalsOf(const std::vector<float>& shares) {
  Totals totals;
  totals.minShares = 100;
  for (const float shares_of_entry : shares) {
    if (shares_of_entry > totals.maxShares) totals.maxShares = shares_of_entry;
    if (shares_of_entry < totals.minShares) totals.minShares = shares_of_entry;
    totals.totalShares = Store(X(shares_of_entry) + X(totals.totalShares));
  }
  return totals;
}

void ChooseDie(Totals& totals, const std::function<void(float)>& tried) {
  totals.die = 10;
  for (;;) {
    if (totals.totalShares == 0) RaiseError(kDivisionByZero, kGenerationModule);
    totals.one = Store(X(totals.die) / X(totals.totalShares));
    // The unrounded product decides, not its single.
    if (X(totals.one) * X(totals.minShares) >= 1) return;
    totals.die = Store(X(totals.die) * 10);
    if (totals.die > kLargestDie) RaiseError(kTooRareError, kGenerationModule);
    if (tried) tried(totals.die);
  }
}

PassOutcome RangePass(const std::vector<float>& shares, const Totals& totals,
                      float bias, float modify) {
  PassOutcome pass;
  pass.ranges.resize(shares.size());
  float previous_high = 0;
  for (std::size_t i = 0; i < shares.size(); ++i) {
    const float low = Store(X(previous_high) + 1);
    const float high = Store((X(low) + X(shares[i]) * X(totals.one)) + X(bias));
    // The sum goes on from the rounded low, as the search has always run;
    // only the range that is shown starts at the next whole number.
    const float next_whole = Store(X(Floor(previous_high)) + 1);
    pass.ranges[i] = {Floor(low) > next_whole ? next_whole : low, high};
    previous_high = high;
  }
  pass.top = previous_high;
  const float d = Store(X(Floor(pass.top)) - X(totals.die));
  pass.settled = d == 0;
  pass.bias = pass.settled ? bias
              : d > 0      ? Store(X(bias) - X(modify))
                           : Store(X(modify) + X(bias));
  return pass;
}

float ModifyAfterKey(float modify, char key) {
  if (key == '+') return Store(X(modify) + X(kModifyStep));
  if (key == '-') return Store(X(modify) - X(kModifyStep));
  return modify;
}
