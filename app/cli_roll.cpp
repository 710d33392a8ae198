/*
 * Rolls on the named tables and writes one line for each draw. All tables are prepared, and later
 * added to the set, before the first roll, so a table that fails leaves no partial output. A
 * single table that needs no dice, --unique or nested rolls takes a short way without a TableSet;
 * another single table goes through WriteRolls unless --raw is given, and the rest through the
 * loop at the end. One DieRoller serves the whole run, so the order of draws decides what a given
 * seed yields.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/cli.h"
#include "app/cli_output.h"
#include "app/cli_subcommands.h"
#include "app/cli_tables.h"
#include "table/die_roller.h"
#include "table/result_draws.h"
#include "table/roll_text.h"
#include "table/row_lookup.h"
#include "table/table_web.h"

namespace cli {

namespace {

// Looks for the opening brackets alone; a text that has them without being a nested roll merely
// takes the longer way.
bool HasBrackets(const SourceTable& table) {
  return std::any_of(table.entries.begin(), table.entries.end(),
                     [](const SourceEntry& entry) {
                       return entry.result.find("[[") != std::string::npos;
                     });
}

}  // namespace

int Roll(const Invocation& run) {
  std::vector<Prepared> prepared;
  for (const std::string& path : run.options.tables) {
    std::optional<Prepared> table = Prepare(run, path);
    if (!table) return kExitTableFailed;
    prepared.push_back(std::move(*table));
  }
  DieRoller roller(run.options.seed ? *run.options.seed : RandomSeed());
  // Returns false once the output has failed, which tells the code that makes the rolls that going
  // on is pointless.
  const RollsOut write = [&run](std::string_view lines) {
    run.out.Write(lines);
    return !run.out.failed();
  };
  if (prepared.size() == 1 && !prepared.front().dice && !run.options.unique &&
      (run.options.raw || !HasBrackets(prepared.front().source))) {
    // A copy, so the texts can be made visible once for each row instead of at each roll.
    ExportTable table = prepared.front().table;
    for (ExportRow& row : table.rows) row.text = VisibleText(row.text);
    WritePlainRolls(roller, table, run.options.count, write);
    return Flushed(run) ? kExitSuccess : kExitTableFailed;
  }
  TableSet set = Nesting(run);
  std::vector<std::size_t> numbers;
  std::vector<std::string> problems;
  for (const Prepared& table : prepared) {
    // Checked before any draw: a table of 6 results accepts a count of 6 and refuses 7.
    if (run.options.unique && run.options.count > table.table.rows.size()) {
      run.err << "dicewright: " << VisibleText(table.path)
              << ": --unique draws each of its " << table.table.rows.size()
              << " results at most once, not " << run.options.count
              << " times\n";
      return kExitTableFailed;
    }
    std::optional<std::size_t> number = AddToSet(set, table, problems);
    // Printed even when the table was added, so a problem need not end the run; only a missing
    // number does.
    for (const std::string& problem : problems)
      run.err << "dicewright: " << VisibleText(problem) << "\n";
    problems.clear();
    if (!number) return kExitTableFailed;
    numbers.push_back(*number);
  }
  // One for each named table, kept through all the rolls and indexed by position on the command
  // line, not by number in the set.
  std::vector<ResultDraws> draws;
  for (const std::size_t number : numbers)
    draws.emplace_back(set[number], run.options.unique);
  if (numbers.size() == 1 && !run.options.raw) {
    set.WriteRolls(numbers.front(), draws.front(), roller, run.options.count,
                   write);
    return Flushed(run) ? kExitSuccess : kExitTableFailed;
  }
  // One table with --raw also comes this way, and its lines get no title.
  const bool titled = numbers.size() > 1;
  std::vector<std::string> titles;
  for (const std::size_t number : numbers)
    titles.push_back(VisibleText(set[number].table.title) + ": ");
  // With --raw, each result's text as it is shown, made once.
  std::vector<std::vector<std::string>> raw_texts(numbers.size());
  if (run.options.raw)
    for (std::size_t i = 0; i < numbers.size(); ++i)
      for (const ExportRow& row : set[numbers[i]].table.rows)
        raw_texts[i].push_back(VisibleText(row.text));
  RollText lines;
  for (std::uint64_t roll = 0; roll < run.options.count; ++roll) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      // Within a roll the tables draw in the order they were named, all from the same roller;
      // changing that order changes the output for a given seed.
      const ResultDraws::Draw draw = draws[i].Next(roller);
      const std::string_view title =
          titled ? std::string_view(titles[i]) : std::string_view();
      if (!run.options.raw) {
        set.RollLine(title, draw.value, numbers[i], draw.row, roller, lines);
        continue;
      }
      RollText::Cursor line(lines);
      line.Append(title);
      // Makes room for the digits and the two blanks that follow.
      line.Reserve(RollText::kMostDigits + 2);
      line.Number(draw.value);
      line.Push(' ');
      line.Push(' ');
      line.Append(raw_texts[i][draw.row]);
      line.Append("\n");
    }
    // Tested after a full round of tables, so the buffer may pass the limit by one round's lines.
    // After a failure it is already cleared, so the last write below sends nothing and Flushed
    // reports the failure.
    if (lines.size() >= kReadChunk) {
      run.out.Write(lines.view());
      lines.clear();
      if (run.out.failed()) break;
    }
  }
  run.out.Write(lines.view());
  return Flushed(run) ? kExitSuccess : kExitTableFailed;
}

}  // namespace cli
