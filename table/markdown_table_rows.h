// The first table of a Markdown file and its rows, read by the parser in two
// steps so that a table of many rows costs the parser little: first the
// whole file but the rows under each delimiter row, which finds the table and
// the heading before it; then that table's rows, a batch at a time under its
// header.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "table/imported_table.h"

struct MarkdownLimits {
  // The first step is fed the file until its tree holds this much.
  std::size_t feed_bytes = std::size_t{128} << 20;
  // A step that would hold more stops.
  std::size_t most_bytes = std::size_t{200} << 20;
  // The rows read at most; the one past them is a problem.
  int most_results = kMostImportedResults;
  // False reads the whole file in one step, as the tests hold the two steps
  // to.
  bool rows_in_batches = true;
};

struct MarkdownRow {
  std::vector<std::string> cells;  // as the page shows them
  int line = 0;
};

struct MarkdownRows {
  bool found = false;  // false: no table, or a problem before one
  std::string title;   // the nearest heading's text
  bool titled = false;
  std::vector<std::string> header;
  int header_line = 0;
  std::vector<MarkdownRow> rows;
  std::vector<ImportProblem> problems;
  std::vector<ImportProblem> notes;  // bytes that are not UTF-8
};

MarkdownRows ReadMarkdownRows(std::string_view bytes,
                              const MarkdownLimits& limits);
