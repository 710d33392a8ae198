// The table-input reader on arbitrary bytes: it either loads a table that
// keeps to the model's limits and holds exactly what the line rules give,
// or it raises the run-time error that the first fault in the file calls
// for, names the line of that fault and leaves the model as it was.
#include <string>
#include <vector>

#include "app/model.h"
#include "app/reader.h"
#include "fuzz/fuzz_support.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"
#include "toolkit/text_lines.h"
#include "toolkit/values.h"

namespace {

// What the reader must do with these lines: the error it raises (0: none)
// and the line it names, or the entry lines it loads and the encoding of
// the table.
struct Expected {
  int error = 0;
  std::vector<std::string> entries;
  int line = 0;
  Encoding encoding = Encoding::kCp437;
};

// The table's lines are read first, up to the first line without "{" (or
// one entry line beyond the 200), and then taken apart.
Expected Expect(const std::vector<std::string>& lines) {
  Expected expected;
  auto fits = [&](std::size_t i) { return lines[i].size() <= kLongestLine; };
  if (lines.empty()) return {62, {}, 1};
  if (!fits(0)) return {14, {}, 1};
  std::vector<std::string> table;
  for (std::size_t i = 1;; ++i) {
    expected.line = static_cast<int>(i) + 1;
    if (i >= lines.size()) {
      expected.error = 62;
      return expected;
    }
    if (!fits(i)) {
      expected.error = 14;
      return expected;
    }
    if (lines[i].find('{') == std::string::npos) break;
    table.push_back(lines[i]);
    if (table.size() > static_cast<std::size_t>(kMaxEntries) ||
        i + 1 == lines.size())
      break;
  }
  std::string bytes(WithoutByteOrderMark(lines[0]));
  for (const std::string& line : table) bytes += "\n" + line;
  expected.encoding = DetectEncoding(bytes);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string& line = table[i];
    expected.line = static_cast<int>(i) + 2;
    const std::size_t open = line.find('{');
    const std::size_t close = line.find('}');
    if (close == std::string::npos || close < open) {
      expected.error = 5;
      return expected;
    }
    if (expected.entries.size() == static_cast<std::size_t>(kMaxEntries)) {
      expected.error = 200;
      return expected;
    }
    // The shares' text may overflow a single.
    try {
      NumberValue(line.substr(open + 1, close - open - 1));
    } catch (const RunTimeError& raised) {
      expected.error = raised.number();
      return expected;
    }
    expected.entries.push_back(line);
  }
  return expected;
}

// A field of the model: decoded, cut to its columns at a whole character
// and filled with blanks.
std::string Fixed(std::string_view bytes, Encoding encoding, int width) {
  return FitToWidth(DecodeText(bytes, encoding), width);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::FreshDisk();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::WriteHostFile("t.tin", bytes);
  const std::vector<std::string> lines = SplitTextLines(bytes);
  const Expected expected = Expect(lines);

  int error = 0;
  int line = 0;
  try {
    ReadTableInput("T:\\T.TIN");
  } catch (const RunTimeError& raised) {
    error = raised.number();
    line = raised.file() ? raised.file()->line : -1;
  }
  CloseAllChannels();
  FUZZ_CHECK(error == expected.error, "raised " + std::to_string(error) +
                                          ", expected " +
                                          std::to_string(expected.error) +
                                          " for " + fuzz::Quoted(bytes));
  if (error != 0) {
    FUZZ_CHECK(line == expected.line, "named line " + std::to_string(line) +
                                          ", expected " +
                                          std::to_string(expected.line) +
                                          " for " + fuzz::Quoted(bytes));
    FUZZ_CHECK(TableLoaded == 0 && TableHeader.records == 0,
               "a failed load changed the model");
    return 0;
  }

  FUZZ_CHECK(TableLoaded == 1, "not loaded");
  const int records = WholeNumber(TableHeader.records);
  FUZZ_CHECK(records >= 0 && records <= kMaxEntries, std::to_string(records));
  FUZZ_CHECK(static_cast<std::size_t>(records) == expected.entries.size(),
             std::to_string(records) + " records for " + fuzz::Quoted(bytes));
  FUZZ_CHECK(TableHeader.encoding == expected.encoding, "encoding");
  FUZZ_CHECK(TableHeader.title.str() == Fixed(WithoutByteOrderMark(lines[0]),
                                              expected.encoding, kTitleWidth),
             fuzz::Quoted(TableHeader.title.str()));
  for (int r = 1; r <= records; ++r) {
    const TableEntry& entry = EntryTable[static_cast<std::size_t>(r)];
    const std::string& text = expected.entries[static_cast<std::size_t>(r - 1)];
    const std::size_t open = text.find('{');
    const std::size_t close = text.find('}');
    FUZZ_CHECK(TextWidth(entry.result.str()) == kResultWidth, "result width");
    FUZZ_CHECK(
        entry.result.str() == Fixed(std::string_view(text).substr(0, open),
                                    expected.encoding, kResultWidth),
        fuzz::Quoted(entry.result.str()));
    const float shares = NumberValue(text.substr(open + 1, close - open - 1));
    FUZZ_CHECK(entry.shares == shares, fuzz::Quoted(text));
  }
  return 0;
}
