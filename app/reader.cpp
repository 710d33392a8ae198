#include "app/reader.h"

#include <vector>

#include "app/model.h"
#include "app/table_lines.h"
#include "files/select.h"
#include "toolkit/disk.h"
#include "toolkit/run_error.h"

namespace {

constexpr const char* kModule = "READER";
constexpr int kTableChannel = 1;
// The table holds 200 entries; a longer file is refused, not cut short. The
// error is the application's own: the report learns its message here,
// before any reading can raise it.
const int kTooManyEntries =
    RegisterErrorMessage(200, "Too many entries in table (at most 200)");

// The table as read, before it replaces the model.
struct ReadTable {
  TableHeaderRecord header = BlankHeader;
  std::vector<TableEntry> entries;
};

// Pre: the file is open on the table channel.
void ReadLines(ReadTable& table) {
  table.header.title = ReadLine(kTableChannel);
  // The next line is read before the end is tested, so a file that ends
  // right after its title fails here; the first line without "{" ends the
  // table and nothing after it is read.
  for (;;) {
    const TableLine line = ParseTableLine(ReadLine(kTableChannel));
    if (line.kind == LineKind::kEndOfTable) break;
    if (line.kind == LineKind::kBracesOutOfOrder) RaiseError(kIllegalFunctionCall, kModule);
    if (table.entries.size() >= kMaxEntries) RaiseError(kTooManyEntries, kModule);
    TableEntry& entry = table.entries.emplace_back();
    entry.result = line.result;
    entry.shares = line.shares;
    if (AtEnd(kTableChannel)) break;
  }
}

}  // namespace

void ReadTableInput(std::string path) {
  if (path.empty())
    path = SelectFile("Select input file to load", CurrentDirectory(), "TIN",
                      "N");
  if (path.empty()) return;
  // The table is read aside and replaces the model only once it is
  // complete: a load that fails keeps the earlier table.
  ReadTable table;
  OpenForInput(path, kTableChannel);
  try {
    ReadLines(table);
  } catch (const RunTimeError& error) {
    if (error.file()) throw;
    // A fault found in a line (its braces, its number, one entry too many)
    // names that line of the file.
    RaiseError(error.number(), error.module().c_str(), ChannelFile(kTableChannel));
  }
  CloseChannel(kTableChannel);

  TableHeader = table.header;
  TableHeader.records = static_cast<float>(table.entries.size());
  // The entries' ranges stay until the next generation replaces them.
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    EntryTable[i + 1].result = table.entries[i].result.str();
    EntryTable[i + 1].shares = table.entries[i].shares;
  }
  TableLoaded = 1;
  // The ranges in the entries belong to the table generated before: until the
  // new one is generated there is nothing to view or write.
  TableGenerated = 0;
}
