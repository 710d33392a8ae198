/*
 * Checks ShowTitle, KeyChoice and BlankPause against a simulated screen and a queue of scripted
 * keys. Titles are judged by the cells, attributes, cursor and colours they leave. The key prompts
 * are judged by their result, by KeyWord and by the keys still queued. Quitting shows as a thrown
 * ProgramEnd, so a test can still look at the screen afterwards.
 */
#include "toolkit/prompts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/screen_fixture.h"
#include "toolkit/console.h"
#include "toolkit/run_error.h"

namespace {

const std::string kBlankRow(80, ' ');

class PromptsTest : public ScreenTest {
 protected:
  // Something on every row, so that a clear shows.
  static void FillScreen() {
    // Opens row 25 to the loop below, which writes on it too.
    ResetViewport();
    for (int row = 1; row <= 25; ++row) {
      MoveCursor(row, 1);
      Print("row", Ending::None);
    }
    MoveCursor(10, 1);
  }
  static bool ScreenBlank(int last_row = 25) {
    for (int row = 1; row <= last_row; ++row)
      if (Row(row) != kBlankRow) return false;
    return true;
  }
};

// ShowTitle

struct TitleCase {
  int length;
  // The column where the first character must stand; for the empty title nothing is drawn there.
  int column;
};

std::ostream& operator<<(std::ostream& out, const TitleCase& c) {
  return out << "title of " << c.length << " characters";
}

class TitleColumnTest : public PromptsTest,
                        public ::testing::WithParamInterface<TitleCase> {};

// The start is 40 minus half the length, rounded down, and at least 1: length 9 gives 40 - 4 = 36,
// length 10 gives 35, and length 80 would give 0 and is raised to 1.
TEST_P(TitleColumnTest, IsCentredOnColumnForty) {
  const std::string text(static_cast<std::size_t>(GetParam().length), 'T');
  ShowTitle(text, 5, 2);
  if (GetParam().length > 0) {
    EXPECT_EQ(CharAt(5, GetParam().column), 'T');
  }
  // A title that starts in column 1 has no cell to its left to check.
  if (GetParam().column > 1) {
    EXPECT_EQ(CharAt(5, GetParam().column - 1), ' ');
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, TitleColumnTest,
                         ::testing::Values(TitleCase{0, 40}, TitleCase{1, 40},
                                           TitleCase{9, 36}, TitleCase{10, 35},
                                           TitleCase{78, 1}, TitleCase{79, 1},
                                           TitleCase{80, 1}));

// Centred by the columns it takes: "Épée" is four, each "剣" two.
TEST_F(PromptsTest, TitleIsCentredByItsWidthOnScreen) {
  // Four columns start at 40 - 2 = 38. Counting the six bytes instead would start at 37, which the
  // blank check there catches. The literal is split because the "e" would otherwise be read as a
  // further hex digit of the escape.
  ShowTitle(
      "\xC3\x89p\xC3\xA9"
      "e",
      5, 2);
  EXPECT_EQ(Row(5, 38, 41),
            "\xC3\x89p\xC3\xA9"
            "e");
  EXPECT_EQ(CharAt(5, 37), ' ');
  ShowTitle("\xE5\x89\xA3\xE5\x89\xA3\xE5\x89\xA3", 6, 2);
  EXPECT_EQ(CharAt(6, 36), ' ');
  EXPECT_EQ(Row(6, 37, 42), "\xE5\x89\xA3\xE5\x89\xA3\xE5\x89\xA3");
  EXPECT_EQ(CharAt(6, 43), ' ');
}

// Attribute 0x12 is the title's colour 2 on the background 1 that was set before the call: the
// title changes the foreground and keeps the background.
TEST_F(PromptsTest, MainMenuTitleTakesColumns36To44InItsColourThenWhite) {
  SetColour(7, 1);
  ShowTitle("Main Menu", 5, 2);
  EXPECT_EQ(Row(5, 36, 44), "Main Menu");
  EXPECT_EQ(CharAt(5, 35), ' ');
  EXPECT_EQ(CharAt(5, 45), ' ');
  for (int column = 36; column <= 44; ++column)
    EXPECT_EQ(AttrAt(5, column), 0x12) << "column " << column;
  EXPECT_EQ(CursorRow(), 6);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(ForegroundColour(), 7);
  EXPECT_EQ(BackgroundColour(), 1);
}

// Of the 85 characters 80 fill row 3 and five go on in row 4, so the cursor ends in row 5, below
// the last row used.
TEST_F(PromptsTest, TitleOfEightyOrMoreStartsInColumnOneAndWraps) {
  const std::string text = std::string(80, 'A') + "BCDEF";
  ShowTitle(text, 3, 2);
  EXPECT_EQ(Row(3), std::string(80, 'A'));
  EXPECT_EQ(Row(4, 1, 5), "BCDEF");
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorColumn(), 1);
}

// KeyChoice

struct KeyChoiceCase {
  std::string allowed;
  std::vector<std::string> keys;
  // Empty when the call came back from a blank pause without a choice.
  std::string result;
  std::string key_word;
};

std::ostream& operator<<(std::ostream& out, const KeyChoiceCase& c) {
  out << "allowed " << ::testing::PrintToString(c.allowed) << ", keys";
  for (const std::string& key : c.keys)
    out << ' ' << ::testing::PrintToString(key);
  return out;
}

class KeyChoiceTest : public PromptsTest,
                      public ::testing::WithParamInterface<KeyChoiceCase> {};

TEST_P(KeyChoiceTest, ReturnsTheFirstAllowedKeyUpperCased) {
  // A leftover from an earlier prompt, which the call must clear or replace.
  KeyWord = "F10";
  Keys(GetParam().keys);
  EXPECT_EQ(KeyChoice(GetParam().allowed), GetParam().result);
  EXPECT_EQ(KeyWord, GetParam().key_word);
  EXPECT_EQ(device.KeysLeft(), 0u);
}

// Keys that are not allowed are skipped: "7" and "x" are passed over until "2" comes. Esc sets
// KeyWord to "ESC" when it is allowed and returned; a skipped Esc leaves KeyWord empty. The string
// holding "1\0" is given its length, since the zero byte would otherwise end it.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyChoiceTest,
    ::testing::Values(
        KeyChoiceCase{"123+Q", {"7", "x", "2"}, "2", ""},
        KeyChoiceCase{"123+Q\r", {keys::kEnter}, "\r", ""},
        KeyChoiceCase{"ABC", {"b"}, "B", ""},
        KeyChoiceCase{"12", {keys::kEsc, "1"}, "1", ""},
        KeyChoiceCase{"1\x1b", {keys::kEsc}, "\x1b", "ESC"},
        // A cursor key needs both of its bytes in sequence.
        KeyChoiceCase{std::string("1\0", 2), {keys::kUp, "1"}, "1", ""},
        KeyChoiceCase{"1" + keys::kUp, {keys::kUp}, keys::kUp, ""},
        // The scan code is upper-cased too: Ctrl-Left (0, 115) becomes Del
        // (0, 83).
        KeyChoiceCase{keys::kDel, {keys::kCtrlLeft}, keys::kDel, ""},
        // + blanks the screen and the call returns "", allowed or not.
        KeyChoiceCase{"123", {"+", "x"}, "", ""}));

TEST_F(PromptsTest, KeyChoiceQuitsOnEitherQEvenWhenNotAllowed) {
  for (const std::string q : {"q", "Q"}) {
    FillScreen();
    Keys({"x", q});
    EXPECT_THROW(KeyChoice("123"), ProgramEnd) << q;
    EXPECT_TRUE(ScreenBlank(24)) << q;
  }
}

TEST_F(PromptsTest, KeyChoiceBlankPauseThenQuitLeavesTheScreenBlank) {
  FillScreen();
  Keys({"+", "q"});
  EXPECT_THROW(KeyChoice("123"), ProgramEnd);
  EXPECT_TRUE(ScreenBlank());
}

// With nothing allowed, even the pause after "+" does not end the call, unlike the "123" case
// above, which returns "". The empty string among the keys is not a choice either; just "q" gets
// out.
TEST_F(PromptsTest, KeyChoiceWithNothingAllowedWaitsUntilQ) {
  Keys({"1", keys::kEnter, "+", "x", "", "q"});
  EXPECT_THROW(KeyChoice(""), ProgramEnd);
  EXPECT_EQ(device.KeysLeft(), 0u);
}

// BlankPause

TEST_F(PromptsTest, BlankPauseClearsTheWholeScreenAndTakesOneKey) {
  // F10 arrives as two bytes and must be taken as one key: the "1" queued behind it has to be the
  // next key read.
  for (const std::string& key : {std::string("x"), keys::kF10}) {
    FillScreen();
    Keys({key, "1"});
    BlankPause();
    EXPECT_TRUE(ScreenBlank());
    EXPECT_EQ(ViewportTop(), 1);
    EXPECT_EQ(ViewportBottom(), 25);
    EXPECT_EQ(device.PollKey(), "1");
  }
}

TEST_F(PromptsTest, BlankPauseEndsTheProgramOnQ) {
  Keys({"q"});
  EXPECT_THROW(BlankPause(), ProgramEnd);
}

}  // namespace
