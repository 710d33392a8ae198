#include "toolkit/text_lines.h"

#include <algorithm>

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
    // The bytes up to the next line end or code 0 go in at once.
    for (;;) {
      std::size_t end = data.find('\n', at);
      if (end == std::string_view::npos) end = data.size();
      end = std::min({end, data.substr(0, end).find('\r', at),
                      data.substr(0, end).find('\0', at)});
      line.append(data, at, end - at);
      at = end;
      if (at == data.size()) break;
      const char c = data[at++];
      if (c == '\r') {
        if (at < data.size() && data[at] == '\n') ++at;
        break;
      }
      if (c == '\n') break;
    }
  }
  return lines;
}
