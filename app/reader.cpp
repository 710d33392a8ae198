#include "app/reader.h"

#include <vector>

#include "app/model.h"
#include "files/select.h"
#include "table/parser.h"
#include "toolkit/disk.h"
#include "toolkit/run_error.h"
#include "toolkit/text.h"
#include "toolkit/values.h"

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

// The title and the entry lines as the file holds them. The next line is
// read before the end is tested, so a file that ends right after its title
// fails here; the first line without "{" ends the table and nothing after it
// is read. One entry line beyond the 200 is enough to refuse the table.
std::vector<std::string> ReadTableLines() {
  std::vector<std::string> lines = {ReadLine(kTableChannel)};
  for (;;) {
    std::string line = ReadLine(kTableChannel);
    if (SplitTableLine(line).kind == LineKind::kEndOfTable) break;
    lines.push_back(std::move(line));
    if (lines.size() > kMaxEntries + 1 || AtEnd(kTableChannel)) break;
  }
  return lines;
}

// The table's lines tell its encoding: "{" and "}" are the same byte in
// either, and a byte-order mark before the title is no part of it.
Encoding EncodingOf(const std::vector<std::string>& lines) {
  std::string bytes(WithoutByteOrderMark(lines.front()));
  for (std::size_t i = 1; i < lines.size(); ++i) bytes += '\n' + lines[i];
  return DetectEncoding(bytes);
}

// The braces are checked before the count, and the share's number last.
void AddEntry(ReadTable& table, const std::string& text) {
  const TableLine line = SplitTableLine(text);
  if (line.kind == LineKind::kBracesOutOfOrder)
    RaiseError(kIllegalFunctionCall, kModule);
  if (table.entries.size() >= kMaxEntries) RaiseError(kTooManyEntries, kModule);
  TableEntry& entry = table.entries.emplace_back();
  entry.result = line.result;
  entry.shares = NumberValue(line.share_text);
}

// Pre: the file is open on the table channel.
void ReadLines(ReadTable& table) {
  const std::vector<std::string> lines = ReadTableLines();
  const Encoding encoding = EncodingOf(lines);
  table.header.encoding = encoding;
  table.header.title =
      DecodeText(WithoutByteOrderMark(lines.front()), encoding);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    try {
      AddEntry(table, DecodeText(lines[i], encoding));
    } catch (const RunTimeError& error) {
      // A fault found in a line (its braces, its number, one entry too many)
      // names that line of the file; the title is line 1.
      FileContext file = ChannelFile(kTableChannel);
      file.line = static_cast<int>(i) + 1;
      RaiseError(error.number(), error.module().c_str(), file);
    }
  }
}

}  // namespace

void ReadTableInput(std::string path) {
  if (path.empty())
    path =
        SelectFile("Select input file to load", CurrentDirectory(), "TIN", "N");
  if (path.empty()) return;
  // The table is read aside and replaces the model only once it is
  // complete: a load that fails keeps the earlier table. The channel's own
  // failures name the file and line themselves.
  ReadTable table;
  OpenForInput(path, kTableChannel);
  ReadLines(table);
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
