/*
 * Works on raw text one line at a time, without building a tree. LineEnd sets the boundaries that
 * FrontMatterOf walks along, and one splitter of cells serves both RowCells and DelimiterCells, so
 * a header and its delimiter row are counted by the same rule. IsPlainRow uses that count too,
 * after ruling out starts that could open another block. Utf8Lines alone keeps state between
 * calls: the last repaired line and the notes gathered so far.
 */
#include "table/markdown_lines.h"

#include <algorithm>
#include <cstring>

#include "toolkit/strings.h"
#include "toolkit/text.h"

namespace {

// The lines with a stray byte that are noted each; one more note says that
// there are more.
constexpr std::size_t kMostNotedLines = 100;
// Front matter is short: only the file's first bytes are looked at.
constexpr std::size_t kFrontMatterBytes = std::size_t{64} << 10;

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  return line;
}

// The cells of a row, each as it stands between its pipes.
std::vector<std::string_view> Cells(std::string_view line) {
  line = WithoutLineEnd(line);
  std::vector<std::string_view> cells;
  std::size_t from = 0;
  bool piped = false;
  // "| a \| b | c |" splits into "", " a \| b ", " c " and "", and the blank ends then go, leaving
  // two cells.
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '\\') {
      // Steps over whatever follows the backslash, so in "\\|" the second backslash is used up and
      // the pipe still splits.
      ++at;
    } else if (line[at] == '|') {
      piped = true;
      cells.push_back(line.substr(from, at - from));
      from = at + 1;
    }
  }
  cells.push_back(line.substr(from));
  if (!piped) return cells;
  const auto blank = [](std::string_view cell) {
    return cell.find_first_not_of(" \t") == std::string_view::npos;
  };
  if (blank(cells.front())) cells.erase(cells.begin());
  // A lone "|" gives two blank cells; the first is already erased, so this check leaves none.
  if (!cells.empty() && blank(cells.back())) cells.pop_back();
  return cells;
}

}  // namespace

std::size_t LineEnd(std::string_view text, std::size_t from) {
  const std::size_t end = text.find_first_of("\r\n", from);
  if (end == std::string_view::npos) return text.size();
  // For "a\r\nb" from 0, `end` is 1 and the result 3; a lone CR or LF adds just one.
  return text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
}

FrontMatter FrontMatterOf(std::string_view text) {
  const auto is = [](std::string_view line, std::string_view fence) {
    return TrimRight(WithoutLineEnd(line)) == fence;
  };
  const std::string_view head = text.substr(0, kFrontMatterBytes);
  std::size_t from = LineEnd(head, 0);
  if (from == head.size() || !is(head.substr(0, from), "---")) return {};
  // `lines` counts the lines before the current one: "---\na: 1\n---\nx" returns 13 bytes and 3
  // lines.
  for (int lines = 1; from < head.size(); ++lines) {
    const std::size_t end = LineEnd(head, from);
    const std::string_view line = head.substr(from, end - from);
    if (end < head.size() && (is(line, "---") || is(line, "...")))
      return {end, lines + 1};
    from = end;
  }
  return {};
}

std::size_t RowCells(std::string_view line) { return Cells(line).size(); }

std::size_t DelimiterCells(std::string_view line) {
  if (line.find('|') == std::string_view::npos ||
      line.find('-') == std::string_view::npos)
    return 0;
  const std::vector<std::string_view> cells = Cells(line);
  for (std::string_view cell : cells) {
    const std::string trimmed = TrimRight(TrimLeft(cell));
    std::string_view dashes = trimmed;
    if (!dashes.empty() && dashes.front() == ':') dashes.remove_prefix(1);
    if (!dashes.empty() && dashes.back() == ':') dashes.remove_suffix(1);
    // A cell that is blank or only colons has no dash left, and one such cell rejects the whole
    // row.
    if (dashes.empty() ||
        dashes.find_first_not_of('-') != std::string_view::npos)
      return 0;
  }
  return cells.size();
}

bool IsPlainRow(std::string_view line) {
  line = WithoutLineEnd(line);
  std::size_t indent = 0;
  while (indent < line.size() && line[indent] == ' ') ++indent;
  if (indent >= 4 || indent == line.size() || line[indent] == '\t')
    return false;
  const char first = line[indent];
  if (std::strchr("#>`~<=-*+_[", first) != nullptr) return false;
  if (first >= '0' && first <= '9') {
    // Digits open an ordered list only before "." or ")": "12 | gem" stays plain, "12. gem | x"
    // does not.
    std::size_t at = indent;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    if (at < line.size() && (line[at] == '.' || line[at] == ')')) return false;
  }
  return line.find('|') != std::string_view::npos && RowCells(line) > 0;
}

std::string_view Utf8Lines::Read(std::string_view line, int number) {
  static const std::string kReplacement = Utf8Of(0xFFFD);
  // An ASCII line comes back as the caller's own view, while a repaired one points into
  // `repaired_`, which a later call overwrites.
  if (IsAscii(line)) return line;
  repaired_ = StrayBytesReplaced(line);
  // Each replacement takes three bytes where the stray byte took one.
  if (repaired_.size() == line.size()) return line;
  // A line may be read twice: a table's header is given with every batch.
  if (std::any_of(notes_.begin(), notes_.end(), [&](const ImportProblem& note) {
        return note.line == number;
      }))
    return repaired_;
  // Past the cap only the smallest line number is kept, so the order of reading does not matter.
  if (notes_.size() < kMostNotedLines)
    notes_.push_back(
        {number, "a byte that is not UTF-8 reads as \"" + kReplacement + "\""});
  else if (more_from_ == 0 || number < more_from_)
    more_from_ = number;
  return repaired_;
}

std::vector<ImportProblem> Utf8Lines::Notes() const {
  std::vector<ImportProblem> notes = notes_;
  std::sort(notes.begin(), notes.end(),
            [](const ImportProblem& a, const ImportProblem& b) {
              return a.line < b.line;
            });
  if (more_from_ != 0)
    notes.push_back({more_from_,
                     "more lines hold bytes that are not UTF-8; each reads "
                     "as \"\xEF\xBF\xBD\""});
  return notes;
}
