// The table as a table-input file, for the interactive program to load: the
// title line, then one "text {shares}" line a result, in UTF-8 with CR LF
// line ends like the program's other files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "table/export_formats.h"

struct TableInputText {
  std::string bytes;
  // What cannot be written, said after the name of the result (or of the
  // title when no row is named); "" when the file is written.
  std::string refusal;
  std::optional<std::size_t> refused_row;
  // Results wider than a table's result field, which the file keeps whole.
  int wide_results = 0;
};

// A text that holds a brace or a line break (or code 0 or Ctrl-Z, which
// the line rules drop or stop at) cannot be such a line, and is refused.
TableInputText TableInputFile(const ExportTable& table);
// The same in two steps, for a file written as it is made: every text
// looked at first (the bytes are left empty), then, when nothing is
// refused, the file's text handed to `out` a row at a time.
TableInputText CheckTableInput(const ExportTable& table);
void TableInputFile(const ExportTable& table, FormatOutput& out);
