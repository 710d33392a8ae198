#include "app/cli_tables.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "app/cli_ranges.h"
#include "app/nested_reader.h"
#include "platform/hostfs.h"
#include "table/table_import.h"
#include "toolkit/path_text.h"
#include "toolkit/run_error.h"
#include "toolkit/text_lines.h"

namespace cli {

namespace {

constexpr const char* kTooLarge = "larger than 64 MiB, which no table is";

// The room of each read when a file is split into lines as it is read.
constexpr std::size_t kLinePiece = 16384;

}  // namespace

FileBytes ReadOpened(int handle, std::uint64_t size, LineSplitter* lines) {
  FileBytes file;
  // Kept whole, the bytes are read into the text itself, as much room as
  // the file had when it was opened and a byte more: a file that has not
  // changed takes one read and one more that finds its end, and no page is
  // touched twice. Split, each piece is read into the same room.
  std::size_t filled = 0;
  std::size_t total = 0;
  file.bytes.resize(lines != nullptr
                        ? kLinePiece
                        : static_cast<std::size_t>(std::min<std::uint64_t>(
                              size, kLargestTableFile)) +
                              1);
  for (;;) {
    if (filled == file.bytes.size())
      file.bytes.resize(file.bytes.size() + kReadChunk);
    const hostfs::ReadResult read = hostfs::ReadSome(
        handle, file.bytes.data() + filled, file.bytes.size() - filled);
    if (read.error != kOk) {
      file.error = ErrorMessage(read.error);
      break;
    }
    if (read.count == 0) break;
    total += read.count;
    if (total > kLargestTableFile) {
      file.error = kTooLarge;
      break;
    }
    if (lines != nullptr)
      lines->Feed(std::string_view(file.bytes.data(), read.count));
    else
      filled += read.count;
  }
  file.bytes.resize(filled);
  hostfs::CloseFile(handle);
  return file;
}

namespace {

// The file's bytes; with `lines`, handed to them a piece at a time instead
// and not kept, so that the file's bytes are never held whole beside its
// lines.
FileBytes ReadHostFile(const std::string& path, LineSplitter* lines = nullptr) {
  const hostfs::Opened opened = hostfs::OpenForReading(path);
  if (opened.error != kOk) return {"", ErrorMessage(opened.error)};
  return ReadOpened(opened.handle, opened.size, lines);
}

FileBytes ReadStream(ByteSource& in) {
  FileBytes file;
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    const long got = in.Read(chunk.data(), chunk.size());
    if (got < 0) {
      file.error = "the read failed";
      return file;
    }
    if (got == 0) return file;
    file.bytes.append(chunk, 0, static_cast<std::size_t>(got));
    if (file.bytes.size() > kLargestTableFile) {
      file.error = kTooLarge;
      return file;
    }
  }
}

std::string Shown(const std::string& path) {
  return path == kStandardInput ? kStandardInputName : path;
}

// Nested tables of standard input are found from the working directory.
std::string Directory(const std::string& path) {
  return path == kStandardInput ? std::string() : std::string(ParentOf(path));
}

// An untitled table is called by its file's name without the extension
// ("Tavern Names" for "Tavern Names.tin"), shown as a terminal shows it so
// that any name is valid text; standard input has no name to give.
std::string NameOfTableFile(const std::string& path) {
  if (path == kStandardInput) return "Untitled table";
  return VisibleText(std::string(StemOf(path)));
}

void ReportFatal(const Invocation& run, const std::string& path,
                 const std::vector<TableProblem>& problems) {
  for (const TableProblem& problem : problems)
    if (problem.fatal)
      run.err << "dicewright: " << Located(path, problem) << "\n";
}

}  // namespace

std::string Located(const std::string& path, const TableProblem& problem) {
  return VisibleText(
      path + (problem.line > 0 ? ":" + std::to_string(problem.line) : "") +
      ": " + problem.message);
}

Prepared NamedTable(const std::string& path) {
  Prepared prepared;
  prepared.path = Shown(path);
  prepared.host_path = path == kStandardInput ? "" : path;
  prepared.directory = Directory(path);
  return prepared;
}

std::optional<SourceTable> ReadTable(const Invocation& run,
                                     const std::string& path,
                                     Problems problems) {
  const TableFormat format =
      run.options.from ? *run.options.from : TableFormatOfPath(path);
  // A table-input file is split into its lines as it is read.
  LineSplitter lines;
  const bool split = format == TableFormat::kTin && path != kStandardInput;
  FileBytes file = path == kStandardInput
                       ? ReadStream(run.in)
                       : ReadHostFile(path, split ? &lines : nullptr);
  if (!file.error.empty()) {
    run.err << "dicewright: " << VisibleText(Shown(path)) << ": " << file.error
            << "\n";
    return std::nullopt;
  }
  if (split) return ReadTableLines(lines.Finish(), problems);
  if (path != kStandardInput || run.options.from)
    return ReadTableAs(format, file.bytes, Shown(path));
  // Standard input has no name to tell its format; a wrong guess says how
  // to give it.
  const TableFormat guess = GuessTableFormat(file.bytes);
  SourceTable table = ReadTableAs(guess, file.bytes, Shown(path));
  if (!table.Loads())
    table.problems.push_back({0,
                              std::string("standard input was read as ") +
                                  TableFormatTitle(guess) +
                                  ", by its first lines; --from " +
                                  kTableFormatList + " names its format",
                              true});
  return table;
}

std::optional<Prepared> Prepare(const Invocation& run, const std::string& path,
                                SourceTexts texts, Problems problems) {
  std::optional<SourceTable> table = ReadTable(run, path, problems);
  if (!table) return std::nullopt;
  Prepared prepared = NamedTable(path);
  prepared.source = std::move(*table);
  if (!prepared.source.Loads()) {
    ReportFatal(run, prepared.path, prepared.source.problems);
    return std::nullopt;
  }
  const Ranges ranges =
      MakeRanges(prepared.source, run.options, prepared.path, run.err);
  ReportFatal(run, prepared.path, ranges.problems);
  if (!ranges.made) return std::nullopt;
  prepared.table = texts == SourceTexts::kMoved
                       ? TableToExport(std::move(prepared.source), ranges)
                       : TableToExport(prepared.source, ranges);
  prepared.dice = ranges.dice;
  prepared.table.untitled_name = NameOfTableFile(path);
  return prepared;
}

TableSet Nesting(const Invocation& run) {
  // The rolls reach a terminal: their texts show control characters as
  // pictures, made once as each table is loaded.
  return TableSet(NestedReader(run), VisibleText);
}

std::optional<std::size_t> AddToSet(TableSet& set, const Prepared& prepared,
                                    std::vector<std::string>& problems) {
  RolledTable table;
  table.path = prepared.path;
  table.table = prepared.table;
  table.dice = prepared.dice;
  for (const ExportRow& row : table.table.rows)
    table.widths.push_back(row.weight > 0 ? row.weight : row.range.Width());
  PlaceNamedTable(table, prepared.host_path, prepared.directory);
  return set.Add(std::move(table), prepared.source, problems);
}

}  // namespace cli
