#include "toolkit/text_lines.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char kCtrlZ = 26;

// The data of a whole text file in memory, as a source of TakeLine.
struct DataSource {
  std::string_view data;
  std::size_t at = 0;
  bool More() const { return at < data.size(); }
  char Peek() const { return data[at]; }
  void Next() { ++at; }
};

// The first byte from `at` that ends a line or is dropped from one (LF, CR,
// code 0), or the end: eight bytes at a time, since lines are long and such
// bytes rare.
std::size_t LineBreakAt(std::string_view data, std::size_t at) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  const auto has_zero_byte = [](std::uint64_t word) {
    return ((word - kOnes) & ~word & kHighBits) != 0;
  };
  while (at + 8 <= data.size()) {
    std::uint64_t word;
    std::memcpy(&word, data.data() + at, sizeof word);
    if (has_zero_byte(word) || has_zero_byte(word ^ (kOnes * '\n')) ||
        has_zero_byte(word ^ (kOnes * '\r')))
      break;
    at += 8;
  }
  while (at < data.size() && data[at] != '\n' && data[at] != '\r' &&
         data[at] != '\0')
    ++at;
  return at;
}

}  // namespace

std::string_view TextData(std::string_view bytes) {
  return bytes.substr(0, bytes.find(kCtrlZ));
}

// TakeLine's rule over data in memory, each run of plain bytes copied in
// one piece: a table's lines are long and hold few ends.
std::vector<std::string> SplitTextLines(std::string_view bytes) {
  const std::string_view data = TextData(bytes);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < data.size()) {
    std::string& line = lines.emplace_back();
    for (;;) {
      const std::size_t end = LineBreakAt(data, at);
      line.append(data, at, end - at);
      at = end;
      if (at == data.size()) break;
      const char c = data[at++];
      if (c == '\0') continue;
      if (c == '\r' && at < data.size() && data[at] == '\n') ++at;
      break;
    }
  }
  return lines;
}

int LineAt(std::string_view data, std::size_t offset) {
  DataSource source{data};
  int line = 1;
  std::string taken;
  while (source.More()) {
    TakeLine(source, taken);
    taken.clear();
    // A line that the data's end cut off goes on with the next byte.
    const char last = data[source.at - 1];
    if (source.at > offset || (last != '\n' && last != '\r')) break;
    ++line;
  }
  return line;
}
