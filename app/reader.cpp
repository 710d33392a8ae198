#include "app/reader.h"

#include "app/core_model.h"
#include "app/model.h"
#include "files/select.h"
#include "table/kept_ranges.h"
#include "table/parser.h"
#include "table/table_import.h"
#include "table/tin_writer.h"
#include "toolkit/disk.h"
#include "toolkit/path_text.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"
#include "toolkit/text_lines.h"

namespace {

constexpr const char* kModule = "READER";
constexpr int kTableChannel = 1;

// The lines that a table can hold: the title, one entry beyond the 200
// that refuses the table, and the line that ends it, each within the line
// limit. Nothing after them is needed, so a file's tail is never read.
constexpr std::size_t kMostTableBytes = (kMaxEntries + 3) * (kLongestLine + 2);

// Another tool's table is read whole, up to the size the command line
// reads; past it the file is refused unread.
constexpr std::size_t kMostImportedBytes = std::size_t{64} << 20;

const int kNotLoadable =
    RegisterErrorMessage(203, "Table of another format cannot be loaded");

LoadCuts g_cuts;
LoadOrigin g_origin;

// The model keeps a text's first columns; what is cut is told on the menu.
bool Cut(std::string_view text, int columns) {
  return TextWidth(TrimRight(text)) > columns;
}

LoadCuts CutsOf(const SourceTable& table) {
  LoadCuts cuts;
  cuts.results = static_cast<int>(table.entries.size());
  cuts.title_cut = Cut(table.title, kTitleWidth);
  for (const SourceEntry& entry : table.entries)
    if (Cut(entry.result, kResultWidth)) ++cuts.cut_results;
  return cuts;
}

// The first fault of the table stops the load with its run-time error,
// naming its line and saying what is wrong there: the line rule's faults as
// the line input raises them, the number rules' in their module, the entry
// line's own in the reader's.
[[noreturn]] void RaiseStop(const LoadStop& stop) {
  if (stop.rule == LoadStop::Rule::kLineInput)
    RaiseLineFault(kTableChannel, stop.error, stop.line, stop.message);
  FileContext file = ChannelFile(kTableChannel);
  file.line = stop.line;
  file.problem = stop.message;
  RaiseError(
      stop.error,
      stop.rule == LoadStop::Rule::kNumber ? stop.module.c_str() : kModule,
      file);
}

// The refusal names what stops the table, and the command that writes it
// as a table-input file: at once, for a table to be cut to the model's
// size, or once what stops it is mended.
enum class Remedy { kCut, kMend };
[[noreturn]] void Refuse(FileContext file, const std::string& why,
                         Remedy remedy = Remedy::kMend) {
  const std::string host =
      file.host_path.empty() ? file.dos_path : file.host_path;
  const std::string tin =
      JoinPath(ParentOf(host), std::string(StemOf(host)) + ".TIN");
  const std::string command =
      "dicewright export " + host + " --format tin -o " + tin;
  file.line = 0;
  file.problem =
      remedy == Remedy::kCut
          ? why + "; " + command + " writes it as a table-input file to cut"
          : why + "; once that is mended, " + command +
                " writes it as a table-input file";
  RaiseError(kNotLoadable, kModule, file);
}

// "line 4: message", or the message of the file as a whole.
std::string AtItsLine(const TableProblem& problem) {
  return problem.line > 0
             ? "line " + std::to_string(problem.line) + ": " + problem.message
             : problem.message;
}

// The table as the command line reads it, made the table-input file that
// its export writes: each result with its shares, or its range's width.
SourceTable ImportedAsTableInput(TableFormat format, const std::string& path,
                                 LoadOrigin& origin) {
  OpenForInput(path, kTableChannel);
  const FileContext file = ChannelFile(kTableChannel);
  const std::string bytes = ReadText(kTableChannel, kMostImportedBytes + 1);
  CloseChannel(kTableChannel);
  if (bytes.size() > kMostImportedBytes)
    Refuse(file, "the file is larger than 64 MiB");
  const SourceTable imported = ReadTableAs(
      format, bytes, file.host_path.empty() ? path : file.host_path);
  for (const TableProblem& problem : imported.problems)
    if (problem.fatal) Refuse(file, AtItsLine(problem));
  // Ranges that the command line would not roll are not laid anew here.
  const bool ranged = HasOwnRanges(imported);
  if (ranged)
    for (const TableProblem& problem : KeepOwnRanges(imported).problems)
      if (problem.fatal) Refuse(file, AtItsLine(problem));
  if (imported.entries.size() > static_cast<std::size_t>(kMaxEntries))
    Refuse(file,
           "it has " + std::to_string(imported.entries.size()) +
               " results, and a table holds at most " +
               std::to_string(kMaxEntries),
           Remedy::kCut);
  ExportTable exported;
  exported.title = imported.title;
  for (const SourceEntry& entry : imported.entries)
    exported.rows.push_back({{}, entry.result, entry.shares, {}, 0});
  const TableInputText tin = TableInputFile(exported);
  if (!tin.refusal.empty())
    Refuse(file,
           (tin.refused_row ? "result " + std::to_string(*tin.refused_row + 1)
                            : std::string("the title")) +
               " " + tin.refusal);
  SourceTable table = ReadSourceTable(tin.bytes);
  if (table.stop) Refuse(file, table.stop->message);
  origin = {TableFormatTitle(format), ranged};
  return table;
}

}  // namespace

void ReadTableInput(std::string path) {
  if (path.empty())
    path =
        SelectFile("Select input file to load", CurrentDirectory(), "TIN", "N");
  if (path.empty()) return;
  if (const TableFormat format = TableFormatOfPath(path);
      format != TableFormat::kTin) {
    LoadOrigin origin;
    const SourceTable table = ImportedAsTableInput(format, path, origin);
    FillModel(table);
    g_cuts = CutsOf(table);
    g_origin = std::move(origin);
    TableGenerated = 0;
    return;
  }
  // The table is parsed aside and replaces the model only once it is
  // complete: a load that fails keeps the earlier table. The channel's own
  // failures name the file and line themselves.
  OpenForInput(path, kTableChannel);
  const SourceTable table =
      ReadSourceTable(ReadText(kTableChannel, kMostTableBytes));
  if (table.stop) RaiseStop(*table.stop);
  CloseChannel(kTableChannel);

  // The entries' ranges stay until the next generation replaces them.
  FillModel(table);
  g_cuts = CutsOf(table);
  g_origin = LoadOrigin{};
  // The ranges in the entries belong to the table generated before: until the
  // new one is generated there is nothing to view or write.
  TableGenerated = 0;
}

const LoadCuts& LastLoadCuts() { return g_cuts; }

const LoadOrigin& LastLoadOrigin() { return g_origin; }

void ResetReader() {
  g_cuts = LoadCuts{};
  g_origin = LoadOrigin{};
}
