// The line rule of text files, one for the disk services' line input and
// for every reader of a file's bytes, so that no two read a file differently.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The longest line a text file may hold: the string limit. A longer one is
// "Out of string space" on the line that holds it.
inline constexpr std::size_t kLongestLine = 32767;

// Takes one line from a source of a text file's data, which ends at the
// first Ctrl-Z: a line ends at CR LF, at CR or at LF; code 0 is dropped from
// a line, though a line of only code 0 is still a line; the end of the data
// ends a last line. The source gives `bool More()` (a byte waits), `char
// Peek()` and `void Next()`. The line's characters are appended to `line`;
// false when they would exceed `longest`, the source then standing just past
// the first character too many. Pre: source.More().
template <class Source>
bool TakeLine(Source& source, std::string& line,
              std::size_t longest = std::string::npos) {
  while (source.More()) {
    const char c = source.Peek();
    source.Next();
    if (c == '\r') {
      if (source.More() && source.Peek() == '\n') source.Next();
      return true;
    }
    if (c == '\n') return true;
    if (c == '\0') continue;
    if (line.size() == longest) return false;
    line += c;
  }
  return true;
}

// A text file's lines as the disk services read them, however long.
std::vector<std::string> SplitTextLines(std::string_view bytes);

// The same lines from the data given a piece at a time, as a file is read:
// a CR LF may fall across two pieces, and nothing after a Ctrl-Z counts.
class LineSplitter {
 public:
  void Feed(std::string_view bytes);
  std::vector<std::string> Finish() { return std::move(lines_); }

 private:
  std::vector<std::string> lines_;
  bool in_line_ = false;   // the last line has begun and not ended
  bool after_cr_ = false;  // it ended at a CR, which takes an LF that follows
  bool ended_ = false;     // a Ctrl-Z ended the data
};

// The bytes before the first Ctrl-Z, which ends a text file's data.
std::string_view TextData(std::string_view bytes);

// The line (from 1) that holds the byte at `offset` of the data; an offset
// at the end is on the line a next byte would start or continue.
int LineAt(std::string_view data, std::size_t offset);
