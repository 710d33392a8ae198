/*
 * Gives each result of a table its range of values, then joins those ranges to the results as rows
 * for the export formats. MakeRanges picks one of four ways by the options and the table; the ways
 * written out here end either with `made` set or with a problem that tells why not. TableToExport
 * must get the same table as MakeRanges did, since ranges and entries are matched by index alone.
 * When the Ranges carry dice, it also works out each row's chance, from the same CurveValues the
 * ranges were cut from.
 */
#include "app/cli_ranges.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "table/kept_ranges.h"
#include "table/passes.h"
#include "table/search.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/values.h"

namespace cli {

namespace {

std::string Number(float value) { return TrimLeft(NumberText(value)); }

// Keeps the order of the entries, so the widths and ranges made from the shares can be matched to
// the results by index.
std::vector<float> SharesOf(const SourceTable& table) {
  std::vector<float> shares;
  for (const SourceEntry& entry : table.entries) shares.push_back(entry.shares);
  return shares;
}

// Names the first entry with the smallest share, as min_element keeps the earliest of equals:
// shares of 5, 1 and 1 name entry 2. The table must have at least one entry, as the iterator is
// read unchecked.
TableProblem TooRare(const SourceTable& table, float total_shares) {
  const auto rarest =
      std::min_element(table.entries.begin(), table.entries.end(),
                       [](const SourceEntry& a, const SourceEntry& b) {
                         return a.shares < b.shares;
                       });
  const int number = static_cast<int>(rarest - table.entries.begin()) + 1;
  return {rarest->line,
          EntryName(number, *rarest) + " is too rare: " +
              ShareText(rarest->shares) + " of " + ShareText(total_shares) +
              " shares needs a die above d" + std::to_string(kLargestDieSides) +
              ", the largest on which every range is exact",
          true};
}

// The search of the interactive generation. A search that swings is told on
// `err` in one line once it settles, or with `verbose` by each change of
// MODIFY as it is made.
Ranges SearchForRanges(const SourceTable& table, const std::string& table_path,
                       bool verbose, ByteSink& err) {
  const std::string path = VisibleText(table_path);
  Ranges ranges;
  int changes = 0;
  // Both start at the first MODIFY, so the span told for a search that gives up includes the value
  // it began with.
  float lowest = kStartModify;
  float highest = kStartModify;
  const auto report = [&](const ModifyChange& change) {
    lowest = std::min(lowest, change.modify);
    highest = std::max(highest, change.modify);
    if (!verbose) {
      ++changes;
      return;
    }
    // Counting happens with and without --verbose, since the closing message depends on it; here
    // the old count of 0 also makes the introduction appear once, before the first change.
    if (changes++ == 0)
      err << "dicewright: " << path
          << ": the search for the ranges came back to a state it had been in; "
             "MODIFY is "
             "changed as the keys + and - change it\n";
    err << "dicewright: " << path << ": after pass " << change.pass << " (TOP "
        << Number(change.top) << ", BIAS " << Number(change.bias) << ") "
        << change.key << " makes MODIFY " << Number(change.modify) << "\n";
  };
  const std::vector<float> shares = SharesOf(table);
  // Declared outside the try so that the handler can still read totalShares when a later step
  // throws.
  Totals totals;
  try {
    totals = TotalsOf(shares);
    ChooseDie(totals);
    const SearchResult result = SearchRanges(shares, totals, report);
    // Giving up is a problem of the table, so the ranges go back without `made` and the
    // half-finished search result is dropped.
    if (!result.settled) {
      ranges.problems.push_back(
          {0,
           "the search for the ranges does not settle; it gave up after " +
               std::to_string(result.passes) + " passes with MODIFY from " +
               Number(lowest) + " to " + Number(highest) +
               ": change some share values",
           true});
      return ranges;
    }
    // A search that never changed MODIFY prints nothing in either mode.
    if (changes > 0 && verbose)
      err << "dicewright: " << path << ": the ranges settled after "
          << result.passes << " passes with MODIFY " << Number(result.modify)
          << "\n";
    else if (changes > 0)
      err << "dicewright: " << path
          << ": the search for the ranges swung; it settled after "
          << result.passes << " passes with MODIFY " << Number(result.modify)
          << ", changed " << changes << (changes == 1 ? " time" : " times")
          << " as the keys + and - change it (--verbose gives every step)\n";
    ranges.ranges = WholeRanges(result.ranges);
  } catch (const RunTimeError& error) {
    // Every share is above 0, so the one overflow left is the total's.
    ranges.problems.push_back(
        error.number() == kTooRareError ? TooRare(table, totals.totalShares)
        : error.number() == kOverflow
            ? TableProblem{0,
                           "the shares add up to more than the program's "
                           "numbers hold "
                           "(Overflow)",
                           true}
            : TableProblem{0, ErrorMessage(error.number()), true});
    return ranges;
  }
  ranges.die = WholeNumber(totals.die);
  ranges.made = true;
  return ranges;
}

// The ranges on the values of --dice: the best-fitting runs of sums, or
// the digit values by the largest remainder. The die is the highest value.
Ranges CurveRanges(const SourceTable& table, const CurveDice& dice) {
  // Each width is a count of neighbouring values, not a span of numbers, so the ranges are found
  // by index into `values`. With values 2 to 12 and widths 3, 5 and 3, the indexes 0-2, 3-7 and
  // 8-10 give the ranges 2-4, 5-9 and 10-12.
  Ranges ranges;
  const std::vector<int> values = CurveValues(dice);
  const std::size_t results = table.entries.size();
  if (values.size() < results) {
    ranges.problems.push_back(
        {0,
         "--dice " + dice.formula + " has " + std::to_string(values.size()) +
             " values, fewer than the " + std::to_string(results) +
             " results of the table; each result needs at least one",
         true});
    return ranges;
  }
  const std::vector<float> shares = SharesOf(table);
  // Sums are weighed by how many throws make them, hence the counts; for digit dice only the
  // number of values matters, each weighing the same.
  const std::vector<int> widths =
      dice.kind == CurveDice::Kind::kSum
          ? BestFitRuns(CurveCounts(dice), shares)
          : LargestRemainderWidths(shares, static_cast<int>(values.size()));
  std::size_t start = 0;
  for (const int width : widths) {
    // Needs a width of at least 1: with 0, `end - 1` would fall before `start`. The check above,
    // which asks for as many values as results, makes such widths possible.
    const std::size_t end = start + static_cast<std::size_t>(width);
    ranges.ranges.push_back({values[start], values[end - 1]});
    start = end;
  }
  ranges.die = values.back();
  // Kept so that MakeExportTable knows to add the chances; the other ways written here leave it
  // unset.
  ranges.dice = dice;
  ranges.made = true;
  return ranges;
}

// A virtual tabletop sums dice; digit dice are each die times its place.
std::string TabletopFormula(const CurveDice& dice) {
  // Digit dice are written from the highest place down, each times a power of ten: digits 6, 6 and
  // 6 become 1d6*100+1d6*10+1d6, the last die standing without a factor.
  if (dice.kind == CurveDice::Kind::kSum) return dice.formula;
  std::string formula;
  for (std::size_t i = 0; i < dice.digits.size(); ++i) {
    if (i > 0) formula += "+";
    formula += "1d" + std::to_string(dice.digits[i]);
    const std::size_t place = dice.digits.size() - 1 - i;
    if (place > 0) formula += "*1" + std::string(place, '0');
  }
  return formula;
}

}  // namespace

Ranges MakeRanges(const SourceTable& table, const Options& options,
                  const std::string& path, ByteSink& err) {
  // The order of these tests is the precedence: --dice wins over --die, and either wins over
  // ranges the table brought along. The search runs only when none of them applies.
  if (options.dice) return CurveRanges(table, *options.dice);
  if (!options.die && HasOwnRanges(table)) return KeepOwnRanges(table);
  if (!options.die) return SearchForRanges(table, path, options.verbose, err);
  Ranges ranges;
  const std::size_t results = table.entries.size();
  // A die with exactly as many sides as there are results passes, leaving one value for each.
  if (static_cast<std::size_t>(*options.die) < results) {
    ranges.problems.push_back(
        {0,
         "--die " + std::to_string(*options.die) + " is smaller than the " +
             std::to_string(results) +
             " results of the table; each result needs at least one value",
         true});
    return ranges;
  }
  ranges.ranges =
      LaidEndToEnd(LargestRemainderWidths(SharesOf(table), *options.die));
  ranges.die = *options.die;
  ranges.made = true;
  return ranges;
}

namespace {

// `text(i)` gives the text of the i-th result, copied or moved.
template <typename Text>
ExportTable MakeExportTable(const SourceTable& table, const Ranges& ranges,
                            Text&& text) {
  // Calls `text` once for each row, which matters because the moving version empties the entry it
  // reads. There must be no more ranges than entries, as the index is not checked.
  const std::optional<CurveDice>& dice = ranges.dice;
  ExportTable exported;
  exported.title = table.title;
  exported.encoding = table.encoding;
  exported.die = ranges.die;
  exported.rows.reserve(ranges.ranges.size());
  for (std::size_t i = 0; i < ranges.ranges.size(); ++i)
    exported.rows.push_back(
        {ranges.ranges[i], text(i), table.entries[i].shares, {}, 0});
  if (!dice) return exported;
  exported.dice_name = dice->formula;
  exported.dice_formula = TabletopFormula(*dice);
  const std::vector<int> values = CurveValues(*dice);
  const std::vector<Count> counts = CurveCounts(*dice);
  const Count throws = CurveThrows(*dice);
  // Shared by all rows, so the values are walked once; this needs both rows and values in
  // ascending order. Only the high end is tested, as the earlier rows have used up what lies
  // below. On two six-sided dice a row 2-4 takes the counts 1, 2 and 3: a chance of 6 in 36 and a
  // weight of 3. The next row goes on from 5.
  std::size_t position = 0;
  for (ExportRow& row : exported.rows) {
    Count chance = 0;
    for (; position < values.size() && values[position] <= row.range.high;
         ++position) {
      chance += counts[position];
      ++row.weight;
    }
    row.chance = ExactChanceText(chance, throws);
  }
  return exported;
}

}  // namespace

ExportTable TableToExport(const SourceTable& table, const Ranges& ranges) {
  return MakeExportTable(table, ranges, [&table](std::size_t i) {
    return table.entries[i].result;
  });
}

// MakeExportTable sees the table as const, but the lambda holds the caller's own, so the texts are
// really moved. The title is still copied.
ExportTable TableToExport(SourceTable&& table, const Ranges& ranges) {
  return MakeExportTable(table, ranges, [&table](std::size_t i) {
    return std::move(table.entries[i].result);
  });
}

}  // namespace cli
