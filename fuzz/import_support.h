// What the readers of other tools' tables share as properties: a table within
// the program's limits or problems on lines inside the file, and the program's
// own csv, md and json of what was read reading back to the same texts and
// shares.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "table/die_ranges.h"
#include "table/export_formats.h"
#include "table/import_csv.h"
#include "table/import_json.h"
#include "table/import_md.h"
#include "table/markdown_text.h"
#include "table/markup_text.h"
#include "table/table_import.h"
#include "toolkit/text.h"

namespace fuzz {

// The most lines the bytes can have, by any line end.
inline int MostLines(std::string_view bytes) {
  return 1 + static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n') +
                              std::count(bytes.begin(), bytes.end(), '\r'));
}

// Blank as the json reader takes a name, which it then passes over.
inline bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f") == std::string_view::npos;
}

inline bool HasTerminalControl(std::string_view text) {
  return VisibleText(text) != text;
}

// The texts and shares that a reader gave, for comparing two reads.
inline std::string Described(const ImportedTable& table) {
  std::string text = Quoted(table.title) + ":";
  for (const ImportedEntry& entry : table.entries)
    text += " " + Quoted(entry.text, 40) + "{" + ShareText(entry.shares) + "}";
  for (const ImportProblem& problem : table.problems)
    text += " [" + std::to_string(problem.line) + ": " + problem.message + "]";
  return text;
}

// The table as the command line would export it on a die of as many values
// as it has results, and at least 100.
inline ExportTable Exported(const SourceTable& table) {
  ExportTable exported;
  exported.title = table.title;
  exported.untitled_name = "untitled";
  std::vector<float> shares;
  for (const SourceEntry& entry : table.entries) shares.push_back(entry.shares);
  exported.die = std::max<int>(100, static_cast<int>(shares.size()));
  const std::vector<DieRange> ranges =
      LaidEndToEnd(LargestRemainderWidths(shares, exported.die));
  for (std::size_t i = 0; i < ranges.size(); ++i)
    exported.rows.push_back(
        {ranges[i], table.entries[i].result, table.entries[i].shares});
  return exported;
}

// Whether a text holds an Obsidian link ("[[Note]]", which is no dice and
// names no table): Markdown reads it as the note's name, its brackets
// escaped or not.
inline bool HasNoteLink(std::string_view text) {
  for (std::size_t open = text.find("[["); open != std::string_view::npos;
       open = text.find("[[", open + 1)) {
    const std::size_t close = text.find("]]", open + 2);
    if (close == std::string_view::npos) return false;
    if (!IsRollerBracket(text.substr(open + 2, close - open - 2))) return true;
  }
  return false;
}

// One export read back: the same number of results, each with the text it
// had, unless `texts_differ` says that the format cannot keep it, and the
// range or the shares that the export carries.
template <typename TextsDiffer, typename SharesOf>
void CheckReadsBack(const char* format, const std::string& written,
                    const ImportedTable& back, const ExportTable& exported,
                    TextsDiffer texts_differ, SharesOf shares_of,
                    std::string_view input) {
  const std::string what = std::string(format) + " export " +
                           Quoted(written, 300) + " of " + Quoted(input, 300) +
                           " read back as " + Described(back);
  FUZZ_CHECK(back.problems.empty(), what);
  FUZZ_CHECK(back.entries.size() == exported.rows.size(), what);
  for (std::size_t i = 0; i < back.entries.size(); ++i) {
    const ExportRow& row = exported.rows[i];
    // A result read with a range of its own keeps exactly the exported one.
    if (const std::optional<DieRange>& range = back.entries[i].range)
      FUZZ_CHECK(range->low == row.range.low && range->high == row.range.high,
                 what);
    else
      FUZZ_CHECK(back.entries[i].shares == shares_of(row), what);
    if (!HasTerminalControl(row.text) && !texts_differ(row.text))
      FUZZ_CHECK(back.entries[i].text == row.text, what);
  }
}

// The properties of every reader on any bytes.
inline void CheckImport(TableFormat format, std::string_view bytes,
                        const std::string& path) {
  const SourceTable table = ReadTableAs(format, bytes, path);
  const int lines = MostLines(bytes);
  bool fatal = false;
  for (const TableProblem& problem : table.problems) {
    FUZZ_CHECK(problem.line >= 0 && problem.line <= lines,
               std::to_string(problem.line) + " " + problem.message + " in " +
                   Quoted(bytes));
    FUZZ_CHECK(!problem.message.empty(), Quoted(bytes));
    fatal = fatal || problem.fatal;
  }
  if (fatal) return;
  FUZZ_CHECK(!table.entries.empty() &&
                 table.entries.size() <=
                     static_cast<std::size_t>(kMostImportedResults),
             std::to_string(table.entries.size()) + " in " + Quoted(bytes));
  for (const SourceEntry& entry : table.entries) {
    FUZZ_CHECK(std::isfinite(entry.shares) && entry.shares > 0,
               ShareText(entry.shares) + " in " + Quoted(bytes));
    FUZZ_CHECK(entry.line >= 1 && entry.line <= lines,
               std::to_string(entry.line) + " in " + Quoted(bytes));
  }

  const ExportTable exported = Exported(table);
  const auto shares = [](const ExportRow& row) { return row.shares; };
  const auto width = [](const ExportRow& row) {
    return static_cast<float>(row.range.Width());
  };
  const std::string csv = CsvTable(exported);
  const auto kept = [](const std::string&) { return false; };
  CheckReadsBack("csv", csv, ReadCsvTable(csv, "untitled"), exported, kept,
                 shares, bytes);
  const std::string md = MarkdownTable(exported);
  const ImportedTable md_back = ReadMarkdownTable(md, "untitled");
  CheckReadsBack("md", md, md_back, exported, HasNoteLink, width, bytes);
  if (!IsBlank(table.title) && !HasTerminalControl(table.title) &&
      !HasNoteLink(table.title))
    FUZZ_CHECK(md_back.title == table.title,
               Quoted(md, 300) + " gave the title " + Quoted(md_back.title));
  const std::string json = FoundryJson(exported);
  const ImportedTable json_back = ReadFoundryTable(json, "untitled");
  // Foundry's reader reads enrichers ("@UUID[...]{label}") as labels.
  CheckReadsBack(
      "json", json, json_back, exported,
      [](const std::string& text) {
        return IsBlank(text) || EnricherLabels(text) != text;
      },
      width, bytes);
  if (!IsBlank(table.title))
    FUZZ_CHECK(
        json_back.title == table.title,
        Quoted(json, 300) + " gave the title " + Quoted(json_back.title));
}

}  // namespace fuzz
