#include "table/import_md.h"

#include <optional>
#include <string>
#include <vector>

#include "table/import_number.h"
#include "table/markup_text.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"
#include "toolkit/text_lines.h"

namespace {

bool IsAsciiPunctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') ||
         (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

std::string Trimmed(std::string_view text) { return TrimRight(TrimLeft(text)); }

// The cells of a table row: split at every "|" that no backslash escapes,
// without the pipes at the ends. A row with no such "|" has no cells.
std::vector<std::string> RowCells(std::string_view line) {
  std::vector<std::string> cells;
  std::string cell;
  bool piped = false;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '\\' && at + 1 < line.size()) {
      cell += line[at];
      cell += line[++at];
    } else if (line[at] == '|') {
      piped = true;
      cells.push_back(std::move(cell));
      cell.clear();
    } else {
      cell += line[at];
    }
  }
  if (!piped) return {};
  cells.push_back(std::move(cell));
  if (Trimmed(cells.front()).empty()) cells.erase(cells.begin());
  if (!cells.empty() && Trimmed(cells.back()).empty()) cells.pop_back();
  for (std::string& c : cells) c = Trimmed(c);
  return cells;
}

bool IsDelimiterRow(const std::vector<std::string>& cells) {
  if (cells.empty()) return false;
  for (const std::string& cell : cells) {
    std::string_view dashes = cell;
    if (!dashes.empty() && dashes.front() == ':') dashes.remove_prefix(1);
    if (!dashes.empty() && dashes.back() == ':') dashes.remove_suffix(1);
    if (dashes.empty() ||
        dashes.find_first_not_of('-') != std::string_view::npos)
      return false;
  }
  return true;
}

// The text of an ATX heading ("# Title", "## Title ##"), or nothing.
std::optional<std::string> HeadingText(std::string_view line) {
  std::size_t indent = 0;
  while (indent < line.size() && indent < 3 && line[indent] == ' ') ++indent;
  line.remove_prefix(indent);
  std::size_t level = 0;
  while (level < line.size() && line[level] == '#') ++level;
  if (level == 0 || level > 6) return std::nullopt;
  if (level < line.size() && line[level] != ' ' && line[level] != '\t')
    return std::nullopt;
  std::string text = Trimmed(line.substr(level));
  // A closing run of "#" after a blank is no part of the text.
  const std::size_t run = text.find_last_not_of('#');
  if (run == std::string::npos)
    text.clear();
  else if (run + 1 < text.size() && (text[run] == ' ' || text[run] == '\t'))
    text = TrimRight(text.substr(0, run));
  return MarkdownInline(text);
}

struct Row {
  std::vector<std::string> cells;
  int line;
};

}  // namespace

std::string MarkdownInline(std::string_view text) {
  std::string shown;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\\' && at + 1 < text.size() &&
        IsAsciiPunctuation(text[at + 1])) {
      shown += text[++at];
      continue;
    }
    if (text[at] == '&') {
      const DecodedEntity entity = DecodeEntityAt(text.substr(at + 1));
      if (entity.size > 0) {
        shown += entity.text;
        at += entity.size;
        continue;
      }
    }
    shown += text[at];
  }
  // An entity may stand for a character that composes with its neighbours,
  // as the file's own characters were composed when it was read.
  return DecodeText(shown, Encoding::kUtf8);
}

ImportedTable ReadMarkdownTable(std::string_view bytes,
                                std::string_view fallback_title) {
  ImportedTable table;
  const std::string_view data = WithoutByteOrderMark(bytes);
  const std::vector<std::string> lines =
      SplitTextLines(DecodeText(data, DetectEncoding(data)));

  std::optional<std::string> title;
  std::size_t header_at = lines.size();
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (std::optional<std::string> heading = HeadingText(lines[i])) {
      title = std::move(heading);
      continue;
    }
    const std::vector<std::string> header = RowCells(lines[i]);
    const std::vector<std::string> delimiter = RowCells(lines[i + 1]);
    if (!header.empty() && header.size() == delimiter.size() &&
        IsDelimiterRow(delimiter)) {
      header_at = i;
      break;
    }
  }
  if (header_at == lines.size()) {
    table.problems.push_back(
        {0,
         "the file holds no pipe table (a header row, then a row such "
         "as \"| --- | --- |\")"});
    return table;
  }
  table.title = title ? *title : std::string(fallback_title);

  std::vector<std::string> header;
  for (const std::string& cell : RowCells(lines[header_at]))
    header.push_back(MarkdownInline(cell));
  std::vector<Row> rows;
  for (std::size_t i = header_at + 2; i < lines.size(); ++i) {
    std::vector<std::string> cells = RowCells(lines[i]);
    if (cells.empty()) break;
    cells.resize(header.size());
    rows.push_back({std::move(cells), static_cast<int>(i) + 1});
  }

  const std::optional<std::size_t> weight =
      ColumnNamed(header, {"weight", "shares"});
  const bool first_is_weight = weight == std::size_t{0};
  bool ranged = !first_is_weight && IsDieColumn(header[0]);
  if (!ranged && !first_is_weight && !rows.empty()) {
    ranged = true;
    for (const Row& row : rows) {
      DieRange range;
      ranged = ranged && ReadRange(MarkdownInline(row.cells[0]), range).empty();
    }
  }
  std::optional<std::size_t> text = ColumnNamed(header, {"result", "text"});
  for (std::size_t i = 0; !text && i < header.size(); ++i)
    if (!(ranged && i == 0) && weight != i) text = i;
  if (!text) {
    table.problems.push_back({static_cast<int>(header_at) + 1,
                              "the table has no column for the results"});
    return table;
  }
  for (const Row& row : rows) {
    ImportedEntry entry;
    entry.text = MarkdownInline(row.cells[*text]);
    entry.line = row.line;
    entry.shares = 1;
    std::string problem;
    if (weight)
      problem = ReadShares(MarkdownInline(row.cells[*weight]), entry.shares);
    else if (ranged) {
      DieRange range;
      problem = ReadRange(MarkdownInline(row.cells[0]), range);
      entry.range = range;
    }
    if (!problem.empty()) {
      table.problems.push_back({row.line, problem});
      continue;
    }
    table.entries.push_back(std::move(entry));
  }
  if (rows.empty())
    table.problems.push_back({static_cast<int>(header_at) + 1,
                              "the table has no results: no row follows its "
                              "header"});
  return table;
}
