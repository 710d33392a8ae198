#include "app/table_lines.h"

namespace {

constexpr char kCtrlZ = 26;

}  // namespace

TableLine SplitTableLine(std::string_view line) {
  TableLine parsed;
  // "{" and "}" are single bytes in both encodings, so byte positions cut
  // the same texts as character positions.
  const std::size_t open = line.find('{');
  if (open == std::string_view::npos) return parsed;
  const std::size_t close = line.find('}');
  if (close == std::string_view::npos || close < open) {
    parsed.kind = LineKind::kBracesOutOfOrder;
    return parsed;
  }
  parsed.kind = LineKind::kEntry;
  parsed.result = line.substr(0, open);
  parsed.share_text = line.substr(open + 1, close - open - 1);
  return parsed;
}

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
