// The line rules of a table-input file, shared by the interactive reader and
// the command line so that the two never read a table differently.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A line after the title, taken apart by its first "{" and its first "}".
enum class LineKind {
  kEndOfTable,  // no "{": the table ends here
  kEntry,
  kBracesOutOfOrder,  // no "}", or the first "}" before the first "{"
};

struct TableLine {
  LineKind kind = LineKind::kEndOfTable;
  std::string result;      // everything before the first "{", blanks included
  std::string share_text;  // strictly between the first "{" and the first "}"
};

// The parts of the line; its shares are NumberValue of share_text, taken by
// the caller once the line is known to be an entry it can hold.
TableLine SplitTableLine(std::string_view line);

// A text file's lines as the disk services read them: the data ends at the
// first Ctrl-Z; a line ends at CR LF, at CR or at LF; code 0 is dropped from
// a line, though a line of only code 0 is still a line; a last line without
// a line end counts.
std::vector<std::string> SplitTextLines(std::string_view bytes);

// The bytes before the first Ctrl-Z, which ends a text file's data.
std::string_view TextData(std::string_view bytes);
