#include "app/reader.h"

#include "app/core_model.h"
#include "app/model.h"
#include "files/select.h"
#include "table/parser.h"
#include "toolkit/disk.h"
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

LoadCuts g_cuts;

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

}  // namespace

void ReadTableInput(std::string path) {
  if (path.empty())
    path =
        SelectFile("Select input file to load", CurrentDirectory(), "TIN", "N");
  if (path.empty()) return;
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
  // The ranges in the entries belong to the table generated before: until the
  // new one is generated there is nothing to view or write.
  TableGenerated = 0;
}

const LoadCuts& LastLoadCuts() { return g_cuts; }

void ResetReader() { g_cuts = LoadCuts{}; }
