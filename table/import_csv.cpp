#include "table/import_csv.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "table/export_formats.h"
#include "table/import_number.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"

namespace {

struct Record {
  std::vector<std::string> fields;
  int line = 0;
};

struct Records {
  std::vector<Record> records;
  std::optional<ImportProblem> problem;
};

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The apostrophe that the export puts before a field that a spreadsheet
// would run as a formula, and before a text whose own apostrophes stand
// before such a sign.
std::string WithoutFormulaMark(std::string field) {
  const std::size_t sign = field.find_first_not_of('\'');
  if (sign != 0 && sign != std::string::npos &&
      kFormulaSigns.find(field[sign]) != std::string_view::npos)
    field.erase(0, 1);
  return field;
}

Records SplitRecords(std::string_view text) {
  Records split;
  int line = 1;
  std::size_t at = 0;
  // A line end is CR LF, CR or LF, inside quotes as well as between records.
  const auto line_end = [&] {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    ++at;
    ++line;
  };
  while (at < text.size()) {
    Record record;
    record.line = line;
    for (;;) {
      std::string field;
      if (at < text.size() && text[at] == '"') {
        const int opened = line;
        ++at;
        for (;;) {
          if (at >= text.size()) {
            split.problem =
                ImportProblem{opened, "a quoted field that is never closed"};
            return split;
          }
          // The characters up to the next quote or line end, at once, so
          // that a long field is not grown a character at a time.
          const std::size_t stop =
              std::min(text.find_first_of("\"\r\n", at), text.size());
          if (stop > at) {
            field.append(text.substr(at, stop - at));
            at = stop;
            continue;
          }
          if (text[at] == '"') {
            if (at + 1 < text.size() && text[at + 1] == '"') {
              field += '"';
              at += 2;
              continue;
            }
            ++at;
            break;
          }
          if (IsLineEnd(text[at])) {
            field +=
                text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n'
                    ? "\r\n"
                    : std::string(1, text[at]);
            line_end();
            continue;
          }
        }
        if (at < text.size() && text[at] != ',' && !IsLineEnd(text[at])) {
          split.problem = ImportProblem{
              line,
              "text after the closing quote of a field; a quote inside "
              "a quoted field is written twice"};
          return split;
        }
        field = WithoutFormulaMark(std::move(field));
      } else {
        const std::size_t stop =
            std::min(text.find_first_of(",\r\n", at), text.size());
        field.assign(text.substr(at, stop - at));
        at = stop;
      }
      record.fields.push_back(std::move(field));
      if (at < text.size() && text[at] == ',') {
        ++at;
        continue;
      }
      if (at < text.size()) line_end();
      break;
    }
    const bool blank =
        record.fields.size() == 1 && TrimLeft(record.fields[0]).empty();
    if (!blank) split.records.push_back(std::move(record));
  }
  return split;
}

}  // namespace

ImportedTable ReadCsvTable(std::string_view bytes, std::string_view title) {
  ImportedTable table;
  table.title = std::string(title);
  const std::string_view data = WithoutByteOrderMark(bytes);
  // Only a text that decoding changes is copied: the bytes stay the
  // caller's while the records are taken from them.
  const TextFacts facts = FactsOf(data);
  const Encoding encoding = DetectEncoding(data);
  std::string decoded;
  if (!DecodesAsItStands(facts, encoding))
    decoded = DecodeText(data, encoding, facts);
  Records split =
      SplitRecords(DecodesAsItStands(facts, encoding) ? data : decoded);
  if (split.problem) {
    table.problems.push_back(*split.problem);
    return table;
  }
  if (split.records.empty()) {
    table.problems.push_back(
        {1, "the file is empty; its first line names the columns"});
    return table;
  }
  const std::vector<std::string>& header = split.records.front().fields;
  const std::optional<std::size_t> result =
      ColumnNamed(header, {"result", "text"});
  const std::optional<std::size_t> shares =
      ColumnNamed(header, {"shares", "weight"});
  const std::optional<std::size_t> low = ColumnNamed(header, {"low"});
  const std::optional<std::size_t> high = ColumnNamed(header, {"high"});
  if (!result || (!shares && !(low && high))) {
    table.problems.push_back(
        {split.records.front().line,
         std::string("the header names no ") +
             (!result ? "\"result\" or \"text\" column"
                      : "\"shares\" or \"weight\" column, nor \"low\" and "
                        "\"high\"")});
    return table;
  }
  for (std::size_t r = 1; r < split.records.size(); ++r) {
    Record& record = split.records[r];
    const auto field = [&](std::size_t column) -> std::string {
      return column < record.fields.size() ? record.fields[column] : "";
    };
    ImportedEntry entry;
    // The result's column is read once, so its text is taken, not copied.
    if (*result < record.fields.size())
      entry.text = std::move(record.fields[*result]);
    entry.line = record.line;
    std::string problem;
    if (shares) {
      problem = ReadShares(field(*shares), entry.shares);
    } else {
      DieRange range;
      problem = ReadRangeEnds(field(*low), field(*high), range);
      entry.shares = static_cast<float>(range.Width());
    }
    if (!problem.empty()) {
      table.problems.push_back({record.line, problem});
      continue;
    }
    table.entries.push_back(std::move(entry));
  }
  if (table.entries.empty() && table.problems.empty())
    table.problems.push_back({split.records.back().line,
                              "the table has no results: the file "
                              "ends after its header"});
  return table;
}
