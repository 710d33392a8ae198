/*
 * Decides what dice a table with its own ranges is rolled on, and checks that the ranges fit them.
 * KeepOwnRanges sends a sum of dice or digit dice straight to CheckCover with their values; any
 * other formula goes to OnOneDie, where the ranges set the die and the formula can only cause a
 * warning. Problems gather in one KeptRanges, so a single run can tell several. The ranges are
 * copied out, and `made` set, only when none of the problems is fatal.
 */
#include "table/kept_ranges.h"

#include <algorithm>
#include <climits>
#include <string>

#include "table/export_formats.h"
#include "table/range_text.h"
#include "toolkit/strings.h"

namespace {

// The values that the dice give, in order: 1 to the sides of one die, or
// the values of a sum of dice or of digit dice.
class DieValues {
 public:
  // With an empty `values_` the object stands for one die of `sides_`. A list must therefore hold
  // at least one value, and be in ascending order for the binary searches.
  explicit DieValues(int sides) : sides_(sides) {}
  explicit DieValues(std::vector<int> values) : values_(std::move(values)) {}

  // The lowest value from `low` on, or INT_MAX when there is none.
  int FirstFrom(long long low) const {
    // Anything below 1 gives 1, so a search from LLONG_MIN finds the die's lowest value.
    if (values_.empty())
      return low > sides_ ? INT_MAX : static_cast<int>(std::max(low, 1LL));
    const auto found = std::lower_bound(values_.begin(), values_.end(), low);
    return found == values_.end() ? INT_MAX : *found;
  }
  // The highest value up to `high`. Pre: some value is that low.
  int LastUpTo(int high) const {
    if (values_.empty()) return std::min(high, sides_);
    // upper_bound finds the first value past `high`, and the one before it is wanted: with 11, 12,
    // 16, 21 and a `high` of 20 it gives 16.
    return *(std::upper_bound(values_.begin(), values_.end(), high) - 1);
  }
  int Top() const { return values_.empty() ? sides_ : values_.back(); }

 private:
  int sides_ = 0;
  std::vector<int> values_;
};

TableProblem Fatal(int line, std::string message) {
  return {line, std::move(message), true};
}

// Every value held by exactly one result, and every result holding one.
void CheckCover(const SourceTable& table, const DieValues& values,
                const std::string& dice_name, KeptRanges& kept) {
  // One sweep over the entries, which must be in order of their low ends, each with a range, and
  // at least one of them. `next` divides what earlier ranges have reached from what is still open.
  const std::vector<SourceEntry>& entries = table.entries;
  const auto hole = [&](int first, int last, int line) {
    kept.problems.push_back(Fatal(
        line, "no result holds " +
                  RangeText({first, last}, RangeNumbers::kDigits) + " of the " +
                  dice_name + ", and a roll of " +
                  (first == last ? "it" : "them") +
                  " would find none; give each value a result, or lay the "
                  "results anew by their widths with --die or --dice"));
  };
  // Wider than int, so that one past a high end of INT_MAX still fits and the start lies below
  // every range.
  long long next = LLONG_MIN;  // the lowest value no range has reached yet
  std::size_t furthest = 0;    // the entry whose range reaches furthest
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const DieRange& range = *entries[i].range;
    const int number = static_cast<int>(i) + 1;
    // After 1-5, `next` is 6, so 4-8 shares 4-5 with it. The holder named is the entry that
    // reaches furthest, not the one just before: after 1-10 and 3-4, a range 8-12 clashes with the
    // first.
    if (i > 0 && range.low < next) {
      const int last =
          static_cast<int>(std::min<long long>(range.high, next - 1));
      kept.problems.push_back(Fatal(
          entries[i].line,
          EntryName(number, entries[i]) + " holds " +
              RangeText({range.low, last}, RangeNumbers::kDigits) + ", which " +
              EntryName(static_cast<int>(furthest) + 1, entries[furthest]) +
              " holds as well; a value of the dice belongs to one result"));
    }
    // On a d8 with 1-3 and then 6-8, the first open value is 4 and the last below 6 is 5, so 4-5
    // is told. LastUpTo's precondition holds, since `first_hole` itself is below the range.
    const int first_hole = values.FirstFrom(next);
    if (first_hole < range.low)
      hole(first_hole, values.LastUpTo(range.low - 1), entries[i].line);
    // Dice can skip values: where they give 16 and then 21, a range 17-20 finds 21 as its first
    // value and can never come up.
    if (values.FirstFrom(range.low) > range.high)
      kept.problems.push_back(Fatal(
          entries[i].line, EntryName(number, entries[i]) + " has the range " +
                               RangeText(range, RangeNumbers::kDigits) +
                               ", which the " + dice_name + " never rolls"));
    // A range inside an earlier one must not pull `next` back, or values already held would be
    // told as holes.
    if (range.high >= next) {
      next = static_cast<long long>(range.high) + 1;
      furthest = i;
    }
  }
  // Values above the last range. This concerns dice with a fixed list; on one die the top is the
  // highest range end, so nothing is left over.
  if (const int first_hole = values.FirstFrom(next); first_hole != INT_MAX)
    hole(first_hole, values.Top(), entries.back().line);
}

// Looks at every entry, because order by low ends does not put the highest end last: 1-10 comes
// before 3-4. With no entries it gives INT_MIN, which OnOneDie turns away as below 1.
int HighestOf(const std::vector<SourceEntry>& entries) {
  int top = INT_MIN;
  for (const SourceEntry& entry : entries)
    top = std::max(top, entry.range->high);
  return top;
}

// One die from 1 to the highest range; a formula that names another die,
// or no die the program rolls, is said.
void OnOneDie(const SourceTable& table, const std::string& formula,
              KeptRanges& kept) {
  const int top = HighestOf(table.entries);
  const int line = table.formula_line;
  if (top > static_cast<int>(kLargestDie)) {
    kept.problems.push_back(
        Fatal(0, "the ranges reach " + std::to_string(top) + ", past d" +
                     std::to_string(static_cast<int>(kLargestDie)) +
                     ", the largest die that the program rolls"));
    return;
  }
  if (top < 1) {
    kept.problems.push_back(
        Fatal(0, "every range lies below 1, a die's lowest value"));
    return;
  }
  const std::string die = "d" + std::to_string(top);
  // With ranges up to 95, "1d100" gives a warning and a d95, "1d20" a warning and the same d95,
  // and "1d95" or an empty formula no warning.
  const std::optional<int> named = OneDieSides(formula);
  if (!formula.empty() && !named)
    kept.problems.push_back(
        {line, "the file rolls " + formula +
                   ", which is no die or dice that the program rolls; the "
                   "table is rolled on its ranges, on a " +
                   die});
  else if (named && *named > top)
    kept.problems.push_back(
        {line, "the file rolls " + formula +
                   ", which reaches past its "
                   "ranges (1 to " +
                   std::to_string(top) +
                   "); the table is rolled on the ranges it has, on a " + die});
  else if (named && *named < top)
    kept.problems.push_back(
        {line, "the ranges reach " + std::to_string(top) + ", past the " +
                   formula +
                   " that the file rolls; the table is rolled on "
                   "its ranges, on a " +
                   die});
  for (std::size_t i = 0; i < table.entries.size(); ++i)
    if (table.entries[i].range->low < 1)
      kept.problems.push_back(
          Fatal(table.entries[i].line,
                EntryName(static_cast<int>(i) + 1, table.entries[i]) +
                    " has the range " +
                    RangeText(*table.entries[i].range, RangeNumbers::kDigits) +
                    ", which reaches below 1, a die's lowest value"));
  // The loop above adds only fatal problems and runs last, so the last problem tells whether it
  // found one. The sweep is then skipped, as it would mostly repeat the same entries.
  if (!kept.problems.empty() && kept.problems.back().fatal) return;
  CheckCover(table, DieValues(top), die, kept);
  kept.die = top;
}

}  // namespace

// One range is enough for true, whereas KeepOwnRanges reads the range of every entry; a caller
// must make sure that none is missing.
bool HasOwnRanges(const SourceTable& table) {
  return std::any_of(
      table.entries.begin(), table.entries.end(),
      [](const SourceEntry& entry) { return entry.range.has_value(); });
}

std::optional<int> OneDieSides(std::string_view formula) {
  const std::string text = LowerCase(Trim(formula));
  if (text == "d%" || text == "1d%") return 100;
  std::string error;
  // Tried first, so that a formula it knows as several dice or digit dice gives nothing here and
  // never reaches the plain digits below.
  const std::optional<CurveDice> dice = ParseCurveDice(text, error);
  if (dice)
    return dice->kind == CurveDice::Kind::kSum && dice->dice == 1
               ? std::optional<int>(dice->sides)
               : std::nullopt;
  // A die beyond the sums' hundred sides: "1d101", "d1000".
  const std::size_t d = text.find('d');
  if (d == std::string::npos || !(d == 0 || text.substr(0, d) == "1"))
    return std::nullopt;
  const std::string sides = text.substr(d + 1);
  // Eight digits at most keep std::stoi within an int. A leading zero is refused, which rules out
  // "d0" as well as "d020".
  if (sides.empty() || sides.size() > 8 ||
      sides.find_first_not_of("0123456789") != std::string::npos ||
      sides[0] == '0')
    return std::nullopt;
  return std::stoi(sides);
}

KeptRanges KeepOwnRanges(const SourceTable& table) {
  KeptRanges kept;
  const std::string formula = Trim(table.formula);
  std::string error;
  // One die is left to OnOneDie even when its formula can be read, because there the ranges decide
  // the size. The parser's own error text is dropped; OnOneDie words the warning for a formula
  // that names no dice.
  std::optional<CurveDice> dice =
      OneDieSides(formula) ? std::nullopt : ParseCurveDice(formula, error);
  if (dice) {
    std::vector<int> values = CurveValues(*dice);
    // Read before `values` is moved away on the next line; likewise `dice` is moved only after
    // CheckCover has used its formula.
    kept.die = values.back();
    CheckCover(table, DieValues(std::move(values)), dice->formula, kept);
    kept.dice = std::move(dice);
  } else {
    OnOneDie(table, formula, kept);
  }
  // Warnings pass; one fatal problem leaves `made` false and `ranges` empty. `die` and `dice` may
  // be set by then, so `made` is what a caller must test.
  if (std::any_of(kept.problems.begin(), kept.problems.end(),
                  [](const TableProblem& problem) { return problem.fatal; }))
    return kept;
  kept.ranges.reserve(table.entries.size());
  for (const SourceEntry& entry : table.entries)
    kept.ranges.push_back(*entry.range);
  kept.made = true;
  return kept;
}
