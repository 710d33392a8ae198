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
  float shares = 0;        // NumberValue of share_text; 0 for no number
};

// The parts of the line, the shares left 0.
TableLine SplitTableLine(std::string_view line);
// The parts and the shares. A share beyond the singles' range is the
// overflow that NumberValue raises.
TableLine ParseTableLine(std::string_view line);

// A text file's lines as the disk services read them: the data ends at the
// first Ctrl-Z; a line ends at CR LF, at CR or at LF; code 0 is dropped from
// a line, though a line of only code 0 is still a line; a last line without
// a line end counts.
std::vector<std::string> SplitTextLines(std::string_view bytes);

// The bytes before the first Ctrl-Z, which ends a text file's data.
std::string_view TextData(std::string_view bytes);
