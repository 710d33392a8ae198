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
  std::string& text;  // W is its length
  int row;
  int column;
  int room;  // the columns from the field's start to column 80
  bool growing;
  int position = 1;
  int offset = 0;  // the characters scrolled out to the left
  bool insert = false;
};

int Width(const Field& field) { return static_cast<int>(field.text.size()); }

// The part of the text on the screen moves no further than it must to hold
// the editing position, so a field that fits never moves.
int ShowWindow(Field& field) {
  const int visible = std::max(0, std::min(Width(field), field.room));
  field.offset = std::min(field.offset, field.position - 1);
  field.offset = std::max({field.offset, field.position - visible, 0});
  return visible;
}

void Draw(Field& field) {
  const int visible = ShowWindow(field);
  MoveCursor(field.row, field.column);
  SetColour(kBlack, kWhite);
  const bool secret = ModeWord == "SECRET";
  const std::string shown = secret ? Masked(field.text) : field.text;
  const std::string_view on_screen = std::string_view(shown).substr(
      static_cast<std::size_t>(field.offset), static_cast<std::size_t>(visible));
  Print(on_screen, secret ? Ending::Line : Ending::None);
  SetColour(kCyan, kBlack);
  PrintLine();
  MoveCursor(field.row, field.column + std::max(field.position, 1) - 1 - field.offset);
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
  const bool grows = field.growing && Width(field) < kMaxStringLength;
  if (field.insert) {
    text.insert(at, 1, ch);
    // A growing field keeps the character pushed off its end.
    if (!grows || text.back() == ' ') text.pop_back();
  } else {
    text[at] = ch;
  }
  ++field.position;
  if (grows && field.position > Width(field)) text.push_back(' ');
}

}  // namespace

std::string EditField(std::string& text, int& row, int& column, FieldLength length) {
  if (row == 0) row = CursorRow();
  if (column == 0) column = CursorColumn();
  Field field{text, row, column, kScreenColumns + 1 - column, length == FieldLength::Growing};
  for (;;) {
    field.position = std::min(std::max(field.position, 1), Width(field));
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
