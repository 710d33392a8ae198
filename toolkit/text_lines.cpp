#include "toolkit/text_lines.h"

#include <algorithm>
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

// Where the next byte of one value stands, found again only once the
// reading has passed it: each byte is looked at once for each value, so
// long lines and lines of CR alone both cost one pass.
class NextByte {
 public:
  NextByte(std::string_view data, char byte)
      : data_(data), byte_(byte), found_(Find(0)) {}
  // The first position of the byte at or after `at`, or the data's size.
  std::size_t From(std::size_t at) {
    if (found_ < at) found_ = Find(at);
    return found_;
  }

 private:
  std::size_t Find(std::size_t at) const {
    if (at >= data_.size()) return data_.size();
    const void* hit = std::memchr(data_.data() + at, byte_, data_.size() - at);
    return hit == nullptr ? data_.size()
                          : static_cast<std::size_t>(
                                static_cast<const char*>(hit) - data_.data());
  }

  std::string_view data_;
  char byte_;
  std::size_t found_;
};

}  // namespace

std::string_view TextData(std::string_view bytes) {
  return bytes.substr(0, bytes.find(kCtrlZ));
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  LineSplitter splitter;
  splitter.Feed(bytes);
  return splitter.Finish();
}

// TakeLine's rule, each run of plain bytes copied in one piece: a table's
// lines are long and hold few ends.
void LineSplitter::Feed(std::string_view bytes) {
  if (ended_) return;
  const std::string_view data = TextData(bytes);
  ended_ = data.size() < bytes.size();
  NextByte line_feed(data, '\n');
  NextByte carriage_return(data, '\r');
  NextByte code_zero(data, '\0');
  std::size_t at = 0;
  while (at < data.size()) {
    if (!in_line_) {
      const bool rest_of_cr_lf = after_cr_ && data[at] == '\n';
      after_cr_ = false;
      if (rest_of_cr_lf) {
        ++at;
        continue;
      }
      lines_.emplace_back();
      in_line_ = true;
    }
    const std::size_t end = std::min(
        {line_feed.From(at), carriage_return.From(at), code_zero.From(at)});
    lines_.back().append(data, at, end - at);
    at = end;
    if (at == data.size()) break;
    const char c = data[at++];
    if (c == '\0') continue;
    in_line_ = false;
    after_cr_ = c == '\r';
  }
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
