// The single-line field editor.
#pragma once

#include <string>

// Edits `text` in place at its width on the screen from row, column (0: the
// cursor's, written back). Leaves the ending key's name in ModeWord and
// returns the text without trailing blanks.
std::string EditField(std::string& text, int& row, int& column);
