#include "table/import_md.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "table/import_number.h"
#include "table/markdown_text.h"
#include "table/markdown_tree.h"
#include "toolkit/strings.h"

namespace {

bool IsType(cmark_node* node, const char* type) {
  return std::strcmp(cmark_node_get_type_string(node), type) == 0;
}

// The first table of the document, and the nearest heading before it.
struct Found {
  cmark_node* table = nullptr;
  cmark_node* heading = nullptr;
};

Found FirstTable(cmark_node* document) {
  Found found;
  cmark_iter* const iter = cmark_iter_new(document);
  for (cmark_event_type event = cmark_iter_next(iter);
       event != CMARK_EVENT_DONE; event = cmark_iter_next(iter)) {
    if (event != CMARK_EVENT_ENTER) continue;
    cmark_node* const node = cmark_iter_get_node(iter);
    if (cmark_node_get_type(node) == CMARK_NODE_HEADING) {
      found.heading = node;
    } else if (IsType(node, "table")) {
      found.table = node;
      break;
    }
  }
  cmark_iter_free(iter);
  return found;
}

struct Row {
  std::vector<std::string> cells;
  int line;
};

std::vector<std::string> CellTexts(cmark_node* row, std::size_t columns) {
  std::vector<std::string> cells;
  for (cmark_node* cell = cmark_node_first_child(row);
       cell != nullptr && cells.size() < columns; cell = cmark_node_next(cell))
    cells.push_back(MarkdownPlainText(cell));
  cells.resize(columns);
  return cells;
}

// A heading that names the dice: "d8", "1d20", "d%", "2d6", not "roll".
bool NamesDice(const std::string& heading) {
  return IsDieColumn(heading) &&
         heading.find_first_of("0123456789%") != std::string::npos;
}

std::string Megabytes(std::size_t bytes) {
  return std::to_string(bytes >> 20) + " MB";
}

}  // namespace

ImportedTable ReadMarkdownTable(std::string_view bytes,
                                std::string_view fallback_title,
                                const MarkdownLimits& limits) {
  ImportedTable table;
  MarkdownTree tree =
      ParseMarkdown(bytes, {limits.feed_bytes, limits.most_bytes});
  table.notes = std::move(tree.notes);
  if (!tree.document) {
    table.problems.push_back(
        {0,
         "the file is too large to read as Markdown: its parse takes more "
         "than " +
             Megabytes(limits.most_bytes)});
    return table;
  }
  const Found found = FirstTable(tree.document.get());
  if (found.table == nullptr) {
    if (tree.stopped_after > 0)
      table.problems.push_back(
          {tree.stopped_after,
           "the file is too large to read as Markdown: reading stopped at "
           "this line, after " +
               Megabytes(limits.feed_bytes) + " and no pipe table"});
    else
      table.problems.push_back(
          {0,
           "the file holds no pipe table (a header row, then a row such "
           "as \"| --- | --- |\")"});
    return table;
  }
  table.title = found.heading != nullptr ? MarkdownPlainText(found.heading)
                                         : std::string(fallback_title);

  cmark_node* const header_row = cmark_node_first_child(found.table);
  const int header_line = cmark_node_get_start_line(found.table);
  const std::size_t columns =
      cmark_gfm_extensions_get_table_columns(found.table);
  const std::vector<std::string> header = CellTexts(header_row, columns);
  std::vector<Row> rows;
  for (cmark_node* row = cmark_node_next(header_row); row != nullptr;
       row = cmark_node_next(row)) {
    const int line = cmark_node_get_start_line(row);
    if (rows.size() == static_cast<std::size_t>(limits.most_results)) {
      table.problems.push_back({line, "a table holds at most " +
                                          std::to_string(limits.most_results) +
                                          " results; this one has more"});
      return table;
    }
    rows.push_back({CellTexts(row, columns), line});
  }
  if (tree.stopped_after > 0 &&
      cmark_node_get_end_line(found.table) >= tree.stopped_after) {
    table.problems.push_back(
        {tree.stopped_after,
         "the file is too large to read as Markdown: reading stopped at this "
         "line of the table, after " +
             Megabytes(limits.feed_bytes)});
    return table;
  }

  const std::optional<std::size_t> weight =
      ColumnNamed(header, {"weight", "shares"});
  const bool first_is_weight = weight == std::size_t{0};
  bool ranged = !first_is_weight && IsDieColumn(header[0]);
  if (!ranged && !first_is_weight && !rows.empty()) {
    ranged = true;
    for (const Row& row : rows) {
      DieRange range;
      ranged = ranged && ReadRange(row.cells[0], range).empty();
    }
  }
  if (ranged && NamesDice(TrimRight(TrimLeft(header[0])))) {
    table.formula = TrimRight(TrimLeft(header[0]));
    table.formula_line = header_line;
  }
  std::optional<std::size_t> text = ColumnNamed(header, {"result", "text"});
  for (std::size_t i = 0; !text && i < header.size(); ++i)
    if (!(ranged && i == 0) && weight != i) text = i;
  if (!text) {
    table.problems.push_back(
        {header_line, "the table has no column for the results"});
    return table;
  }
  for (Row& row : rows) {
    ImportedEntry entry;
    entry.text = std::move(row.cells[*text]);
    entry.line = row.line;
    entry.shares = 1;
    std::string problem;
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
