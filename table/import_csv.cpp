#include "table/import_csv.h"

#include <optional>
#include <string>
#include <vector>

#include "table/export_formats.h"
#include "table/import_number.h"
#include "table/import_text.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"

namespace {

struct Record {
  std::vector<std::string> fields;
  // The line the record starts on, counted from 1; quoted line ends can carry the record over
  // several lines.
  int line = 0;
};

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The apostrophe that the export puts before a field that a spreadsheet
// would run as a formula, and before a text whose own apostrophes stand
// before such a sign.
std::string WithoutFormulaMark(std::string field) {
  // Only one apostrophe goes, and only when a formula sign follows the leading ones: "'=1" becomes
  // "=1" and "''=1" becomes "'=1", while "'tis" and a field of apostrophes alone stay as they are.
  const std::size_t sign = field.find_first_not_of('\'');
  if (sign != 0 && sign != std::string::npos &&
      kFormulaSigns.find(field[sign]) != std::string_view::npos)
    field.erase(0, 1);
  return field;
}

// The separator of the header, the first line that is not blank: the one
// of comma, semicolon and tab that it holds most often outside quotes, as a
// spreadsheet saves it in a locale whose decimal sign is a comma, or as
// tab-separated values. A tie goes to the rarer sign in a heading's words.
char SeparatorOf(std::string_view text) {
  std::size_t at = text.find_first_not_of(" \t\r\n");
  while (at != std::string_view::npos && at > 0 && !IsLineEnd(text[at - 1]))
    --at;
  int commas = 0;
  int semicolons = 0;
  int tabs = 0;
  bool quoted = false;
  for (; at < text.size() && (quoted || !IsLineEnd(text[at])); ++at) {
    const char c = text[at];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (tabs > 0 && tabs >= semicolons && tabs >= commas) return '\t';
  if (semicolons > 0 && semicolons >= commas) return ';';
  return ',';
}

// The records of the text one at a time, blank ones passed over, so that a
// reader can stop before the end of a long file.
class RecordReader {
 public:
  RecordReader(std::string_view text, char separator)
      : text_(text), separator_(separator) {}

  // The next record that is not blank; false at the end or at a problem.
  bool Next(Record& record) {
    while (at_ < text_.size() && !problem_) {
      record.fields.clear();
      record.line = line_;
      if (!ReadRecord(record)) return false;
      const bool blank =
          record.fields.size() == 1 && TrimLeft(record.fields[0]).empty();
      if (!blank) return true;
    }
    return false;
  }

  const std::optional<ImportProblem>& problem() const { return problem_; }

 private:
  // A line end is CR LF, CR or LF, inside quotes as well as between records.
  void LineEnd() {
    if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n')
      ++at_;
    ++at_;
    ++line_;
  }

  bool ReadRecord(Record& record) {
    for (;;) {
      std::string field;
      if (at_ < text_.size() && text_[at_] == '"') {
        if (!ReadQuoted(field)) return false;
      } else {
        while (at_ < text_.size() && text_[at_] != separator_ &&
               !IsLineEnd(text_[at_]))
          field += text_[at_++];
      }
      record.fields.push_back(std::move(field));
      if (at_ < text_.size() && text_[at_] == separator_) {
        ++at_;
        continue;
      }
      if (at_ < text_.size()) LineEnd();
      return true;
    }
  }

  // Pre: the reading place is at the opening quote.
  bool ReadQuoted(std::string& field) {
    const int opened = line_;
    ++at_;
    for (;;) {
      if (at_ >= text_.size()) {
        problem_ = ImportProblem{opened, "a quoted field that is never closed"};
        return false;
      }
      if (text_[at_] == '"') {
        if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
          field += '"';
          at_ += 2;
          continue;
        }
        ++at_;
        break;
      }
      if (IsLineEnd(text_[at_])) {
        field += text_[at_] == '\r' && at_ + 1 < text_.size() &&
                         text_[at_ + 1] == '\n'
                     ? "\r\n"
                     : std::string(1, text_[at_]);
        LineEnd();
        continue;
      }
      field += text_[at_++];
    }
    if (at_ < text_.size() && text_[at_] != separator_ &&
        !IsLineEnd(text_[at_])) {
      problem_ = ImportProblem{
          line_,
          "text after the closing quote of a field; a quote inside a quoted "
          "field is written twice"};
      return false;
    }
    field = WithoutFormulaMark(std::move(field));
    return true;
  }

  std::string_view text_;
  char separator_;
  std::size_t at_ = 0;
  int line_ = 1;
  std::optional<ImportProblem> problem_;
};

struct Columns {
  std::optional<std::size_t> result;
  std::optional<std::size_t> shares;
  std::optional<std::size_t> low;
  std::optional<std::size_t> high;
  std::optional<std::size_t> die;

  bool Named(std::size_t column) const {
    return column == result || column == shares || column == low ||
           column == high;
  }
};

Columns ColumnsOf(const std::vector<std::string>& header) {
  Columns columns;
  columns.result = ColumnNamed(header, {"result", "text"});
  columns.shares = ColumnNamed(header, {"shares", "weight"});
  columns.low = ColumnNamed(header, {"low"});
  columns.high = ColumnNamed(header, {"high"});
  // A blank heading is a die column only first, where a book prints one;
  // elsewhere it is the empty column a spreadsheet leaves at the end.
  for (std::size_t i = 0; !columns.die && i < header.size(); ++i)
    if (!columns.Named(i) && IsDieColumn(header[i]) &&
        (i == 0 || !Trim(header[i]).empty()))
      columns.die = i;
  // A table with a die column has its results in the first other column.
  for (std::size_t i = 0; columns.die && !columns.result && i < header.size();
       ++i)
    if (i != columns.die && !columns.Named(i)) columns.result = i;
  return columns;
}

// A weight as a spreadsheet of a decimal-comma locale writes it ("2,5").
std::string ReadWeight(const std::string& field, char separator,
                       float& shares) {
  const std::size_t comma = field.find(',');
  if (separator == ';' && comma != std::string::npos &&
      field.find_first_of(",.", comma + 1) == std::string::npos &&
      field.find('.') == std::string::npos) {
    std::string decimal = field;
    decimal[comma] = '.';
    if (ReadShares(decimal, shares).empty()) return "";
  }
  return ReadShares(field, shares);
}

}  // namespace

ImportedTable ReadCsvTable(std::string_view bytes, std::string_view title) {
  ImportedTable table;
  table.title = std::string(title);
  std::string decoded;
  const std::string_view text = ReadUtf8Text(bytes, table.notes, decoded);
  const char separator = SeparatorOf(text);
  RecordReader reader(text, separator);
  Record header;
  if (!reader.Next(header)) {
    table.problems.push_back(reader.problem().value_or(ImportProblem{
        1, "the file is empty; its first line names the columns"}));
    return table;
  }
  const Columns columns = ColumnsOf(header.fields);
  const bool ranged = (columns.low && columns.high) || columns.die;
  if (!columns.result || (!columns.shares && !ranged)) {
    table.problems.push_back(
        {header.line,
         std::string("the header names no ") +
             (!columns.result
                  ? "\"result\" or \"text\" column"
                  : "\"shares\" or \"weight\" column, nor \"low\" and "
                    "\"high\", nor a die column such as \"d20\" or "
                    "\"Roll\"")});
    return table;
  }
  if (columns.die && !(columns.low && columns.high) &&
      NamesDice(header.fields[*columns.die])) {
    table.formula = Trim(header.fields[*columns.die]);
    table.formula_line = header.line;
  }
  Record record;
  int line = header.line;
  for (int read = 0; reader.Next(record); ++read) {
    line = record.line;
    if (read == kMostImportedResults) {
      table.problems.push_back(
          {record.line, "the table has more than " +
                            std::to_string(kMostImportedResults) +
                            " results, more than a table holds"});
      return table;
    }
    const auto field = [&](std::optional<std::size_t> column) -> std::string {
      return *column < record.fields.size() ? record.fields[*column] : "";
    };
    ImportedEntry entry;
    entry.text = field(columns.result);
    entry.line = record.line;
    std::string problem;
    if (ranged) {
      DieRange range;
      problem =
          columns.low && columns.high
              ? ReadRangeEnds(field(columns.low), field(columns.high), range)
              : ReadRange(field(columns.die), range);
      entry.range = range;
      entry.shares = static_cast<float>(range.Width());
    }
    if (problem.empty() && columns.shares)
      problem = ReadWeight(field(columns.shares), separator, entry.shares);
    if (!problem.empty()) {
      table.problems.push_back({record.line, problem});
      continue;
    }
    table.entries.push_back(std::move(entry));
  }
  if (reader.problem()) {
    table.problems.push_back(*reader.problem());
    return table;
  }
  if (table.entries.empty() && table.problems.empty())
    table.problems.push_back(
        {line, "the table has no results: the file ends after its header"});
  return table;
}
