/*
 * Reads one table and writes to run.out what is wrong with it and how it lies on its die. Check
 * reads the source, tells its problems, makes the ranges, then adds the table to a set, which
 * brings up the problems of its dice and nested tables. The encoding, title and number of results
 * follow, and the chances come last. Exit status 0 needs three things: ranges that were made, a
 * table that the set took, and output that was flushed.
 */
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/cli_output.h"
#include "app/cli_ranges.h"
#include "app/cli_subcommands.h"
#include "app/cli_tables.h"
#include "table/dice_curves.h"
#include "table/range_text.h"
#include "toolkit/text.h"

namespace cli {

namespace {

// The ascii flag is asked first, so a table that carries it is named ASCII whatever its encoding
// field holds.
std::string EncodingName(const SourceTable& table) {
  std::string name = table.ascii                         ? "ASCII"
                     : table.encoding == Encoding::kUtf8 ? "UTF-8"
                                                         : "code page 437";
  if (table.byte_order_mark) name += ", byte-order mark dropped";
  return name;
}

// Every problem on its line. The results wider than their columns are
// noted each on its line with --verbose, else in one line where the
// first of them is: a table from elsewhere may have dozens.
void WriteProblems(const Invocation& run, const std::string& path,
                   const SourceTable& table) {
  // Lines are gathered, not entries, because a problem knows its line and not its entry;
  // is_wide_note joins the two by that number.
  std::set<int> wide_lines;
  for (const SourceEntry& entry : table.entries)
    if (TextWidth(entry.result) > kResultWidth) wide_lines.insert(entry.line);
  // A single wide line keeps its own note; the summary starts at two.
  const bool summed = !run.options.verbose && wide_lines.size() > 1;
  const auto is_wide_note = [&](const TableProblem& problem) {
    // Both tests are needed: another kind of problem on a wide result's line has no cut flag and
    // must still be printed by itself.
    return problem.cut && wide_lines.count(problem.line) > 0;
  };
  bool summary_written = false;
  for (const TableProblem& problem : table.problems) {
    if (!summed || !is_wide_note(problem)) {
      run.out << Located(path, problem) << "\n";
      continue;
    }
    if (summary_written) continue;
    summary_written = true;
    const std::string width = std::to_string(kResultWidth);
    run.out << Located(path,
                       {problem.line,
                        std::to_string(wide_lines.size()) + " of " +
                            std::to_string(table.entries.size()) +
                            " results are wider than " + width +
                            " columns, the first on this line; the screen, "
                            "txt and htm show their first " +
                            width +
                            ", the other formats all of them (--verbose "
                            "lists each)",
                        false})
            << "\n";
  }
}

void WriteChances(const Invocation& run, const ExportTable& table) {
  if (table.dice_name.empty())
    run.out << "die: d" << table.die << "\n";
  else
    run.out << "dice: " << table.dice_name << "\n";
  // A chance that the row already carries wins; otherwise it is worked out from the range's width
  // on the die.
  const auto chance = [&](const ExportRow& row) {
    return (row.chance.empty() ? ChanceText(row.range.Width(), table.die)
                               : row.chance) +
           "%";
  };
  // The widths are measured in full before a row is written, so that both columns align on the
  // right: with a widest range of 7 characters, one of 4 gets 3 blanks before it.
  std::size_t range_width = 0;
  std::size_t chance_width = 0;
  for (const ExportRow& row : table.rows) {
    range_width = std::max(range_width,
                           RangeText(row.range, RangeNumbers::kDigits).size());
    chance_width = std::max(chance_width, chance(row).size());
  }
  for (const ExportRow& row : table.rows) {
    const std::string range = RangeText(row.range, RangeNumbers::kDigits);
    const std::string text = chance(row);
    run.out << std::string(range_width - range.size(), ' ') << range << "  "
            << std::string(chance_width - text.size(), ' ') << text << "  "
            << VisibleText(row.text) << "\n";
  }
}

}  // namespace

int Check(const Invocation& run) {
  const std::string& path = run.options.tables.front();
  const std::optional<SourceTable> read = ReadTable(run, path);
  if (!read) return kExitTableFailed;
  Prepared prepared = NamedTable(path);
  prepared.source = *read;
  const SourceTable& table = prepared.source;
  WriteProblems(run, prepared.path, table);
  Ranges ranges;
  if (table.Loads()) {
    ranges = MakeRanges(table, run.options, prepared.path, run.err);
    for (const TableProblem& problem : ranges.problems)
      run.out << Located(prepared.path, problem) << "\n";
  }
  // A table can have ranges and still not roll, when AddToSet refuses it; its chances are printed
  // all the same, and the status tells the failure.
  bool rolls = ranges.made;
  if (ranges.made) {
    prepared.table = TableToExport(table, ranges);
    prepared.dice = ranges.dice;
    TableSet set = Nesting(run);
    std::vector<std::string> problems;
    rolls = AddToSet(set, prepared, problems).has_value();
    for (const std::string& problem : problems)
      run.out << VisibleText(problem) << "\n";
  }
  run.out << "encoding: " << EncodingName(table) << "\n"
          << "title: " << VisibleText(table.title) << "\n"
          << "results: " << table.entries.size() << "\n";
  if (!ranges.made) {
    run.out << "die: none, the table does not generate\n";
    Flushed(run);
    return kExitTableFailed;
  }
  WriteChances(run, prepared.table);
  // Flushed stands first because && stops at a false left side: the output must be flushed for a
  // table that does not roll too.
  return Flushed(run) && rolls ? kExitSuccess : kExitTableFailed;
}

}  // namespace cli
