#include "app/reader.h"

#include <vector>

#include "app/model.h"
#include "files/select.h"
#include "toolkit/disk.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"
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

// The title and the entry lines as the file holds them. The next line is
// read before the end is tested, so a file that ends right after its title
// fails here; the first line without "{" ends the table and nothing after it
// is read. One entry line beyond the 200 is enough to refuse the table.
std::vector<std::string> ReadTableLines() {
  std::vector<std::string> lines = {ReadLine(kTableChannel)};
  for (;;) {
    std::string line = ReadLine(kTableChannel);
    if (line.find('{') == std::string::npos) break;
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

}  // namespace

void ReadTableInput(std::string path) {
  if (path.empty())
    path = SelectFile("Select input file to load", CurrentDirectory(), "TIN",
                      "N");
  if (path.empty()) return;
  TableHeader = BlankHeader;
  OpenForInput(path, kTableChannel);
  const std::vector<std::string> lines = ReadTableLines();
  const Encoding encoding = EncodingOf(lines);
  TableHeader.encoding = encoding;
  TableHeader.title = DecodeText(WithoutByteOrderMark(lines.front()), encoding);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string line = DecodeText(lines[i], encoding);
    const int open = Position(line, "{");
    // No "}", or one before the "{", makes the length negative.
    const int length = Position(line, "}") - 1 - open;
    if (length < 0) RaiseError(kIllegalFunctionCall, kModule);
    if (TableHeader.records >= kMaxEntries) RaiseError(kTooManyEntries, kModule);
    TableHeader.records += 1;
    TableEntry& entry =
        EntryTable[static_cast<std::size_t>(WholeNumber(TableHeader.records))];
    entry.result = Left(line, open - 1);
    entry.shares = NumberValue(Mid(line, open + 1, length));
  }
  CloseChannel(kTableChannel);
  TableLoaded = 1;
  // The ranges in the entries belong to the table generated before: until the
  // new one is generated there is nothing to view or write.
  TableGenerated = 0;
}
