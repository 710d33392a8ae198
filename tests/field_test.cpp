/*
 * Drives EditField through queued keystrokes and checks the edited text, the returned string and
 * the screen it leaves behind. A test sets the text, the position and, where it matters, ModeWord,
 * then queues its keys with Keys before the call, ending with a key that finishes the edit.
 * ModeWord is shared in both directions: "SECRET" going in masks the display, and coming out it
 * names the ending key, or is empty after Enter. Tables of cases cover plain editing, scrolling at
 * column 80 and growing fields; single tests cover wide characters, masking, the cursor defaults
 * and the empty field.
 */
#include "toolkit/field.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/screen_fixture.h"
#include "toolkit/console.h"
#include "toolkit/prompts.h"
#include "toolkit/run_error.h"

namespace {

using keys::kEnter;

// The field stays clear of the screen's edges, so that tests can also look at the cell to its left
// and at the row below.
constexpr int kRow = 5;
constexpr int kColumn = 10;
// The high four bits are the background and the low four the foreground, so 0x70 is colour 0 on
// colour 7. Cells outside the field are expected to keep 0x07, the reverse of it.
constexpr int kField = 0x70;      // black on white
constexpr int kOverwrite = 0x20;  // black on green
constexpr int kInsert = 0x40;     // black on red

// Adds nothing to ScreenTest; it gives these tests a suite name of their own and is the common
// base of the parameterised suites below.
class FieldTest : public ScreenTest {};

// One edit: the text, mode word and keys go in, and the remaining members are what must come out.
struct FieldCase {
  std::string text;
  std::string mode_word;
  // The last one has to be an ending key, and no key may follow it, since the test expects an
  // empty queue afterwards.
  std::vector<std::string> keys;
  std::string edited;  // the caller's variable afterwards
  // The edited text without its trailing blanks; leading ones stay. "  ab  " is returned as "  ab"
  // while the variable keeps all six characters.
  std::string result;
  std::string ending;  // ModeWord afterwards
  // Counted from 1 within the text, so position 4 of a field at column 10 is screen column 13.
  int position;        // of the cursor cell at the last redraw
  // kOverwrite or kInsert, which also shows the typing mode the edit ended in.
  int cursor_attr;
};

// Lets GoogleTest name a failing case readably. PrintToString puts the strings in quotes and
// escapes control codes, so that trailing blanks and the bytes 27 and 0 can be seen.
std::ostream& operator<<(std::ostream& out, const FieldCase& c) {
  out << ::testing::PrintToString(c.text) << " mode " << c.mode_word
      << ", keys";
  for (const std::string& key : c.keys)
    out << ' ' << ::testing::PrintToString(key);
  return out;
}

class FieldKeysTest : public FieldTest,
                      public ::testing::WithParamInterface<FieldCase> {};

// Runs one case and then reads the field cell by cell. The cells still hold the colours of the
// last redraw after EditField has returned, which is what makes the final cursor position and
// typing mode observable.
TEST_P(FieldKeysTest, EditsTheTextInPlace) {
  const FieldCase& c = GetParam();
  std::string text = c.text;
  int row = kRow;
  int column = kColumn;
  ModeWord = c.mode_word;
  Keys(c.keys);
  EXPECT_EQ(EditField(text, row, column), c.result);
  EXPECT_EQ(text, c.edited);
  EXPECT_EQ(ModeWord, c.ending);
  // Bytes serve as columns here because the texts in this table are ASCII. The width is taken from
  // the text before the edit, as a fixed field neither grows nor shrinks.
  const int width = static_cast<int>(c.text.size());
  for (int p = 1; p <= width; ++p) {
    EXPECT_EQ(AttrAt(kRow, kColumn + p - 1),
              p == c.position ? c.cursor_attr : kField)
        << "position " << p;
  }
  // The edit must not leak its own colours: later output is light grey on black again and starts
  // in the first column of the row below the field.
  EXPECT_EQ(ForegroundColour(), 7);
  EXPECT_EQ(BackgroundColour(), 0);
  EXPECT_EQ(CursorRow(), kRow + 1);
  EXPECT_EQ(CursorColumn(), 1);
  // A leftover key would mean that the edit ended before the intended key.
  EXPECT_EQ(device.KeysLeft(), 0u);
}

// The parentheses matter: with braces the string would be made of the two characters 8 and ' '
// instead of eight blanks.
const std::string k8Blanks(8, ' ');

// Two cases traced: in "abcd", Right moves to position 2, Ins turns inserting on and "x" goes in
// before "b", which pushes "d" out: "axbc" with the cursor on 3 in red. With two Rights and
// Backspace, the cursor on "c" removes "b", the rest closes up and a blank fills the end: "acd "
// with the cursor on 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, FieldKeysTest,
    ::testing::Values(
        FieldCase{"  ab  ", "", {kEnter}, "  ab  ", "  ab", "", 1, kOverwrite},
        FieldCase{k8Blanks,
                  "",
                  {"a", "b", "c", kEnter},
                  "abc     ",
                  "abc",
                  "",
                  4,
                  kOverwrite},
        // Past the width each character replaces the last one.
        FieldCase{"    ",
                  "",
                  {"a", "b", "c", "d", "e", "f", kEnter},
                  "abcf",
                  "abcf",
                  "",
                  4,
                  kOverwrite},
        FieldCase{"    ",
                  "",
                  {keys::kIns, "a", "b", "c", "d", "e", kEnter},
                  "abce",
                  "abce",
                  "",
                  4,
                  kInsert},
        FieldCase{"abcd",
                  "",
                  {keys::kRight, keys::kIns, "x", kEnter},
                  "axbc",
                  "axbc",
                  "",
                  3,
                  kInsert},
        FieldCase{"abcd",
                  "",
                  {keys::kIns, keys::kIns, "x", kEnter},
                  "xbcd",
                  "xbcd",
                  "",
                  2,
                  kOverwrite},
        FieldCase{"ab",
                  "",
                  {keys::kRight, keys::kRight, keys::kRight, "x", kEnter},
                  "ax",
                  "ax",
                  "",
                  2,
                  kOverwrite},
        FieldCase{"ab",
                  "",
                  {keys::kLeft, "x", kEnter},
                  "xb",
                  "xb",
                  "",
                  2,
                  kOverwrite},
        FieldCase{"abc",
                  "",
                  {keys::kBackspace, kEnter},
                  "abc",
                  "abc",
                  "",
                  1,
                  kOverwrite},
        FieldCase{"abcd",
                  "",
                  {keys::kRight, keys::kRight, keys::kBackspace, kEnter},
                  "acd ",
                  "acd",
                  "",
                  2,
                  kOverwrite},
        FieldCase{"abc",
                  "",
                  {keys::kRight, keys::kRight, keys::kDel, kEnter},
                  "ab ",
                  "ab",
                  "",
                  3,
                  kOverwrite},
        FieldCase{
            "abc", "", {keys::kDel, kEnter}, "bc ", "bc", "", 1, kOverwrite},
        FieldCase{"abc",
                  "",
                  {keys::kRight, keys::kCtrlY, kEnter},
                  "   ",
                  "",
                  "",
                  2,
                  kOverwrite},
        // Word moves.
        FieldCase{"ab  cd",
                  "",
                  {keys::kCtrlRight, kEnter},
                  "ab  cd",
                  "ab  cd",
                  "",
                  5,
                  kOverwrite},
        FieldCase{"abcd",
                  "",
                  {keys::kCtrlRight, kEnter},
                  "abcd",
                  "abcd",
                  "",
                  1,
                  kOverwrite},
        FieldCase{"abc def ghi",
                  "",
                  {keys::kCtrlRight, keys::kCtrlRight, keys::kCtrlLeft, kEnter},
                  "abc def ghi",
                  "abc def ghi",
                  "",
                  5,
                  kOverwrite},
        FieldCase{"abc def ghi",
                  "",
                  {keys::kRight, keys::kRight, keys::kCtrlLeft, kEnter},
                  "abc def ghi",
                  "abc def ghi",
                  "",
                  1,
                  kOverwrite},
        // Esc and F1 are typed as the codes 27 and 0; Q and + are plain.
        FieldCase{"abc",
                  "",
                  {keys::kEsc, keys::kF1, "q", kEnter},
                  std::string("\x1b\0q", 3),
                  std::string("\x1b\0q", 3),
                  "",
                  3,
                  kOverwrite},
        FieldCase{
            "   ", "", {"Q", "+", kEnter}, "Q+ ", "Q+", "", 3, kOverwrite},
        // The ending keys.
        FieldCase{"ab", "", {keys::kCtrlQ}, "ab", "ab", "CTRLQ", 1, kOverwrite},
        FieldCase{"ab", "", {keys::kF10}, "ab", "ab", "F10", 1, kOverwrite},
        FieldCase{"ab", "", {keys::kTab}, "ab", "ab", "TAB", 1, kOverwrite},
        FieldCase{"ab", "", {keys::kDown}, "ab", "ab", "TAB", 1, kOverwrite},
        FieldCase{
            "ab", "", {keys::kShiftTab}, "ab", "ab", "BACKTAB", 1, kOverwrite},
        FieldCase{"ab", "", {keys::kUp}, "ab", "ab", "BACKTAB", 1, kOverwrite},
        // A masked field is edited normally.
        FieldCase{"ab cd",
                  "SECRET",
                  {keys::kRight, keys::kRight, "x", kEnter},
                  "abxcd",
                  "abxcd",
                  "",
                  4,
                  kOverwrite}));

// Typed letters beyond ASCII are characters of the field, one position
// each; "剣" fills two columns of it.
TEST_F(FieldTest, TypedCharactersBeyondAsciiAreCharacters) {
  std::string text = k8Blanks;
  int row = kRow;
  int column = kColumn;
  Keys({"\xC3\xA9", "\xC3\x9F", "\xC3\xB1", "\xCE\xA9", "\xD0\xB6", kEnter});
  EXPECT_EQ(EditField(text, row, column),
            "\xC3\xA9\xC3\x9F\xC3\xB1\xCE\xA9\xD0\xB6");
  // Five typed characters take five of the eight positions and leave three blanks, although the
  // string is now 13 bytes long.
  EXPECT_EQ(text, "\xC3\xA9\xC3\x9F\xC3\xB1\xCE\xA9\xD0\xB6   ");
  EXPECT_EQ(Row(kRow, kColumn, kColumn + 7), text);
  // The cursor is on the sixth position, five columns on; counting bytes would put it ten columns
  // on.
  EXPECT_EQ(AttrAt(kRow, kColumn + 5), kOverwrite);
}

// Three edits of a field four columns wide. The second goes on with the text the first left, with
// its cursor at the start again.
TEST_F(FieldTest, AWideCharacterTakesTwoColumnsOfTheField) {
  const std::string sword = "\xE5\x89\xA3";
  std::string text = "abcd";
  int row = kRow;
  int column = kColumn;
  // Over "a": the field is four columns still, so "d" gives way.
  Keys({sword, keys::kRight, kEnter});
  // The sword takes two columns, so with "bcd" the text would need five; dropping "d" brings it
  // back to four.
  EXPECT_EQ(EditField(text, row, column), sword + "bc");
  EXPECT_EQ(text, sword + "bc");
  EXPECT_EQ(AttrAt(kRow, kColumn + 3), kOverwrite);  // "c", the third position
  // Deleted, it leaves two columns of blanks behind.
  Keys({keys::kDel, keys::kIns, "x", kEnter});
  // Del takes the sword away and gives "bc" with two blanks; inserting "x" then uses up one of
  // them, hence "xbc " in the variable.
  EXPECT_EQ(EditField(text, row, column), "xbc");
  EXPECT_EQ(text, "xbc ");
  // No room for it at the last position: the field keeps its width.
  text = "abcd";
  Keys({keys::kRight, keys::kRight, keys::kRight, sword, kEnter});
  // At the fourth position just one column is left, so the sword is not taken, yet "d" is gone and
  // a blank stands in its place.
  EXPECT_EQ(EditField(text, row, column), "abc");
  EXPECT_EQ(text, "abc ");
}

// One character gives two stars, so the mask keeps the layout in columns: two for the sword, the
// blank as it is, one for "a".
TEST_F(FieldTest, SecretFieldMasksAWideCharacterInBothItsColumns) {
  std::string text = "\xE5\x89\xA3 a";
  int row = kRow;
  int column = kColumn;
  ModeWord = "SECRET";
  Keys({kEnter});
  EditField(text, row, column);
  EXPECT_EQ(Row(kRow, kColumn, kColumn + 3), "** *");
}

// The mask concerns the display alone: the caller gets the real text back, while the stars still
// show where its words begin and end.
TEST_F(FieldTest, SecretFieldShowsStarsForAllButBlanks) {
  std::string text = "ab cd";
  int row = kRow;
  int column = kColumn;
  ModeWord = "SECRET";
  Keys({kEnter});
  EXPECT_EQ(EditField(text, row, column), "ab cd");
  EXPECT_EQ(Row(kRow, kColumn, kColumn + 4), "** **");
}

// Reads one column beyond the field on either side. The fourth character is a blank of the field
// itself, the one after it lies outside and must keep the screen's 0x07.
TEST_F(FieldTest, ShowsTheTextBlackOnWhiteWithTheCursorCellGreen) {
  std::string text = "abc ";
  int row = kRow;
  int column = kColumn;
  Keys({keys::kRight, kEnter});
  EditField(text, row, column);
  EXPECT_EQ(Row(kRow, kColumn - 1, kColumn + 4), " abc  ");
  EXPECT_EQ(AttrAt(kRow, kColumn - 1), 0x07);
  EXPECT_EQ(AttrAt(kRow, kColumn + 1), kOverwrite);
  EXPECT_EQ(AttrAt(kRow, kColumn + 4), 0x07);
}

// Zero stands for the cursor's own row or column. Both arguments are references, so the caller
// learns where the field was placed, and the cursor ends on the row below that place.
TEST_F(FieldTest, RowAndColumnZeroTakeTheCursorAndAreWrittenBack) {
  MoveCursor(7, 12);
  std::string text = "xy";
  int row = 0;
  int column = 0;
  Keys({"a", kEnter});
  EXPECT_EQ(EditField(text, row, column), "ay");
  EXPECT_EQ(row, 7);
  EXPECT_EQ(column, 12);
  EXPECT_EQ(Row(7, 12, 13), "ay");
  EXPECT_EQ(CursorRow(), 8);
}

// A field wider than the room to column 80 shows the part of its text that
// holds the editing position, moved no further than it must.
struct ScrollCase {
  const char* what;
  // The field has 81 - column cells to show its text in: ten from column 71, six from column 75.
  int column;
  std::string mode_word;
  std::vector<std::string> keys;
  std::string edited;
  std::string shown;  // the columns from the field's start to 80
  // A column of the screen, not a position in the text; the two drift apart once the window has
  // moved.
  int cursor_column;
  int cursor_attr;
};

std::ostream& operator<<(std::ostream& out, const ScrollCase& c) {
  return out << c.what;
}

class FieldScrollTest : public FieldTest,
                        public ::testing::WithParamInterface<ScrollCase> {};

// Takes the first list by value, so that a shared one such as k12Rights is extended as a copy and
// stays usable for the next case.
std::vector<std::string> Then(std::vector<std::string> keys,
                              const std::vector<std::string>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// Nine Rights lead from the first to the last of the ten characters; the other three must have no
// effect.
const std::vector<std::string> k12Rights(12, keys::kRight);

// Checks each cell from the field's start to column 80, then that the cell before the field keeps
// its colours and that nothing has run over into the next row.
TEST_P(FieldScrollTest, ShowsTheWindowThatHoldsThePosition) {
  const ScrollCase& c = GetParam();
  std::string text = "abcdefghij";
  int row = kRow;
  int column = c.column;
  ModeWord = c.mode_word;
  Keys(c.keys);
  EditField(text, row, column);
  EXPECT_EQ(text, c.edited);
  EXPECT_EQ(Row(kRow, c.column, 80), c.shown);
  for (int col = c.column; col <= 80; ++col)
    EXPECT_EQ(AttrAt(kRow, col),
              col == c.cursor_column ? c.cursor_attr : kField)
        << "column " << col;
  EXPECT_EQ(AttrAt(kRow, c.column - 1), 0x07);
  EXPECT_EQ(RowTrimmed(kRow + 1), "");
  EXPECT_EQ(device.KeysLeft(), 0u);
}

// From column 75 the window holds six characters. Twelve Rights put the cursor on "j" and show
// "efghij"; five Lefts reach "e" at the window's edge without moving it, seven reach "c" and move
// it by two to "cdefgh". In the inserting case seven Rights lead to "h"; "x" goes in before it,
// "j" is lost, and the window ends at "h", now the ninth character: "defgxh".
INSTANTIATE_TEST_SUITE_P(
    Scroll, FieldScrollTest,
    ::testing::Values(
        ScrollCase{"a field that ends in column 80 fits", 71, "",
                   Then(k12Rights, {kEnter}), "abcdefghij", "abcdefghij", 80,
                   kOverwrite},
        ScrollCase{"the start at entry",
                   75,
                   "",
                   {kEnter},
                   "abcdefghij",
                   "abcdef",
                   75,
                   kOverwrite},
        ScrollCase{"Right reaches the last character", 75, "",
                   Then(k12Rights, {kEnter}), "abcdefghij", "efghij", 80,
                   kOverwrite},
        ScrollCase{"Left within the window leaves it", 75, "",
                   Then(k12Rights, {keys::kLeft, keys::kLeft, keys::kLeft,
                                    keys::kLeft, keys::kLeft, kEnter}),
                   "abcdefghij", "efghij", 75, kOverwrite},
        ScrollCase{
            "Left beyond the window moves it by as much", 75, "",
            Then(k12Rights, {keys::kLeft, keys::kLeft, keys::kLeft, keys::kLeft,
                             keys::kLeft, keys::kLeft, keys::kLeft, kEnter}),
            "abcdefghij", "cdefgh", 75, kOverwrite},
        ScrollCase{"typing and Del at the last position", 75, "",
                   Then(k12Rights, {"x", keys::kDel, kEnter}), "abcdefghi ",
                   "efghi ", 80, kOverwrite},
        ScrollCase{
            "inserting past the window",
            75,
            "",
            {keys::kIns, keys::kRight, keys::kRight, keys::kRight, keys::kRight,
             keys::kRight, keys::kRight, keys::kRight, "x", kEnter},
            "abcdefgxhi",
            "defgxh",
            80,
            kInsert},
        ScrollCase{"word left back to the start", 75, "",
                   Then(k12Rights, {keys::kCtrlLeft, kEnter}), "abcdefghij",
                   "abcdef", 75, kOverwrite},
        ScrollCase{"a masked field", 75, "SECRET",
                   Then(k12Rights, {" ", kEnter}), "abcdefghi ", "***** ", 80,
                   kOverwrite}));

// A character of no width at the editing position still takes the cursor's
// cell, so that a field in column 80 keeps its cursor on the screen.
TEST_F(FieldTest, AZeroWidthCharacterAtThePositionKeepsTheCursorInItsField) {
  std::string text = "ab\u200Bc";
  int row = kRow;
  // The field has a single column to show itself in, so the window must hold exactly what is at
  // the position.
  int column = 80;
  Keys({keys::kRight, keys::kRight, kEnter});
  EXPECT_NO_THROW(EditField(text, row, column));
  EXPECT_EQ(text, "ab\u200Bc");
  // Two Rights lead to the zero-width character, which fills no cell; the "c" after it is what the
  // cursor's cell shows.
  EXPECT_EQ(Row(kRow, 80, 80), "c");
  EXPECT_EQ(AttrAt(kRow, 80), kOverwrite);
}

// The window is measured in columns: it moves until the character at the
// position lies wholly in it, and a wide character its end would cut
// leaves a blank in the field's colours.
TEST_F(FieldTest, ScrollingFieldCountsTheColumnsOfWideCharacters) {
  const std::string sword = "\xE5\x89\xA3";
  std::string text = "a" + sword + sword + sword + sword;
  int row = kRow;
  int column = 75;
  Keys({kEnter});
  EditField(text, row, column);
  // "a" and two swords fill five of the six columns. A third would need columns 80 and 81, so
  // column 80 stays blank.
  EXPECT_EQ(Row(kRow, 75, 80), "a" + sword + sword + " ");
  EXPECT_EQ(AttrAt(kRow, 75), kOverwrite);
  EXPECT_EQ(AttrAt(kRow, 80), kField);
  // The third sword needs the window to leave "a" behind.
  Keys({keys::kRight, keys::kRight, keys::kRight, kEnter});
  EditField(text, row, column);
  // With "a" still shown, the third sword would lie in columns 80 and 81. Moving the window by one
  // column puts the three swords in 75-76, 77-78 and 79-80, and the cursor's colour covers both
  // halves of the last.
  EXPECT_EQ(Row(kRow, 75, 80), sword + sword + sword);
  EXPECT_EQ(AttrAt(kRow, 78), kField);
  EXPECT_EQ(AttrAt(kRow, 79), kOverwrite);
  EXPECT_EQ(AttrAt(kRow, 80), kOverwrite);
  EXPECT_EQ(RowTrimmed(kRow + 1), "");
}

struct GrowCase {
  const char* what;
  std::string text;
  std::vector<std::string> keys;
  std::string edited;
  std::string result;
};

std::ostream& operator<<(std::ostream& out, const GrowCase& c) {
  return out << c.what;
}

class FieldGrowTest : public FieldTest,
                      public ::testing::WithParamInterface<GrowCase> {};

// Same steps as for a fixed field, but with FieldLength::Growing; the calls without that argument
// get the fixed width.
TEST_P(FieldGrowTest, KeepsWhatAFixedFieldWouldLose) {
  const GrowCase& c = GetParam();
  std::string text = c.text;
  int row = kRow;
  int column = kColumn;
  Keys(c.keys);
  EXPECT_EQ(EditField(text, row, column, FieldLength::Growing), c.result);
  EXPECT_EQ(text, c.edited);
  EXPECT_EQ(device.KeysLeft(), 0u);
}

// In the first case "a", "b" and "c" fill the three blanks. The cursor then needs a place to go,
// so a blank is added behind the text; "d" and "e" each overwrite that blank and add another,
// which is why "abcde " ends with one. Inserting at the start adds none, as the cursor still
// stands on a character. At 32767 characters the text behaves like a fixed field and loses its
// last one.
INSTANTIATE_TEST_SUITE_P(
    Grow, FieldGrowTest,
    ::testing::Values(
        GrowCase{"typing past the end",
                 "   ",
                 {"a", "b", "c", "d", "e", kEnter},
                 "abcde ",
                 "abcde"},
        GrowCase{"overwriting the last character",
                 "ab",
                 {keys::kRight, keys::kRight, "c", "d", kEnter},
                 "acd ",
                 "acd"},
        GrowCase{"inserting drops a trailing blank first",
                 "ab ",
                 {keys::kIns, "x", "y", kEnter},
                 "xyab",
                 "xyab"},
        GrowCase{"inserting into a full text",
                 "abc",
                 {keys::kIns, "x", kEnter},
                 "xabc",
                 "xabc"},
        // A wide character takes two columns of the field, so it widens by
        // one over a narrow one; over the blank added at the end, by two.
        GrowCase{"typing wide characters past the end",
                 "ab",
                 {keys::kRight, "\xE5\x89\xA3", "\xE5\x89\xA3", kEnter},
                 "a\xE5\x89\xA3\xE5\x89\xA3 ",
                 "a\xE5\x89\xA3\xE5\x89\xA3"},
        GrowCase{"inserting beyond ASCII into a full text",
                 "\xC3\xA9t\xC3\xA9",
                 {keys::kIns, "\xC3\x89", kEnter},
                 "\xC3\x89\xC3\xA9t\xC3\xA9",
                 "\xC3\x89\xC3\xA9t\xC3\xA9"},
        GrowCase{"a text of the longest string length grows no more",
                 std::string(32767, 'b'),
                 {keys::kIns, "x", kEnter},
                 "x" + std::string(32766, 'b'),
                 "x" + std::string(32766, 'b')}));

// A growing field that reaches column 80 scrolls, as the selector's
// directory field does with a directory of 150 characters.
TEST_F(FieldTest, GrowingFieldTakesATextLongerThanTheRow) {
  const std::string typed =
      "T:"
      "\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\"
      "HHHHHHHH\\"
      "IIIIIIII\\JJJJJJJJ\\KKKKKKKK\\LLLLLLLL\\MMMMMMMM\\NNNNNNNN\\OOOOOOOO\\PP"
      "PPPPPP\\XY\\";
  // Guards the literal itself: 2 characters, 16 groups of 9 and a last group of 4. The test stops
  // here if an edit of the string changes that.
  ASSERT_EQ(typed.size(), 150u);
  // Far shorter than the typed text, so that the field has to grow from the 24th character on.
  std::string text(24, ' ');
  int row = kRow;
  int column = 36;
  // Keys adds to the queue, so the text can be queued one character at a time, each as a keystroke
  // of its own.
  for (char ch : typed) Keys({std::string(1, ch)});
  Keys({kEnter});
  EXPECT_EQ(EditField(text, row, column, FieldLength::Growing), typed);
  EXPECT_EQ(text, typed + " ");
  EXPECT_EQ(Row(kRow, 1, 35), std::string(35, ' '));
  // The field has 45 columns from 36 to 80. The blank behind the text holds the cursor in column
  // 80, which leaves 44 for the end of what was typed.
  EXPECT_EQ(Row(kRow, 36, 79),
            "LLLL\\MMMMMMMM\\NNNNNNNN\\OOOOOOOO\\PPPPPPPP\\XY\\");
  EXPECT_EQ(AttrAt(kRow, 36), kField);
  EXPECT_EQ(AttrAt(kRow, 80), kOverwrite);
  EXPECT_EQ(RowTrimmed(kRow + 1), "");
}

// The error is caught by hand because its number is checked as well as its type. If EditField
// returned normally, ADD_FAILURE would report it.
TEST_F(FieldTest, EmptyFieldIsIllegalFunctionCall) {
  std::string text;
  int row = kRow;
  int column = kColumn;
  try {
    EditField(text, row, column);
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), 5);
  }
}

}  // namespace
