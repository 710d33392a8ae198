/*
 * Turns the bytes of a table in one of four formats into a SourceTable. The format comes from a
 * name, from a path's extension or from a look at the bytes, and ReadTableAs picks the reader for
 * it. The JSON, CSV and Markdown readers each give an ImportedTable, which FromImported checks and
 * converts, while a table-input file goes straight to ReadSourceTable. What is wrong with an
 * import is gathered in the table's problems, each with a flag that tells one that stops the table
 * from a warning.
 */
#include "table/table_import.h"

#include <algorithm>

#include "table/export_formats.h"
#include "table/import_csv.h"
#include "table/import_json.h"
#include "table/import_md.h"
#include "table/import_number.h"
#include "table/parser.h"
#include "table/passes.h"
#include "toolkit/path_text.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"
#include "toolkit/values.h"

namespace {

struct FormatName {
  const char* name;
  TableFormat format;
};
// TableFormatNamed compares these names exactly, so "JSON" in capitals finds nothing.
// kTableFormatList in the header spells out the same four and has to change along with them.
constexpr FormatName kNames[] = {{"tin", TableFormat::kTin},
                                 {"json", TableFormat::kJson},
                                 {"csv", TableFormat::kCsv},
                                 {"md", TableFormat::kMd}};

// A result's share is its range's width when the file gives ranges, and
// they are laid in the order of their values.
void TakeRanges(const ImportedTable& imported, SourceTable& table) {
  bool every = true;
  // Entry i of the table and entry i of the import are the same result only until the sort below,
  // so all ranges are taken over first. A range of 11 to 15 replaces the share that the import
  // gave by 5.
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    SourceEntry& entry = table.entries[i];
    entry.range = imported.entries[i].range;
    if (entry.range) {
      entry.shares = static_cast<float>(entry.range->Width());
      entry.share_text = ShareText(entry.shares);
    } else {
      every = false;
      table.problems.push_back(
          {entry.line,
           EntryName(static_cast<int>(i) + 1, entry) +
               " has no range, and the other results have theirs; every "
               "result needs one",
           true});
    }
  }
  // The comparison reads both ranges without asking whether they are there, so it may run only
  // when every entry has one. Results with the same low end stay in the file's order.
  if (every)
    std::stable_sort(table.entries.begin(), table.entries.end(),
                     [](const SourceEntry& a, const SourceEntry& b) {
                       return a.range->low < b.range->low;
                     });
}

// The lines are views into `text` and live no longer than its bytes. "a\r\n\r\nb\n" gives "a", ""
// and "b": a blank line counts, but a newline at the very end starts no further line.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A row of dashes alone, as Markdown draws a rule, does not count: it takes a "|" somewhere or a
// ":" at the start. "|---|:--:|" and ":--" pass, "---" does not.
bool IsDelimiterRow(std::string_view line) {
  const std::string row = TrimRight(TrimLeft(line));
  return row.find('-') != std::string::npos &&
         row.find_first_not_of("|-: \t") == std::string::npos &&
         (row.find('|') != std::string::npos || row.find(':') == 0);
}

// The first line's fields between its separator, quotes around them left
// out.
bool NamesAResultColumn(std::string_view line) {
  // Each separator that the line holds gets its own try, so in "Roll, d6;Result" the comma finds
  // no column and the semicolon then does. A line with none of the three is never taken for CSV,
  // even if it is just "result".
  for (const char separator : {',', ';', '\t'}) {
    if (line.find(separator) == std::string_view::npos) continue;
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
      // At the last field `end` is npos, and the huge length that results is cut by substr to what
      // is left of the line.
      const std::size_t end = line.find(separator, at);
      std::string field = TrimRight(TrimLeft(line.substr(at, end - at)));
      if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = field.substr(1, field.size() - 2);
      fields.push_back(std::move(field));
      if (end == std::string_view::npos) break;
      at = end + 1;
    }
    if (ColumnNamed(fields, {"result", "text"})) return true;
  }
  return false;
}

}  // namespace

// The tests run from the most telling sign to the least, and the first that holds decides. Text
// that is empty or all blanks is a table-input file.
TableFormat GuessTableFormat(std::string_view bytes) {
  const std::string_view text = WithoutByteOrderMark(bytes);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return TableFormat::kTin;
  if (text[first] == '{') return TableFormat::kJson;
  // The text starts at its first character past blanks, so there is at least one line and front()
  // below has something to give.
  const std::vector<std::string_view> lines = LinesOf(text.substr(first));
  // The search starts at the second line because a delimiter row counts only under a line with a
  // "|". It goes through the whole text, since a heading or prose may stand above the pipe table.
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (IsDelimiterRow(lines[i]) &&
        lines[i - 1].find('|') != std::string_view::npos)
      return TableFormat::kMd;
  // A "{" in the first line rules CSV out, even when a column there is named "result".
  if (lines.front().find('{') == std::string_view::npos &&
      NamesAResultColumn(lines.front()))
    return TableFormat::kCsv;
  return TableFormat::kTin;
}

const char* TableFormatTitle(TableFormat format) {
  switch (format) {
    case TableFormat::kJson:
      return "JSON";
    case TableFormat::kCsv:
      return "CSV";
    case TableFormat::kMd:
      return "Markdown";
    case TableFormat::kTin:
      break;
  }
  return "a table-input file";
}

// The texts are moved into the table, so that they are never held twice.
SourceTable FromImported(ImportedTable imported) {
  SourceTable table;
  table.title = imported.title;
  table.formula = imported.formula;
  table.formula_line = imported.formula_line;
  for (const ImportProblem& problem : imported.problems)
    table.problems.push_back({problem.line, problem.message, true});
  for (const ImportProblem& note : imported.notes)
    table.problems.push_back({note.line, note.message, false});
  // With a problem from the reader the entries are left out, so the checks below add no messages
  // about a table that is stopped already.
  if (!imported.problems.empty()) return table;

  table.ascii = IsAscii(table.title) &&
                std::all_of(imported.entries.begin(), imported.entries.end(),
                            [](const ImportedEntry& entry) {
                              return IsAscii(entry.text);
                            });
  // One character beyond ASCII, in the title or in any result, makes the whole table UTF-8.
  table.encoding = table.ascii ? Encoding::kCp437 : Encoding::kUtf8;

  if (const int columns = TextWidth(table.title); columns > kTitleWidth)
    table.problems.push_back(CutNote(0, columns, kTitleWidth, "the title"));
  const bool ranged = std::any_of(
      imported.entries.begin(), imported.entries.end(),
      [](const ImportedEntry& entry) { return entry.range.has_value(); });
  table.entries.reserve(imported.entries.size());
  for (ImportedEntry& imported_entry : imported.entries) {
    // Counted before the entry is added, so the first result is number 1 in the messages.
    const int number = static_cast<int>(table.entries.size()) + 1;
    SourceEntry& entry = table.entries.emplace_back();
    entry.result = std::move(imported_entry.text);
    entry.shares = imported_entry.shares;
    entry.share_text = ShareText(entry.shares);
    entry.line = imported_entry.line;
    if (const int columns = TextWidth(entry.result); columns > kResultWidth)
      table.problems.push_back(
          CutNote(entry.line, columns, kResultWidth,
                  "the result of " + EntryName(number, entry)));
    if (TrimLeft(entry.result).empty())
      table.problems.push_back(
          {entry.line, "entry " + std::to_string(number) + " is blank", false});
    // Weights are not checked once any result has a range, because TakeRanges puts the range's
    // width in their place.
    if (!ranged && IsBadShare(entry.shares))
      table.problems.push_back({entry.line,
                                EntryName(number, entry) + " has a weight of " +
                                    TrimLeft(NumberText(entry.shares)) +
                                    "; every result needs a weight above 0",
                                true});
  }
  if (ranged) TakeRanges(imported, table);
  if (table.entries.empty())
    table.problems.push_back({0, "the table has no results", true});
  std::stable_sort(table.problems.begin(), table.problems.end(),
                   [](const TableProblem& a, const TableProblem& b) {
                     return a.line < b.line;
                   });
  return table;
}

std::optional<TableFormat> TableFormatNamed(std::string_view name) {
  for (const FormatName& format : kNames)
    if (name == format.name) return format.format;
  return std::nullopt;
}

TableFormat TableFormatOfPath(const std::string& path) {
  const std::string extension = LowerCase(std::string(ExtensionOf(path)));
  if (extension == ".json") return TableFormat::kJson;
  if (extension == ".csv") return TableFormat::kCsv;
  if (extension == ".md" || extension == ".markdown") return TableFormat::kMd;
  return TableFormat::kTin;
}

// The path gives only the title to fall back on; the bytes are already read. A table-input file
// leaves the switch and does not use it.
SourceTable ReadTableAs(TableFormat format, std::string_view bytes,
                        const std::string& path) {
  const std::string base(StemOf(path));
  switch (format) {
    case TableFormat::kTin:
      break;
    case TableFormat::kJson:
      return FromImported(ReadFoundryTable(bytes, base));
    case TableFormat::kCsv:
      return FromImported(ReadCsvTable(bytes, base));
    case TableFormat::kMd:
      return FromImported(ReadMarkdownTable(bytes, base));
  }
  return ReadSourceTable(bytes);
}
