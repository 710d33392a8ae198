#include "toolkit/field.h"

#include <algorithm>

#include "platform/pc_keys.h"
#include "toolkit/console.h"
#include "toolkit/prompts.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"

namespace {

constexpr const char* kModule = "FIELD";

using namespace keys;

// The ending keys and the names they leave in ModeWord.
const char* EndingName(const std::string& key) {
  if (key == kEnter) return "";
  if (key == kCtrlQ) return "CTRLQ";
  if (key == kF10) return "F10";
  if (key == kTab || key == kDown) return "TAB";
  if (key == kShiftTab || key == kUp) return "BACKTAB";
  return nullptr;
}

std::string Masked(const std::string& text) {
  std::string masked = text;
  for (char& ch : masked)
    if (ch != ' ') ch = '*';
  return masked;
}

struct Field {
  std::string& text;
  int row;
  int column;
  int width;    // W, the text's length
  int visible;  // the columns of the field that lie on the screen
  int position = 1;
  bool insert = false;
};

void Draw(Field& field) {
  MoveCursor(field.row, field.column);
  SetColour(kBlack, kWhite);
  const bool secret = ModeWord == "SECRET";
  const std::string shown = secret ? Masked(field.text) : field.text;
  const std::string_view on_screen =
      std::string_view(shown).substr(0, static_cast<std::size_t>(field.visible));
  Print(on_screen, secret ? Ending::Line : Ending::None);
  SetColour(kCyan, kBlack);
  PrintLine();
  MoveCursor(field.row, field.column + std::max(field.position, 1) - 1);
  SetColour(kBlack, field.insert ? kLightRed : kLightGreen);
  // An empty field has no character to show: the console's rule for a
  // position below 1.
  if (field.position < 1) RaiseError(kIllegalFunctionCall, kModule);
  Print(shown.substr(static_cast<std::size_t>(field.position - 1), 1));
}

// Word right: the first character after a blank, from P on.
int WordRight(const std::string& text, int position) {
  bool blank_seen = false;
  for (int i = position; i <= static_cast<int>(text.size()); ++i) {
    if (text[i - 1] == ' ')
      blank_seen = true;
    else if (blank_seen)
      return i;
  }
  return position;
}

// Word left: back to just after the second blank met (the starting
// position counted), or to position 1.
int WordLeft(const std::string& text, int position) {
  int blanks = 0;
  for (int i = position; i > 1; --i) {
    if (text[i - 1] == ' ') ++blanks;
    if (blanks == 2) return i + 1;
  }
  return 1;
}

void ShiftLeftInto(std::string& text, int to) {
  text.erase(static_cast<std::size_t>(to - 1), 1);
  text.push_back(' ');
}

void Type(Field& field, char ch) {
  std::string& text = field.text;
  const auto at = static_cast<std::size_t>(field.position - 1);
  if (field.insert) {
    text.insert(at, 1, ch);
    text.pop_back();
  } else {
    text[at] = ch;
  }
  ++field.position;
}

}  // namespace

std::string EditField(std::string& text, int& row, int& column) {
  if (row == 0) row = CursorRow();
  if (column == 0) column = CursorColumn();
  const int width = static_cast<int>(text.size());
  // A field running past column 80 is shown up to column 80 and edited there;
  // its further characters stay in the text unseen.
  Field field{text, row, column, width,
              std::min(width, kScreenColumns + 1 - column)};
  for (;;) {
    field.position = std::min(std::max(field.position, 1), field.visible);
    Draw(field);
    const std::string key = NextKey();
    if (const char* name = EndingName(key)) {
      ModeWord = name;
      break;
    }
    if (key == kRight) {
      ++field.position;
    } else if (key == kLeft) {
      --field.position;
    } else if (key == kIns) {
      field.insert = !field.insert;
    } else if (key == kCtrlRight) {
      field.position = WordRight(text, field.position);
    } else if (key == kCtrlLeft) {
      field.position = WordLeft(text, field.position);
    } else if (key == kBackspace) {
      if (field.position > 1) ShiftLeftInto(text, --field.position);
    } else if (key == kDel) {
      ShiftLeftInto(text, field.position);
    } else if (key == kCtrlY) {
      text.assign(text.size(), ' ');
    } else {
      Type(field, key[0]);
    }
  }
  SetColour(kWhite, kBlack);
  return TrimRight(text);
}
