// The parser of a table-input file's bytes: the title, the entries with
// their full texts and lines, and every problem found on the way, each on its
// line. The interactive reader loads what it gives and stops at the first
// problem that stops a load; the command line reports every problem.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/die_ranges.h"
#include "toolkit/text.h"

// The widths of the title and of a result in columns, and the most entries
// that a table holds.
inline constexpr int kTitleWidth = 80;
inline constexpr int kResultWidth = 65;
inline constexpr int kMaxEntries = 200;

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

struct TableProblem {
  int line = 0;  // 1 is the title
  std::string message;
  // The table cannot be loaded or generated; otherwise a warning.
  bool fatal = false;
  // A text wider than its columns, which the screen and the fixed files cut.
  bool cut = false;
};

// The note on a text of `columns` columns that the screen, the .TXT and the
// .HTM cut to `width`; `what` names it ("the title").
TableProblem CutNote(int line, int columns, int width, std::string what);

// Where an interactive load stops, at the first fault in the order the
// reader meets them: it reads the title and the table's lines first (to the
// first line without "{", or one entry line beyond the limit), then takes
// each entry line apart in turn.
struct LoadStop {
  enum class Rule {
    kLineInput,  // the line rule: a line too long, one past the file's end
    kEntry,      // the entry line's own: its braces, one entry too many
    kNumber,     // the number rules refused the share's text
  };
  Rule rule = Rule::kEntry;
  int error = 0;        // the run-time error
  std::string module;   // the number rules' module, for kNumber
  int line = 0;         // the line the error names
  std::string message;  // what the problem of that line says
};

// The run-time error of a table with more entry lines than it holds.
extern const int kTooManyEntries;

struct SourceEntry {
  std::string result;  // the whole text before the "{", trailing blanks removed
  std::string share_text;
  float shares = 0;
  int line = 0;
  // Another tool's own range for the result; a table-input file has none.
  std::optional<DieRange> range;
};

struct SourceTable {
  // Told as the reader tells it, by the title and the entry lines.
  Encoding encoding = Encoding::kCp437;
  bool ascii =
      true;  // no byte above 127 in those: either encoding reads them alike
  bool byte_order_mark = false;
  std::string title;  // the whole title line, trailing blanks removed
  std::vector<SourceEntry> entries;
  // The dice that another tool's file names for its ranges ("1d20", "2d6",
  // "d66"), as written, and the line that names them.
  std::string formula;
  int formula_line = 0;
  std::vector<TableProblem> problems;  // in the order of their lines
  // Every stop is one of the fatal problems as well.
  std::optional<LoadStop> stop;

  // Inline, so that the page's rolling, which has no parser, can ask it.
  bool Loads() const {
    return std::none_of(
        problems.begin(), problems.end(),
        [](const TableProblem& problem) { return problem.fatal; });
  }
};

// Which problems a read gives: every one, or only the fatal ones, for a
// caller that shows no other (a warning is then not even composed).
enum class Problems { kAll, kFatal };

// Reads the file's bytes. The shares are checked as the generation needs
// them: a share of 0 or less, or one without a number, is a fatal problem.
SourceTable ReadSourceTable(std::string_view bytes,
                            Problems problems = Problems::kAll);
// The same from the file's lines, as SplitTextLines gives them.
SourceTable ReadTableLines(std::vector<std::string> lines,
                           Problems problems = Problems::kAll);

// How a message names an entry: "entry 4 (Dragon hoard)", the result cut
// to 40 characters.
std::string EntryName(int number, const SourceEntry& entry);
