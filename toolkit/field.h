// The single-line field editor.
#pragma once

#include <string>

// What typing at a field's last position does.
enum class FieldLength {
  Fixed,    // the width stays; each further character replaces the last one
  Growing,  // a blank is added at the end, so that no typed character is lost
};

// Edits `text` in place at its width on the screen from row, column (0: the
// cursor's, written back). A text longer than the room to column 80 scrolls
// within that room, showing the part that holds the editing position. Leaves
// the ending key's name in ModeWord and returns the text without trailing
// blanks.
std::string EditField(std::string& text, int& row, int& column,
                      FieldLength length = FieldLength::Fixed);
