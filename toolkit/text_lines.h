// The line rule of text files, one for the disk services' line input and
// for every reader of a file's bytes, so that no two read a file differently.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The longest line a text file may hold: the string limit. A longer one is
// "Out of string space" on the line that holds it.
inline constexpr std::size_t kLongestLine = 32767;

// A text file's lines as the disk services read them: the data ends at the
// first Ctrl-Z; a line ends at CR LF, at CR or at LF; code 0 is dropped from
// a line, though a line of only code 0 is still a line; a last line without
// a line end counts.
std::vector<std::string> SplitTextLines(std::string_view bytes);

// The bytes before the first Ctrl-Z, which ends a text file's data.
std::string_view TextData(std::string_view bytes);
