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
#include "table/row_lookup.h"
#include "table/table_web.h"

namespace cli {

namespace {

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
  if (prepared.size() == 1 && !run.options.dice && !run.options.unique &&
      (run.options.raw || !HasBrackets(prepared.front().source))) {
    ExportTable table = prepared.front().table;
    for (ExportRow& row : table.rows) row.text = VisibleText(row.text);
    WritePlainRolls(roller, table, run.options.count,
                    [&run](std::string_view lines) {
                      run.out.Write(lines);
                      return !run.out.failed();
                    });
    return Flushed(run) ? kExitSuccess : kExitTableFailed;
  }
  TableSet set = Nesting(run);
  std::vector<std::size_t> numbers;
  std::vector<std::string> problems;
  for (const Prepared& table : prepared) {
    if (run.options.unique && run.options.count > table.table.rows.size()) {
      run.err << "dicewright: " << VisibleText(table.path)
              << ": --unique draws each of its " << table.table.rows.size()
              << " results at most once, not " << run.options.count
              << " times\n";
      return kExitTableFailed;
    }
    std::optional<std::size_t> number = AddToSet(run, set, table, problems);
    for (const std::string& problem : problems)
      run.err << "dicewright: " << VisibleText(problem) << "\n";
    problems.clear();
    if (!number) return kExitTableFailed;
    numbers.push_back(*number);
  }
  std::vector<ResultDraws> draws;
  for (const std::size_t number : numbers)
    draws.emplace_back(set[number], run.options.unique);
  const bool titled = numbers.size() > 1;
  std::string lines;
  for (std::uint64_t roll = 0; roll < run.options.count; ++roll) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      const RolledTable& table = set[numbers[i]];
      const ResultDraws::Draw draw = draws[i].Next(roller);
      if (titled) lines += VisibleText(table.table.title) + ": ";
      lines += std::to_string(draw.value) + "  ";
      lines += VisibleText(run.options.raw
                               ? table.table.rows[draw.row].text
                               : set.Rolled(numbers[i], draw.row, roller));
      lines += '\n';
    }
    if (lines.size() >= kReadChunk) {
      run.out.Write(lines);
      lines.clear();
      if (run.out.failed()) break;
    }
  }
  run.out.Write(lines);
  return Flushed(run) ? kExitSuccess : kExitTableFailed;
}

}  // namespace cli
