#include "table/markdown_table_rows.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "table/markdown_lines.h"
#include "table/markdown_text.h"
#include "table/markdown_tree.h"
#include "toolkit/text.h"

namespace {

// The rows of the table that the second step gives the parser at a time.
constexpr int kBatchRows = 4096;

std::string Megabytes(std::size_t bytes) {
  return std::to_string(bytes >> 20) + " MB";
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
    } else if (std::strcmp(cmark_node_get_type_string(node), "table") == 0) {
      found.table = node;
      break;
    }
  }
  cmark_iter_free(iter);
  return found;
}

std::vector<std::string> CellTexts(cmark_node* row, std::size_t columns) {
  std::vector<std::string> cells;
  for (cmark_node* cell = cmark_node_first_child(row);
       cell != nullptr && cells.size() < columns; cell = cmark_node_next(cell))
    cells.push_back(MarkdownPlainText(cell));
  cells.resize(columns);
  return cells;
}

// Where the lines the first step was given stand in the file: from the
// parsed line `parsed`, the file's line `line` on.
struct Stretch {
  int parsed;
  int line;
};

struct Overview {
  std::shared_ptr<cmark_node> document;
  int stopped_after = 0;  // the last line given, when the file was cut
  std::vector<Stretch> stretches;

  int LineOf(int parsed) const {
    const auto after = std::upper_bound(
        stretches.begin(), stretches.end(), parsed,
        [](int p, const Stretch& stretch) { return p < stretch.parsed; });
    const Stretch& stretch = *(after - 1);
    return stretch.line + (parsed - stretch.parsed);
  }
};

// The first step: every line but the rows under a header and delimiter row
// after the first, while they are plain rows, so that a table of any size is
// a few lines here. A line before a delimiter row is always given: it may be
// the header of a table of its own.
Overview Survey(std::string_view text, const MarkdownLimits& limits,
                Utf8Lines& utf8) {
  Overview overview;
  MarkdownParser parser(limits.most_bytes);
  // The front matter is given as empty lines, so that every line keeps its
  // number.
  const FrontMatter front = FrontMatterOf(text);
  if (!parser.Feed(std::string(static_cast<std::size_t>(front.lines), '\n')))
    return overview;
  int line = 1 + front.lines;
  int parsed = line;
  overview.stretches.push_back({1, 1});
  std::size_t previous_at = 0;
  int previous_line = 0;
  bool passing_over = false;
  for (std::size_t from = front.size; from < text.size();) {
    if (parser.held() >= limits.feed_bytes) {
      overview.stopped_after = line - 1;
      break;
    }
    const std::size_t end = LineEnd(text, from);
    const std::string_view current = text.substr(from, end - from);
    if (passing_over) {
      const std::string_view next = text.substr(end, LineEnd(text, end) - end);
      if (IsPlainRow(current) && DelimiterCells(current) == 0 &&
          DelimiterCells(next) == 0) {
        utf8.Read(current, line);
        ++line;
        from = end;
        continue;
      }
      passing_over = false;
      overview.stretches.push_back({parsed, line});
    }
    if (!parser.Feed(utf8.Read(current, line))) return overview;
    const std::size_t cells =
        limits.rows_in_batches ? DelimiterCells(current) : 0;
    if (cells > 0 && previous_line == line - 1) {
      const std::string_view header =
          text.substr(previous_at, from - previous_at);
      if (header.find_first_not_of(" \t\r\n") != std::string_view::npos &&
          RowCells(header) == cells && end < text.size()) {
        // Its first row is given, and tells the table's lines in the tree.
        const std::size_t row_end = LineEnd(text, end);
        const std::string_view row = text.substr(end, row_end - end);
        if (IsPlainRow(row) && DelimiterCells(row) == 0) {
          if (!parser.Feed(utf8.Read(row, line + 1))) return overview;
          previous_at = end;
          previous_line = line + 1;
          line += 2;
          parsed += 2;
          from = row_end;
          passing_over = true;
          continue;
        }
      }
    }
    previous_at = from;
    previous_line = line;
    ++line;
    ++parsed;
    from = end;
  }
  overview.document = parser.Finish();
  return overview;
}

// The line's first byte.
std::size_t LineStart(std::string_view text, int line) {
  std::size_t at = 0;
  for (int number = 1; number < line && at < text.size(); ++number)
    at = LineEnd(text, at);
  return at;
}

// The second step: the rows from `rows_line` on, under the header and
// delimiter rows of the two lines before it, a batch at a time, until the
// table ends. The rows that the first step passed over are read here.
void ReadBatches(std::string_view text, int rows_line,
                 const MarkdownLimits& limits, Utf8Lines& utf8,
                 MarkdownRows& read) {
  const int header_line = rows_line - 2;
  const std::size_t delimiter_at = LineEnd(text, LineStart(text, header_line));
  const std::size_t rows_at = LineEnd(text, delimiter_at);
  const std::string_view delimiter =
      text.substr(delimiter_at, rows_at - delimiter_at);
  // The header's cells are read; a batch needs only as many. The header's
  // own line may end a paragraph, where it started no block, so each batch
  // has a plain one: the delimiter row with letters for its dashes, and
  // without its indent.
  std::string header(delimiter.substr(
      std::min(delimiter.find_first_not_of(" \t"), delimiter.size())));
  std::replace_if(
      header.begin(), header.end(), [](char c) { return c == '-' || c == ':'; },
      'a');
  std::size_t from = rows_at;
  int line = rows_line;
  while (from < text.size()) {
    MarkdownParser batch(limits.most_bytes);
    batch.Feed(header);
    batch.Feed(utf8.Read(delimiter, header_line + 1));
    int given = 0;
    for (; given < kBatchRows && from < text.size(); ++given) {
      const std::size_t end = LineEnd(text, from);
      batch.Feed(utf8.Read(text.substr(from, end - from), line + given));
      from = end;
    }
    const std::shared_ptr<cmark_node> document = batch.Finish();
    if (!document) {
      read.problems.push_back(
          {line,
           "the file is too large to read as Markdown: its rows from "
           "this line take more than " +
               Megabytes(limits.most_bytes)});
      return;
    }
    cmark_node* const table = FirstTable(document.get()).table;
    if (table == nullptr) return;
    int rows = 0;
    for (cmark_node* row = cmark_node_next(cmark_node_first_child(table));
         row != nullptr; row = cmark_node_next(row), ++rows) {
      // The batch's rows start on its third line.
      const int row_line = line + cmark_node_get_start_line(row) - 3;
      if (read.rows.size() == static_cast<std::size_t>(limits.most_results)) {
        read.problems.push_back(
            {row_line, "a table holds at most " +
                           std::to_string(limits.most_results) +
                           " results; this one has more"});
        return;
      }
      read.rows.push_back({CellTexts(row, read.header.size()), row_line});
    }
    if (rows < given || cmark_node_next(table) != nullptr) return;
    line += given;
  }
}

}  // namespace

MarkdownRows ReadMarkdownRows(std::string_view bytes,
                              const MarkdownLimits& limits) {
  MarkdownRows read;
  const std::string_view text = WithoutByteOrderMark(bytes);
  Utf8Lines utf8;
  const Overview overview = Survey(text, limits, utf8);
  read.notes = utf8.Notes();
  if (!overview.document) {
    read.problems.push_back(
        {0,
         "the file is too large to read as Markdown: its parse takes more "
         "than " +
             Megabytes(limits.most_bytes)});
    return read;
  }
  const Found found = FirstTable(overview.document.get());
  if (found.table == nullptr) {
    if (overview.stopped_after > 0)
      read.problems.push_back(
          {overview.stopped_after,
           "the file is too large to read as Markdown: reading stopped at "
           "this line, after " +
               Megabytes(limits.feed_bytes) + " and no pipe table"});
    else
      read.problems.push_back(
          {0,
           "the file holds no pipe table (a header row, then a row such "
           "as \"| --- | --- |\")"});
    return read;
  }
  read.found = true;
  cmark_node* const header_row = cmark_node_first_child(found.table);
  read.header = CellTexts(header_row,
                          cmark_gfm_extensions_get_table_columns(found.table));
  cmark_node* const first_row = cmark_node_next(header_row);
  // The parser numbers a table that ends a paragraph from the paragraph's
  // start, but each row on its own line.
  read.header_line =
      first_row != nullptr
          ? overview.LineOf(cmark_node_get_start_line(first_row)) - 2
          : overview.LineOf(cmark_node_get_start_line(found.table));
  // Rows that the first step passed over before the table were the text of
  // a paragraph, which may be a heading: the title is then read from the
  // file up to the table in one step.
  cmark_node* heading = found.heading;
  std::shared_ptr<cmark_node> before;
  if (std::any_of(overview.stretches.begin() + 1, overview.stretches.end(),
                  [&](const Stretch& stretch) {
                    return stretch.line <= read.header_line;
                  })) {
    MarkdownLimits whole = limits;
    whole.rows_in_batches = false;
    Utf8Lines again;
    before =
        Survey(text.substr(0, LineStart(text, read.header_line)), whole, again)
            .document;
    heading = before ? FirstTable(before.get()).heading : nullptr;
  }
  if (heading != nullptr) {
    read.title = MarkdownPlainText(heading);
    read.titled = true;
  }
  if (first_row != nullptr && limits.rows_in_batches) {
    ReadBatches(text, read.header_line + 2, limits, utf8, read);
    read.notes = utf8.Notes();
    return read;
  }
  int last_line = read.header_line;
  for (cmark_node* row = first_row; row != nullptr;
       row = cmark_node_next(row)) {
    last_line = overview.LineOf(cmark_node_get_start_line(row));
    if (read.rows.size() == static_cast<std::size_t>(limits.most_results)) {
      read.problems.push_back(
          {last_line, "a table holds at most " +
                          std::to_string(limits.most_results) +
                          " results; this one has more"});
      return read;
    }
    read.rows.push_back({CellTexts(row, read.header.size()), last_line});
  }
  if (overview.stopped_after > 0 && last_line >= overview.stopped_after - 1)
    read.problems.push_back(
        {overview.stopped_after,
         "the file is too large to read as Markdown: reading stopped at this "
         "line of the table, after " +
             Megabytes(limits.feed_bytes)});
  return read;
}
