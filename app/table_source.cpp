/*
 * Turns the bytes of a table file into a title, entries and a list of problems, and copies such a
 * table into the program's global model. ReadSourceTable settles the encoding, decodes and splits
 * the text, and hands the lines after the title to ReadEntries. Trouble in the file is recorded
 * rather than thrown: a fatal problem makes Loads false, while the others are notes about a table
 * that can still be used. FillModel is a separate step that replaces the global header and
 * entries.
 */
#include "app/table_source.h"

#include <algorithm>
#include <cstdio>

#include "app/generate_pass.h"
#include "app/model.h"
#include "app/table_lines.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/values.h"

namespace {

constexpr std::size_t kNameWidth = 40;

bool HasHighByte(std::string_view bytes) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and never
  // pass the test.
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The line (from 1) that holds the byte at `offset`, by the line rules of
// SplitTextLines.
int LineOfOffset(std::string_view data, std::size_t offset) {
  int line = 1;
  for (std::size_t at = 0; at < offset; ++at) {
    if (data[at] == '\n' || (data[at] == '\r' && (at + 1 >= data.size() || data[at + 1] != '\n')))
      ++line;
  }
  return line;
}

// Where a file that is not valid UTF-8 first fails to be.
void NoteInvalidUtf8(std::string_view data, SourceTable& table) {
  // Steps by whole characters, so that the later bytes of a valid sequence are not tested on their
  // own. The first stray byte ends the search, and one note covers the file.
  for (std::size_t at = 0; at < data.size(); at += CharacterAt(data, at).size) {
    if (!IsStrayByte(data, at)) continue;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(data[at]));
    table.problems.push_back(
        {LineOfOffset(data, at),
         std::string("invalid UTF-8 (byte ") + byte + "); the file is read as code page 437",
         false});
    return;
  }
}

std::string CutNote(std::size_t count, int width, const char* what) {
  return what + std::string(" has ") + std::to_string(count) +
         " characters; the screen, txt and htm show its first " + std::to_string(width) +
         ", the other formats all of it";
}

// The generation's rule of a bad share; a share text without a number is
// named as such.
void CheckShares(int number, const SourceEntry& entry, SourceTable& table) {
  if (!IsBadShare(entry.shares)) return;
  // Such a text has passed NumberValue without an error, so its value alone would not tell the
  // user that the number is missing.
  const bool no_number = entry.share_text.find_first_of("0123456789") == std::string::npos;
  const std::string what =
      no_number ? "has no number in its braces (\"{" + entry.share_text +
                      "}\"); every result needs more than 0 shares"
                : BadShareText(entry.shares);
  table.problems.push_back({entry.line, EntryName(number, entry) + " " + what, true});
}

// Pre: lines holds at least the title.
void ReadEntries(const std::vector<std::string>& lines, SourceTable& table) {
  for (std::size_t index = 1; index < lines.size(); ++index) {
    const int line_number = static_cast<int>(index) + 1;
    TableLine line = SplitTableLine(lines[index]);
    if (line.kind == LineKind::kEndOfTable) {
      const std::size_t ignored = lines.size() - index - 1;
      const bool blank = IsBlank(lines[index]);
      // Looks from this line to the end of the file, so blank lines that merely trail the table
      // bring no message.
      const bool loses_text =
          std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(index), lines.end(),
                      [](const std::string& text) { return !IsBlank(text); });
      if (loses_text) {
        std::string message = "line " + std::to_string(line_number) +
                              (blank ? " is blank" : " has no share in braces") +
                              "; the table ends here";
        message += ignored == 0
                       ? " and the line is ignored"
                       : " and " + Plural(ignored, "more line is", "more lines are") + " ignored";
        table.problems.push_back({line_number, message, false});
      }
      if (table.entries.empty())
        table.problems.push_back({line_number, "the table has no results", true});
      return;
    }
    if (line.kind == LineKind::kBracesOutOfOrder) {
      table.problems.push_back(
          {line_number, "the share's \"{\" has no \"}\" after it; the table cannot be read", true});
      continue;
    }
    // Tested before the entry is added, so exactly kMaxEntries results are kept. The lines that
    // follow are counted up to the end of the table, to tell the user how far over the limit it
    // is.
    if (table.entries.size() == static_cast<std::size_t>(kMaxEntries)) {
      std::size_t more = 0;
      for (std::size_t later = index + 1; later < lines.size(); ++later) {
        if (SplitTableLine(lines[later]).kind == LineKind::kEndOfTable) break;
        ++more;
      }
      table.problems.push_back(
          {line_number,
           "a table holds at most " + std::to_string(kMaxEntries) + " results; this is result " +
               std::to_string(kMaxEntries + 1) +
               (more == 0 ? "" : ", and " + Plural(more, "more follows", "more follow")),
           true});
      return;
    }
    // An unreadable number arrives as an exception. It is turned into a fatal problem of this
    // line, and no entry is added for it.
    try {
      line.shares = NumberValue(line.share_text);
    } catch (const RunTimeError& error) {
      table.problems.push_back({line_number,
                                "the share \"{" + line.share_text +
                                    "}\" cannot be read as a number (" +
                                    ErrorMessage(error.number()) + ")",
                                true});
      continue;
    }
    // The reference holds until the next entry is added, which may move the vector; it is used
    // within this pass of the loop alone.
    SourceEntry& entry = table.entries.emplace_back();
    entry.result = TrimRight(line.result);
    entry.share_text = line.share_text;
    entry.shares = line.shares;
    entry.line = line_number;
    // Taken after the entry is added, so entries count from 1. Lines that were passed over have no
    // number.
    const int number = static_cast<int>(table.entries.size());
    // Length is measured in characters, not bytes. The result is stored whole and the note is not
    // fatal.
    if (const std::size_t count = CharacterCount(entry.result);
        count > static_cast<std::size_t>(kResultWidth))
      table.problems.push_back(
          {line_number,
           CutNote(count, kResultWidth, ("the result of " + EntryName(number, entry)).c_str()),
           false});
    CheckShares(number, entry, table);
  }
  if (table.entries.empty())
    table.problems.push_back({static_cast<int>(lines.size()),
                              "the table has no results: the file ends after its title", true});
}

}  // namespace

bool SourceTable::Loads() const {
  // A table without problems loads, and so does one with mere notes.
  return std::none_of(problems.begin(), problems.end(),
                      [](const TableProblem& problem) { return problem.fatal; });
}

SourceTable ReadSourceTable(std::string_view bytes) {
  SourceTable table;
  std::string_view data = TextData(bytes);
  const std::string_view without_mark = WithoutByteOrderMark(data);
  // The mark must be off before the test for ASCII: its own bytes are above 0x7F, and a file that
  // is otherwise plain ASCII would not count as such.
  table.byte_order_mark = without_mark.size() != data.size();
  data = without_mark;
  table.ascii = !HasHighByte(data);
  table.encoding = DetectEncoding(data);
  // Works on the bytes before decoding, as the stray byte and its offset exist only there.
  if (table.encoding == Encoding::kCp437 && !table.ascii) NoteInvalidUtf8(data, table);

  const std::vector<std::string> lines = SplitTextLines(DecodeText(data, table.encoding));
  if (lines.empty()) {
    table.problems.push_back(
        {1,
         "the file is empty; its first line is the title, and each line after it a result "
         "with its share in braces",
         true});
    // Returns here because there is no first line to take the title from.
    return table;
  }
  table.title = TrimRight(lines[0]);
  if (const std::size_t count = CharacterCount(table.title);
      count > static_cast<std::size_t>(kTitleWidth))
    table.problems.push_back({1, CutNote(count, kTitleWidth, "the title"), false});
  ReadEntries(lines, table);
  std::stable_sort(table.problems.begin(), table.problems.end(),
                   [](const TableProblem& a, const TableProblem& b) { return a.line < b.line; });
  return table;
}

void FillModel(const SourceTable& table) {
  // Resetting the whole header first keeps values of the table held before from staying behind in
  // fields not set here.
  TableHeader = BlankHeader;
  TableHeader.title = table.title;
  TableHeader.records = static_cast<float>(table.entries.size());
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    // The global entries count from 1, those of the source from 0. Entries beyond the new count
    // are left as they were; the header's records tells how many belong to the table.
    TableEntry& entry = EntryTable[i + 1];
    entry.result = table.entries[i].result;
    entry.shares = table.entries[i].shares;
  }
  TableLoaded = 1;
}

std::string EntryName(int number, const SourceEntry& entry) {
  std::string name = "entry " + std::to_string(number);
  if (entry.result.empty()) return name;
  // The cut is a size in bytes that covers whole characters, so substr does not split one that
  // takes several bytes. A third entry "Gold" gives "entry 3 (Gold)"; the dots appear when
  // something was cut off.
  const std::size_t cut = CharactersSize(entry.result, kNameWidth);
  return name + " (" + entry.result.substr(0, cut) + (cut < entry.result.size() ? "..." : "") + ")";
}
