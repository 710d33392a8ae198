// The lines of a Markdown file, as its parser splits them, and what can be
// told of a line alone: a table's delimiter row, a plain row, front matter,
// and the bytes that are not UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "table/imported_table.h"

// The end of the line that starts at `from`: just after its CR LF, CR or
// LF, or the end of the text.
std::size_t LineEnd(std::string_view text, std::size_t from);

// The YAML front matter that Obsidian and static site tools put first, from
// a line "---" to a line "---" or "...": its bytes and its lines. Markdown
// would take it for a rule and a heading.
struct FrontMatter {
  std::size_t size = 0;
  int lines = 0;
};
FrontMatter FrontMatterOf(std::string_view text);

// The cells of a row as GitHub's tables count them: split at each "|" that
// no backslash escapes, a "|" at either end starting or ending the row.
std::size_t RowCells(std::string_view line);
// The cells of a delimiter row ("| --- | :-: |"), or 0 for a line that is
// none.
std::size_t DelimiterCells(std::string_view line);
// Whether a line under a table's rows can be nothing but one more row while
// the table goes on: a "|" in it, and nothing at its start that could begin
// another block.
bool IsPlainRow(std::string_view line);

// The file's lines with each byte that is not UTF-8 as U+FFFD, and a note
// on each line that had one.
class Utf8Lines {
 public:
  // The line `number` as the parser is to read it; valid until the next
  // call.
  std::string_view Read(std::string_view line, int number);
  // The notes, in the order of their lines.
  std::vector<ImportProblem> Notes() const;

 private:
  std::string repaired_;
  std::vector<ImportProblem> notes_;
  int more_from_ = 0;  // the first line past the notes kept, or 0
};
