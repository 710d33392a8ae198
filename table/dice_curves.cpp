#include "table/dice_curves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kMostCurveDice = 10;
constexpr int kMostCurveSides = 100;

using Real = long double;

// The runs as boundaries into the prefix sums of the counts: run i holds
// the values from position bounds[i] up to bounds[i+1] (excluded).
class Fit {
 public:
  Fit(const std::vector<Count>& counts, const std::vector<float>& shares)
      : values_(counts.size()), results_(shares.size()) {
    prefix_.push_back(0);
    for (const Count count : counts) prefix_.push_back(prefix_.back() + count);
    Real total = 0;
    for (const float share : shares) total += share;
    for (const float share : shares) targets_.push_back(share / total);
  }

  // The run's chance minus its target, the same bits wherever it is asked.
  Real Difference(std::size_t result, std::size_t from, std::size_t to) const {
    return static_cast<Real>(prefix_[to] - prefix_[from]) /
               static_cast<Real>(prefix_.back()) -
           targets_[result];
  }

  // For each start, the ends [first, second) of the runs of the result
  // whose difference lies within the limit. Both ends only move on as the
  // start does.
  using Window = std::pair<std::size_t, std::size_t>;
  std::vector<Window> Windows(std::size_t result, Real limit) const {
    std::vector<Window> windows(values_);
    std::size_t low = 1, high = 1;
    for (std::size_t from = 0; from < values_; ++from) {
      low = std::max(low, from + 1);
      while (low <= values_ && Difference(result, from, low) < -limit) ++low;
      high = std::max(high, low);
      while (high <= values_ && Difference(result, from, high) <= limit) ++high;
      windows[from] = {low, high};
    }
    return windows;
  }

  // True when runs whose differences all lie within `limit` cover the
  // values: the positions reachable after each run.
  bool Feasible(Real limit) const {
    std::vector<char> reachable(values_ + 1, 0);
    reachable[0] = 1;
    std::vector<int> marks(values_ + 2);
    for (std::size_t result = 0; result < results_; ++result) {
      std::fill(marks.begin(), marks.end(), 0);
      const std::vector<Window> windows = Windows(result, limit);
      bool any = false;
      for (std::size_t from = 0; from < values_; ++from) {
        const auto [low, high] = windows[from];
        if (!reachable[from] || low >= high) continue;
        ++marks[low];
        --marks[high];
        any = true;
      }
      if (!any) return false;
      int open = 0;
      for (std::size_t to = 0; to <= values_; ++to) {
        open += marks[to];
        reachable[to] = open > 0;
      }
    }
    return reachable[values_] != 0;
  }

  // The least largest difference: a search between an infeasible and a
  // feasible limit until no number lies between them.
  Real LeastLimit() const {
    if (Feasible(0)) return 0;
    Real infeasible = 0, feasible = 1;
    for (;;) {
      const Real middle = infeasible + (feasible - infeasible) / 2;
      if (middle <= infeasible || middle >= feasible) return feasible;
      (Feasible(middle) ? feasible : infeasible) = middle;
    }
  }

  // Under the limit, the runs of the least sum of squared differences: the
  // cheapest way to finish from each position, worked out from the last run
  // back, then walked from the front taking the earliest end that is as
  // cheap.
  std::vector<int> Runs(Real limit) const {
    constexpr Real kNone = std::numeric_limits<Real>::infinity();
    std::vector<std::vector<Real>> rest(results_ + 1,
                                        std::vector<Real>(values_ + 1, kNone));
    rest[results_][values_] = 0;
    std::vector<std::vector<Window>> windows(results_);
    for (std::size_t result = 0; result < results_; ++result)
      windows[result] = Windows(result, limit);
    for (std::size_t result = results_; result-- > 0;) {
      for (std::size_t from = result; from < values_; ++from) {
        const auto [low, high] = windows[result][from];
        Real best = kNone;
        for (std::size_t to = low; to < high; ++to) {
          if (rest[result + 1][to] == kNone) continue;
          const Real d = Difference(result, from, to);
          best = std::min(best, d * d + rest[result + 1][to]);
        }
        rest[result][from] = best;
      }
    }
    std::vector<int> runs;
    std::size_t from = 0;
    for (std::size_t result = 0; result < results_; ++result) {
      const auto [low, high] = windows[result][from];
      std::size_t chosen = high;
      for (std::size_t to = low; to < high && chosen == high; ++to) {
        if (rest[result + 1][to] == kNone) continue;
        const Real d = Difference(result, from, to);
        if (SameCost(d * d + rest[result + 1][to], rest[result][from]))
          chosen = to;
      }
      runs.push_back(static_cast<int>(chosen - from));
      from = chosen;
    }
    return runs;
  }

 private:
  // Two splits that mirror each other add the same squares in another order;
  // a difference in the last bits is no difference.
  static bool SameCost(Real a, Real b) {
    return std::fabs(a - b) <= 1e-15L * std::max<Real>(1e-30L, std::fabs(b));
  }

  std::size_t values_;
  std::size_t results_;
  std::vector<Count> prefix_;
  std::vector<Real> targets_;
};

std::string CountText(Count count) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + count % 10));
    count /= 10;
  } while (count > 0);
  return text;
}

}  // namespace

std::optional<CurveDice> ParseCurveDice(std::string_view text,
                                        std::string& error) {
  const std::string quoted = "\"" + std::string(text) + "\"";
  const std::size_t d = text.find_first_of("dD");
  const auto whole = [](std::string_view digits) -> std::optional<int> {
    if (digits.empty() || digits.size() > 4 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    int number = 0;
    for (const char c : digits) number = number * 10 + (c - '0');
    return number;
  };
  if (d == std::string_view::npos) {
    error = "--dice needs NdM (2d6, 3d6) or digit dice (d66), not " + quoted;
    return std::nullopt;
  }
  const std::string_view before = text.substr(0, d);
  const std::string_view after = text.substr(d + 1);
  CurveDice dice;
  if (before.empty() && after.size() >= 2 && after.size() <= 4 &&
      after.find_first_not_of("23456789") == std::string_view::npos) {
    dice.kind = CurveDice::Kind::kDigits;
    for (const char c : after) dice.digits.push_back(c - '0');
    dice.formula = "d" + std::string(after);
    return dice;
  }
  const std::optional<int> count = before.empty() ? 1 : whole(before);
  const std::optional<int> sides = whole(after);
  if (!count || !sides) {
    error = "--dice needs NdM (2d6, 3d6) or digit dice (d66), not " + quoted;
    return std::nullopt;
  }
  if (*count < 1 || *count > kMostCurveDice || *sides < 2 ||
      *sides > kMostCurveSides) {
    error = "--dice sums 1 to 10 dice of 2 to 100 sides, not " + quoted;
    return std::nullopt;
  }
  dice.dice = *count;
  dice.sides = *sides;
  dice.formula = std::to_string(*count) + "d" + std::to_string(*sides);
  return dice;
}

std::vector<Count> SumCounts(int dice, int sides) {
  // counts[s]: the ways to throw s with the dice so far, from 0 up.
  std::vector<Count> counts{1};
  for (int die = 0; die < dice; ++die) {
    std::vector<Count> next(counts.size() + static_cast<std::size_t>(sides));
    for (std::size_t sum = 0; sum < counts.size(); ++sum)
      for (int face = 1; face <= sides; ++face)
        next[sum + static_cast<std::size_t>(face)] += counts[sum];
    counts = std::move(next);
  }
  counts.erase(counts.begin(), counts.begin() + dice);
  return counts;
}

std::vector<int> CurveValues(const CurveDice& dice) {
  std::vector<int> values;
  if (dice.kind == CurveDice::Kind::kSum) {
    for (int sum = dice.dice; sum <= dice.dice * dice.sides; ++sum)
      values.push_back(sum);
    return values;
  }
  values.push_back(0);
  for (const int sides : dice.digits) {
    std::vector<int> longer;
    for (const int value : values)
      for (int face = 1; face <= sides; ++face)
        longer.push_back(value * 10 + face);
    values = std::move(longer);
  }
  return values;
}

std::vector<Count> CurveCounts(const CurveDice& dice) {
  if (dice.kind == CurveDice::Kind::kSum)
    return SumCounts(dice.dice, dice.sides);
  return std::vector<Count>(CurveValues(dice).size(), 1);
}

Count CurveThrows(const CurveDice& dice) {
  Count throws = 1;
  if (dice.kind == CurveDice::Kind::kSum) {
    for (int i = 0; i < dice.dice; ++i)
      throws *= static_cast<Count>(dice.sides);
  } else {
    for (const int sides : dice.digits) throws *= static_cast<Count>(sides);
  }
  return throws;
}

std::vector<int> BestFitRuns(const std::vector<Count>& counts,
                             const std::vector<float>& shares) {
  const Fit fit(counts, shares);
  return fit.Runs(fit.LeastLimit());
}

std::string ExactChanceText(Count count, Count throws) {
  // Millionths of a percent, rounded half up; 100 * 10^6 * 2 * 100^10 is
  // far within 128 bits.
  constexpr Count kMillionths = 1000000;
  const Count scaled = (count * 100 * kMillionths * 2 + throws) / (2 * throws);
  std::string text = CountText(scaled / kMillionths);
  std::string fraction = CountText(scaled % kMillionths);
  fraction.insert(0, 6 - fraction.size(), '0');
  fraction.erase(fraction.find_last_not_of('0') + 1);
  if (!fraction.empty()) text += "." + fraction;
  return text;
}
