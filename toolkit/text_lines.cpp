#include "toolkit/text_lines.h"

namespace {

constexpr char kCtrlZ = 26;

}  // namespace

std::string_view TextData(std::string_view bytes) {
  return bytes.substr(0, bytes.find(kCtrlZ));
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  const std::string_view data = TextData(bytes);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < data.size()) {
    std::string& line = lines.emplace_back();
    while (at < data.size()) {
      const char c = data[at++];
      if (c == '\r') {
        if (at < data.size() && data[at] == '\n') ++at;
        break;
      }
      if (c == '\n') break;
      if (c != '\0') line += c;
    }
  }
  return lines;
}
