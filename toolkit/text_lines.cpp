#include "toolkit/text_lines.h"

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

}  // namespace

std::string_view TextData(std::string_view bytes) {
  return bytes.substr(0, bytes.find(kCtrlZ));
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  DataSource source{TextData(bytes)};
  std::vector<std::string> lines;
  while (source.More()) TakeLine(source, lines.emplace_back());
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
