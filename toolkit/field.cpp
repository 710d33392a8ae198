#include "toolkit/field.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"
#include "toolkit/console.h"
#include "toolkit/prompts.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"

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

// The field's text as characters, each one character's bytes, so that
// positions count characters and no edit splits one.
using Characters = std::vector<std::string>;

Characters Split(std::string_view text) {
  Characters characters;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t size = CharacterAt(text, at).size;
    characters.emplace_back(text.substr(at, size));
    at += size;
  }
  return characters;
}

std::string Joined(const Characters& characters) {
  std::string text;
  for (const std::string& ch : characters) text += ch;
  return text;
}

// Every character other than a blank shows as "*", a wide one as two.
Characters Masked(const Characters& characters) {
  Characters masked = characters;
  for (std::string& ch : masked)
    if (ch != " ") ch = TextWidth(ch) == 2 ? "**" : "*";
  return masked;
}

// The field is W columns wide: W characters, fewer where some are wide.
struct Field {
  std::string& text;
  Characters characters;
  int row;
  int column;
  int width;  // W, the columns the text fills
  int room;   // the columns from the field's start to column 80
  bool growing;
  int position = 1;
  int offset = 0;  // the characters scrolled out to the left
  bool insert = false;
};

int Count(const Field& field) {
  return static_cast<int>(field.characters.size());
}

// After an edit the text fills the field's columns again: cut at a whole
// character, or filled with blanks; the caller's variable follows.
void Refit(Field& field) {
  field.text = FitToWidth(Joined(field.characters), field.width);
  field.characters = Split(field.text);
}

// The columns of the characters after `from` up to and including `to`.
int ColumnsBetween(const Characters& characters, int from, int to) {
  int columns = 0;
  for (int i = from + 1; i <= to; ++i) columns += TextWidth(characters[i - 1]);
  return columns;
}

// The part of the text on the screen moves no further than it must to hold
// the character at the editing position whole, so a field that fits never
// moves.
int ShowWindow(Field& field) {
  const int visible = std::max(0, std::min(field.width, field.room));
  const int last = std::max(field.position - 1, 0);  // the position's character
  // The furthest left the window can start and still hold it.
  int least = last;
  // The cursor takes a cell even on a character of no width of its own.
  int columns =
      field.position >= 1 ? std::max(1, TextWidth(field.characters[last])) : 0;
  while (least > 0) {
    const int before = TextWidth(field.characters[least - 1]);
    if (columns + before > visible) break;
    columns += before;
    --least;
  }
  field.offset = std::clamp(field.offset, least, last);
  return visible;
}

void Draw(Field& field) {
  const int visible = ShowWindow(field);
  MoveCursor(field.row, field.column);
  SetColour(kBlack, kWhite);
  const bool secret = ModeWord == "SECRET";
  const Characters shown = secret ? Masked(field.characters) : field.characters;
  const std::string text =
      Joined(Characters(shown.begin() + field.offset, shown.end()));
  // A wide character that the window's end would cut leaves a blank.
  Print(FitToWidth(text, visible), secret ? Ending::Line : Ending::None);
  SetColour(kCyan, kBlack);
  PrintLine();
  MoveCursor(field.row,
             field.column + ColumnsBetween(field.characters, field.offset,
                                           std::max(field.position, 1) - 1));
  SetColour(kBlack, field.insert ? kLightRed : kLightGreen);
  // An empty field has no character to show: the console's rule for a
  // position below 1.
  if (field.position < 1) RaiseError(kIllegalFunctionCall, kModule);
  // A field in column 80 has no room for a wide character.
  std::string under = shown[static_cast<std::size_t>(field.position - 1)];
  // A character of no width takes no cell: the cursor stands on the cell of
  // the next one that has width, or on a blank after the text.
  for (std::size_t next = static_cast<std::size_t>(field.position);
       TextWidth(under) == 0; ++next)
    under += next < shown.size() ? shown[next] : " ";
  Print(TextWidth(under) <= visible ? under : FitToWidth(under, visible));
}

// Word right: the first character after a blank, from P on.
int WordRight(const Characters& text, int position) {
  bool blank_seen = false;
  for (int i = position; i <= static_cast<int>(text.size()); ++i) {
    if (text[i - 1] == " ")
      blank_seen = true;
    else if (blank_seen)
      return i;
  }
  return position;
}

// Word left: back to just after the second blank met (the starting
// position counted), or to position 1.
int WordLeft(const Characters& text, int position) {
  int blanks = 0;
  for (int i = position; i > 1; --i) {
    if (text[i - 1] == " ") ++blanks;
    if (blanks == 2) return i + 1;
  }
  return 1;
}

void ShiftLeftInto(Field& field, int to) {
  field.characters.erase(field.characters.begin() + (to - 1));
  field.characters.push_back(" ");
  Refit(field);
}

// In insert mode the last character gives way, cut by Refit, unless the
// field grows: then a trailing blank gives way, or else the field widens.
// A growing field adds a blank when the position passes its end.
void Type(Field& field, const std::string& ch) {
  Characters& characters = field.characters;
  const auto at = static_cast<std::ptrdiff_t>(field.position - 1);
  const bool grows = field.growing && Count(field) < kMaxStringLength;
  if (field.insert) {
    characters.insert(characters.begin() + at, ch);
    if (grows && characters.back() == " ") characters.pop_back();
  } else {
    characters[static_cast<std::size_t>(at)] = ch;
  }
  ++field.position;
  if (grows) {
    if (field.position > Count(field)) characters.push_back(" ");
    field.width = std::max(field.width, TextWidth(Joined(characters)));
  }
  Refit(field);
}

}  // namespace

std::string EditField(std::string& text, int& row, int& column,
                      FieldLength length) {
  if (row == 0) row = CursorRow();
  if (column == 0) column = CursorColumn();
  Field field{text,
              Split(text),
              row,
              column,
              TextWidth(text),
              kScreenColumns + 1 - column,
              length == FieldLength::Growing};
  for (;;) {
    field.position = std::min(std::max(field.position, 1), Count(field));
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
      field.position = WordRight(field.characters, field.position);
    } else if (key == kCtrlLeft) {
      field.position = WordLeft(field.characters, field.position);
    } else if (key == kBackspace) {
      if (field.position > 1) ShiftLeftInto(field, --field.position);
    } else if (key == kDel) {
      ShiftLeftInto(field, field.position);
    } else if (key == kCtrlY) {
      field.characters.assign(static_cast<std::size_t>(field.width), " ");
      Refit(field);
    } else {
      // A typed character goes in whole; a two-character key gives its code 0.
      Type(field, key.substr(0, CharactersSize(key, 1)));
    }
  }
  SetColour(kWhite, kBlack);
  return TrimRight(text);
}
