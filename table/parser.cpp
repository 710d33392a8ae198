#include "table/parser.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "table/passes.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/text_lines.h"
#include "toolkit/values.h"

namespace {

constexpr std::size_t kNameWidth = 40;

// The words of a note on a cut text, and the room they take after what it
// names, its numbers included.
constexpr std::string_view kCutShown =
    " columns wide; the screen, txt and htm show its first ";
constexpr std::string_view kCutAll = ", the other formats all of it";
constexpr std::size_t kCutNoteRoom = kCutShown.size() + kCutAll.size() + 28;

// Appends how a message names an entry (EntryName), with room for `room`
// more bytes after it, so that a message about the entry takes one
// allocation.
void AppendEntryName(std::string& out, int number, const SourceEntry& entry,
                     std::size_t room) {
  char digits[16];
  char* const digits_end =
      std::to_chars(digits, digits + sizeof digits, number).ptr;
  const std::size_t cut = CharactersSize(entry.result, kNameWidth);
  out.reserve(out.size() + 6 + static_cast<std::size_t>(digits_end - digits) +
              cut + 6 + room);
  out += "entry ";
  out.append(digits, static_cast<std::size_t>(digits_end - digits));
  if (entry.result.empty()) return;
  out += " (";
  out.append(entry.result, 0, cut);
  if (cut < entry.result.size()) out += "...";
  out += ')';
}

// The reader stops at the first fault it meets; the problems are found in
// its order.
void StopAt(SourceTable& table, LoadStop::Rule rule, int error, int line,
            const std::string& message, const std::string& module = "") {
  if (!table.stop) table.stop = LoadStop{rule, error, module, line, message};
}

// A line taken apart without copying its texts; SplitTableLine's rule.
struct LineParts {
  LineKind kind = LineKind::kEndOfTable;
  std::string_view result;
  std::string_view share_text;
};

LineParts PartsOf(std::string_view line) {
  LineParts parts;
  // "{" and "}" are single bytes in both encodings, so byte positions cut
  // the same texts as character positions.
  const std::size_t open = line.find('{');
  if (open == std::string_view::npos) return parts;
  const std::size_t close = line.find('}');
  if (close == std::string_view::npos || close < open) {
    parts.kind = LineKind::kBracesOutOfOrder;
    return parts;
  }
  parts.kind = LineKind::kEntry;
  parts.result = line.substr(0, open);
  parts.share_text = line.substr(open + 1, close - open - 1);
  return parts;
}

// The parts of each line from the title's next to the first that ends the
// table, found once: the reader's passes all look at them. The title's and
// those after the end are left as ends of the table, which no pass reads.
std::vector<LineParts> PartsOfLines(const std::vector<std::string>& lines) {
  std::vector<LineParts> parts(lines.size());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    parts[i] = PartsOf(lines[i]);
    if (parts[i].kind == LineKind::kEndOfTable) break;
  }
  return parts;
}

std::string_view TrimmedRight(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? text.substr(0, 0)
                                        : text.substr(0, last + 1);
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Where the lines that tell the encoding first fail to be valid UTF-8.
void NoteInvalidUtf8(std::string_view data, SourceTable& table) {
  for (std::size_t at = 0; at < data.size(); at += CharacterAt(data, at).size) {
    if (!IsStrayByte(data, at)) continue;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X",
                  static_cast<unsigned char>(data[at]));
    table.problems.push_back({LineAt(data, at),
                              std::string("invalid UTF-8 (byte ") + byte +
                                  "); the file is read as code page 437",
                              false});
    return;
  }
}

// The generation's rule of a bad share; a share text without a number is
// named as such.
void CheckShares(int number, const SourceEntry& entry, SourceTable& table) {
  if (!IsBadShare(entry.shares)) return;
  const bool no_number =
      entry.share_text.find_first_of("0123456789") == std::string::npos;
  const std::string what =
      no_number ? "has no number in its braces (\"{" + entry.share_text +
                      "}\"); every result needs more than 0 shares"
                : BadShareText(entry.shares);
  table.problems.push_back(
      {entry.line, EntryName(number, entry) + " " + what, true});
}

// The number of lines that the reader takes its encoding from: the title,
// then each line with a "{", up to the one after the last entry a table can
// hold. Pre: one part for each line, and at least the title.
std::size_t ReaderLineCount(const std::vector<LineParts>& parts) {
  std::size_t count = 1;
  while (count < parts.size() &&
         count <= static_cast<std::size_t>(kMaxEntries) + 1 &&
         parts[count].kind != LineKind::kEndOfTable)
    ++count;
  return count;
}

// The first `count` lines joined as the reader joins them.
std::string ReaderLinesText(const std::vector<std::string>& lines,
                            std::size_t count) {
  std::string text = lines.front();
  for (std::size_t i = 1; i < count; ++i) text += '\n' + lines[i];
  return text;
}

// The reader reads the title and then up to the line that ends the table or
// holds the entry one beyond the limit; nothing after it. A line of those
// longer than the string limit stops it there. Pre: lines holds at least the
// title, as read, its byte-order mark included, and the lines' parts.
void CheckLineLengths(const std::vector<std::string>& lines,
                      const std::vector<LineParts>& parts, SourceTable& table) {
  for (std::size_t i = 0;
       i < lines.size() && i <= static_cast<std::size_t>(kMaxEntries) + 1;
       ++i) {
    if (lines[i].size() > kLongestLine) {
      const int line = static_cast<int>(i) + 1;
      const std::string message =
          "line " + std::to_string(line) + " holds " +
          std::to_string(lines[i].size()) + " bytes; a line holds at most " +
          std::to_string(kLongestLine) + " (Out of string space)";
      table.problems.push_back({line, message, true});
      StopAt(table, LoadStop::Rule::kLineInput, kOutOfStringSpace, line,
             message);
      return;
    }
    if (i > 0 && parts[i].kind == LineKind::kEndOfTable) return;
  }
}

// `parts` holds the parts of each line as it stands now, `widths` the
// columns of each line's result where reading found them, else -1. Pre:
// lines holds at least the title.
void ReadEntries(std::vector<std::string>& lines,
                 const std::vector<LineParts>& parts,
                 const std::vector<int>& widths, Problems problems,
                 SourceTable& table) {
  const bool warnings = problems == Problems::kAll;
  table.entries.reserve(
      std::min(lines.size() - 1, static_cast<std::size_t>(kMaxEntries)));
  for (std::size_t index = 1; index < lines.size(); ++index) {
    const int line_number = static_cast<int>(index) + 1;
    const LineParts& line = parts[index];
    if (line.kind == LineKind::kEndOfTable) {
      const std::size_t ignored = lines.size() - index - 1;
      const bool blank = IsBlank(lines[index]);
      const bool loses_text =
          warnings &&
          std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(index),
                      lines.end(),
                      [](const std::string& text) { return !IsBlank(text); });
      if (loses_text) {
        std::string message =
            "line " + std::to_string(line_number) +
            (blank ? " is blank" : " has no share in braces") +
            "; the table ends here";
        message += ignored == 0
                       ? " and the line is ignored"
                       : " and " +
                             Plural(ignored, "more line is", "more lines are") +
                             " ignored";
        table.problems.push_back({line_number, message, false});
      }
      if (table.entries.empty())
        table.problems.push_back(
            {line_number, "the table has no results", true});
      return;
    }
    if (line.kind == LineKind::kBracesOutOfOrder) {
      const std::string message =
          "the share's \"{\" has no \"}\" after it; the table cannot be read";
      table.problems.push_back({line_number, message, true});
      StopAt(table, LoadStop::Rule::kEntry, kIllegalFunctionCall, line_number,
             message);
      continue;
    }
    if (table.entries.size() == static_cast<std::size_t>(kMaxEntries)) {
      std::size_t more = 0;
      for (std::size_t later = index + 1; later < lines.size(); ++later) {
        if (parts[later].kind == LineKind::kEndOfTable) break;
        ++more;
      }
      const std::string message =
          "a table holds at most " + std::to_string(kMaxEntries) +
          " results; this is result " + std::to_string(kMaxEntries + 1) +
          (more == 0 ? ""
                     : ", and " + Plural(more, "more follows", "more follow"));
      table.problems.push_back({line_number, message, true});
      StopAt(table, LoadStop::Rule::kEntry, kTooManyEntries, line_number,
             message);
      return;
    }
    float shares = 0;
    try {
      shares = NumberValue(line.share_text);
    } catch (const RunTimeError& error) {
      const std::string message = "the share \"{" +
                                  std::string(line.share_text) +
                                  "}\" cannot be read as a number (" +
                                  ErrorMessage(error.number()) + ")";
      table.problems.push_back({line_number, message, true});
      StopAt(table, LoadStop::Rule::kNumber, error.number(), line_number,
             message, error.module());
      continue;
    }
    SourceEntry& entry = table.entries.emplace_back();
    entry.share_text = line.share_text;
    // The result starts the line, which is not looked at again: it becomes
    // the entry's text without a copy.
    std::string& text = lines[index];
    text.resize(TrimmedRight(line.result).size());
    entry.result = std::move(text);
    entry.shares = shares;
    entry.line = line_number;
    const int number = static_cast<int>(table.entries.size());
    const int columns =
        widths[index] >= 0 ? widths[index] : TextWidth(entry.result);
    if (warnings && columns > kResultWidth) {
      std::string what = "the result of ";
      AppendEntryName(what, number, entry, kCutNoteRoom);
      table.problems.push_back(
          CutNote(line_number, columns, kResultWidth, std::move(what)));
    }
    CheckShares(number, entry, table);
  }
  if (table.entries.empty()) {
    const std::string message =
        "the table has no results: the file ends after its title";
    table.problems.push_back({static_cast<int>(lines.size()), message, true});
    // The reader looks for the first entry line past the end.
    if (lines.size() == 1)
      StopAt(table, LoadStop::Rule::kLineInput, kInputPastEnd, 2, message);
  }
}

}  // namespace

constexpr const char* kLongMarkRun =
    "a run of more than 30 combining marks is read with a combining grapheme "
    "joiner (U+034F) after each 30, which keeps the marks in their order";

// The report learns the message here, before any load can raise it.
const int kTooManyEntries =
    RegisterErrorMessage(200, "Too many entries in table (at most 200)");

TableLine SplitTableLine(std::string_view line) {
  const LineParts parts = PartsOf(line);
  return {parts.kind, std::string(parts.result), std::string(parts.share_text)};
}

SourceTable ReadSourceTable(std::string_view bytes, Problems problems) {
  return ReadTableLines(SplitTextLines(bytes), problems);
}

SourceTable ReadTableLines(std::vector<std::string> lines, Problems problems) {
  SourceTable table;
  if (lines.empty()) {
    const std::string message =
        "the file is empty; its first line is the title, and each line after "
        "it a result with its share in braces";
    table.problems.push_back({1, message, true});
    StopAt(table, LoadStop::Rule::kLineInput, kInputPastEnd, 1, message);
    return table;
  }
  std::vector<LineParts> parts = PartsOfLines(lines);
  // Most lines have a problem at most, a result too wide to show whole.
  table.problems.reserve(
      std::min(lines.size(), static_cast<std::size_t>(kMaxEntries) + 2) + 1);
  CheckLineLengths(lines, parts, table);
  // As the reader takes it: a mark at the start of the title line, after
  // any code 0 that the line drops.
  if (const std::string_view title = WithoutByteOrderMark(lines.front());
      title.size() != lines.front().size()) {
    table.byte_order_mark = true;
    lines.front() = std::string(title);
  }
  // The encoding is the reader's: told by the table's own lines, whatever
  // follows its end. A line's facts come from one walk of its bytes, the
  // result's apart from the rest so that its width is known as well; no
  // character spans a "{" or a line's end.
  const std::size_t read_lines = ReaderLineCount(parts);
  std::vector<TextFacts> facts(read_lines);
  std::vector<int> widths(lines.size(), -1);
  bool stray = false;
  for (std::size_t i = 0; i < read_lines; ++i) {
    const std::string_view line = lines[i];
    const std::string_view result =
        TrimmedRight(i == 0 ? line : parts[i].result);
    facts[i] = FactsOf(result);
    const TextFacts rest = FactsOf(line.substr(result.size()));
    widths[i] = facts[i].width;
    facts[i].ascii = facts[i].ascii && rest.ascii;
    facts[i].stray = facts[i].stray || rest.stray;
    facts[i].compose = facts[i].compose || rest.compose;
    table.ascii = table.ascii && facts[i].ascii;
    stray = stray || facts[i].stray;
  }
  table.encoding = stray || table.ascii ? Encoding::kCp437 : Encoding::kUtf8;
  const bool warnings = problems == Problems::kAll;
  if (warnings && table.encoding == Encoding::kCp437 && !table.ascii)
    NoteInvalidUtf8(ReaderLinesText(lines, read_lines), table);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i < read_lines && DecodesAsItStands(facts[i], table.encoding)) continue;
    if (warnings && table.encoding == Encoding::kUtf8 &&
        HasLongMarkRun(lines[i]))
      table.problems.push_back({static_cast<int>(i) + 1, kLongMarkRun, false});
    lines[i] = i < read_lines ? DecodeText(lines[i], table.encoding, facts[i])
                              : DecodeText(lines[i], table.encoding);
    widths[i] = -1;
    // Decoding moves the braces, and keeps them: both are ASCII.
    if (parts[i].kind != LineKind::kEndOfTable) parts[i] = PartsOf(lines[i]);
  }

  table.title = TrimRight(lines[0]);
  const int title_columns = widths[0] >= 0 ? widths[0] : TextWidth(table.title);
  if (warnings && title_columns > kTitleWidth)
    table.problems.push_back(
        CutNote(1, title_columns, kTitleWidth, "the title"));
  ReadEntries(lines, parts, widths, problems, table);
  std::stable_sort(table.problems.begin(), table.problems.end(),
                   [](const TableProblem& a, const TableProblem& b) {
                     return a.line < b.line;
                   });
  return table;
}

std::string EntryName(int number, const SourceEntry& entry) {
  std::string name;
  AppendEntryName(name, number, entry, 0);
  return name;
}

// The model cuts its texts by the columns a terminal shows, a wide character
// taking two.
TableProblem CutNote(int line, int columns, int width, std::string what) {
  what.reserve(what.size() + kCutNoteRoom);
  what += " is ";
  what += std::to_string(columns);
  what += kCutShown;
  what += std::to_string(width);
  what += kCutAll;
  return {line, std::move(what), false, true};
}
