#include "app/reader.h"

#include "app/model.h"
#include "app/table_lines.h"
#include "files/select.h"
#include "toolkit/disk.h"
#include "toolkit/run_error.h"
#include "toolkit/values.h"

namespace {

constexpr const char* kModule = "READER";
constexpr int kTableChannel = 1;
// The table holds 200 entries; a longer file is refused, not cut short. The
// error is the application's own: the report learns its message here,
// before any reading can raise it.
const int kTooManyEntries =
    RegisterErrorMessage(200, "Too many entries in table (at most 200)");

}  // namespace

void ReadTableInput(std::string path) {
  if (path.empty())
    path = SelectFile("Select input file to load", CurrentDirectory(), "TIN",
                      "N");
  if (path.empty()) return;
  TableHeader = BlankHeader;
  OpenForInput(path, kTableChannel);
  TableHeader.title = ReadLine(kTableChannel);
  // The next line is read before the end is tested, so a file that ends
  // right after its title fails here; the first line without "{" ends the
  // table and nothing after it is read.
  for (;;) {
    const TableLine line = ParseTableLine(ReadLine(kTableChannel));
    if (line.kind == LineKind::kEndOfTable) break;
    if (line.kind == LineKind::kBracesOutOfOrder) RaiseError(kIllegalFunctionCall, kModule);
    if (TableHeader.records >= kMaxEntries) RaiseError(kTooManyEntries, kModule);
    TableHeader.records += 1;
    TableEntry& entry =
        EntryTable[static_cast<std::size_t>(WholeNumber(TableHeader.records))];
    entry.result = line.result;
    entry.shares = line.shares;
    if (AtEnd(kTableChannel)) break;
  }
  CloseChannel(kTableChannel);
  TableLoaded = 1;
  // The ranges in the entries belong to the table generated before: until the
  // new one is generated there is nothing to view or write.
  TableGenerated = 0;
}
