#include "table/table_import.h"

#include <algorithm>

#include "table/export_formats.h"
#include "table/import_csv.h"
#include "table/import_json.h"
#include "table/import_md.h"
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
constexpr FormatName kNames[] = {{"tin", TableFormat::kTin},
                                 {"json", TableFormat::kJson},
                                 {"csv", TableFormat::kCsv},
                                 {"md", TableFormat::kMd}};

// The texts are moved into the table, so that they are never held twice.
SourceTable FromImported(ImportedTable imported) {
  SourceTable table;
  table.title = imported.title;
  for (const ImportProblem& problem : imported.problems)
    table.problems.push_back({problem.line, problem.message, true});
  if (!imported.problems.empty()) return table;

  table.ascii = IsAscii(table.title) &&
                std::all_of(imported.entries.begin(), imported.entries.end(),
                            [](const ImportedEntry& entry) {
                              return IsAscii(entry.text);
                            });
  table.encoding = table.ascii ? Encoding::kCp437 : Encoding::kUtf8;

  if (const int columns = TextWidth(table.title); columns > kTitleWidth)
    table.problems.push_back(CutNote(0, columns, kTitleWidth, "the title"));
  for (ImportedEntry& imported_entry : imported.entries) {
    const int number = static_cast<int>(table.entries.size()) + 1;
    if (number > kMaxEntries) {
      table.problems.push_back({imported_entry.line,
                                "a table holds at most " +
                                    std::to_string(kMaxEntries) +
                                    " results; this file has " +
                                    std::to_string(imported.entries.size()),
                                true});
      break;
    }
    SourceEntry& entry = table.entries.emplace_back();
    entry.result = std::move(imported_entry.text);
    entry.shares = imported_entry.shares;
    entry.share_text = ShareText(entry.shares);
    entry.line = imported_entry.line;
    if (const int columns = TextWidth(entry.result); columns > kResultWidth)
      table.problems.push_back(
          CutNote(entry.line, columns, kResultWidth,
                  "the result of " + EntryName(number, entry)));
    if (IsBadShare(entry.shares))
      table.problems.push_back({entry.line,
                                EntryName(number, entry) + " has a weight of " +
                                    TrimLeft(NumberText(entry.shares)) +
                                    "; every result needs a weight above 0",
                                true});
  }
  if (table.entries.empty())
    table.problems.push_back({0, "the table has no results", true});
  std::stable_sort(table.problems.begin(), table.problems.end(),
                   [](const TableProblem& a, const TableProblem& b) {
                     return a.line < b.line;
                   });
  return table;
}

}  // namespace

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

SourceTable ReadTableAs(TableFormat format, std::string&& bytes,
                        const std::string& path) {
  if (format != TableFormat::kJson)
    return ReadTableAs(format, std::string_view(bytes), path);
  const JsonDocument document = ParseJson(bytes);
  std::string().swap(bytes);
  return FromImported(ReadFoundryTable(document, std::string(StemOf(path))));
}
