/*
 * Makes a table of results from the header and rows that ReadMarkdownRows finds in the notes. The
 * header, helped by the cells of the first column, settles once where the ranges, weights and
 * texts stand, and the rows are then read by that choice. A row that does not read becomes a
 * problem with its line, and the reading goes on to the next.
 */
#include "table/import_md.h"

#include <optional>
#include <string>
#include <vector>

#include "table/import_number.h"
#include "table/markdown_table_rows.h"
#include "toolkit/strings.h"

ImportedTable ReadMarkdownTable(std::string_view bytes,
                                std::string_view fallback_title,
                                const MarkdownLimits& limits) {
  ImportedTable table;
  MarkdownRows read = ReadMarkdownRows(bytes, limits);
  table.notes = std::move(read.notes);
  table.problems = std::move(read.problems);
  if (!read.found) return table;
  table.title = read.titled ? read.title : std::string(fallback_title);
  // The title is set before this return, so a table with problems still carries it.
  if (!table.problems.empty()) return table;
  const std::vector<std::string>& header = read.header;
  std::vector<MarkdownRow>& rows = read.rows;
  const int header_line = read.header_line;

  const std::optional<std::size_t> weight =
      ColumnNamed(header, {"weight", "shares"});
  const bool first_is_weight = weight == std::size_t{0};
  bool ranged = !first_is_weight && IsDieColumn(header[0]);
  // Under any other heading, one cell that is no range settles it. Without rows there is nothing
  // to judge by, hence the check for empty.
  if (!ranged && !first_is_weight && !rows.empty()) {
    ranged = true;
    for (const MarkdownRow& row : rows) {
      DieRange range;
      ranged = ranged && ReadRange(row.cells[0], range).empty();
    }
  }
  if (ranged && NamesDice(header[0])) {
    table.formula = Trim(header[0]);
    table.formula_line = header_line;
  }
  std::optional<std::size_t> text = ColumnNamed(header, {"result", "text"});
  // With "d6", "Weight" and "Treasure" as headings, this skips columns 0 and 1 and takes 2.
  for (std::size_t i = 0; !text && i < header.size(); ++i)
    if (!(ranged && i == 0) && weight != i) text = i;
  if (!text) {
    table.problems.push_back(
        {header_line, "the table has no column for the results"});
    return table;
  }
  for (MarkdownRow& row : rows) {
    ImportedEntry entry;
    entry.text = std::move(row.cells[*text]);
    entry.line = row.line;
    entry.shares = 1;
    std::string problem;
    // A weight column wins over the ranges: the entry then gets no range.
    if (weight) {
      problem = ReadShares(row.cells[*weight], entry.shares);
    } else if (ranged) {
      DieRange range;
      problem = ReadRange(row.cells[0], range);
      entry.range = range;
      entry.shares = static_cast<float>(range.Width());
    }
    if (!problem.empty()) {
      table.problems.push_back({row.line, problem});
      continue;
    }
    table.entries.push_back(std::move(entry));
  }
  if (rows.empty())
    table.problems.push_back(
        {header_line, "the table has no results: no row follows its header"});
  return table;
}
