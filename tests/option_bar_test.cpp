/*
 * Drives OptionBar with scripted keys and checks what it leaves on the screen and in shared words.
 * ChoiceCode carries the first choice in and the result out; ModeWord carries the mode in and the
 * chosen option's text out. Both, and the keys, must therefore be set before the call. A
 * parameterised table covers key handling, while the single tests cover drawing, modes, length
 * limits and the ways the program ends.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/screen_fixture.h"
#include "toolkit/console.h"
#include "toolkit/prompts.h"
#include "toolkit/run_error.h"

namespace {

// Two options start with W, so repeated letter presses can be told apart. On row 23 the texts
// begin at columns 1, 9, 14 and 28.
const std::string kView = "Page on/Exit/Write to .TXT/Write to .HTM";
const std::string kDrives =
    "A/B/C/D/E/F/G/H/I/J/K/L/M/N/O/P/Q/R/S/T/U/V/W/X/Y/Z";
// Attribute bytes hold the background in the high four bits and the foreground in the low four:
// 0x70 is background 7, foreground 0.
constexpr int kBlackOnWhite = 0x70;
constexpr int kWhiteOnBlack = 0x07;

class OptionBarTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The over-long string test compares the closing text whole, so each test starts with it
    // empty.
    SetClosingText("");
  }
};

struct BarCase {
  std::string options;
  float choice_code;
  std::vector<std::string> keys;
  float result_code;
  std::string result_word;
};

// Has to stay in the same namespace as BarCase for GoogleTest to find it. PrintToString makes
// control keys readable in failure output.
std::ostream& operator<<(std::ostream& out, const BarCase& c) {
  out << c.options << " from " << c.choice_code << ", keys";
  for (const std::string& key : c.keys)
    out << ' ' << ::testing::PrintToString(key);
  return out;
}

class OptionBarKeysTest : public OptionBarTest,
                          public ::testing::WithParamInterface<BarCase> {};

TEST_P(OptionBarKeysTest, LeavesTheChoiceInTheSharedWords) {
  const BarCase& c = GetParam();
  ChoiceCode = c.choice_code;
  Keys(c.keys);
  OptionBar(c.options);
  EXPECT_EQ(ChoiceCode, c.result_code);
  EXPECT_EQ(ModeWord, c.result_word);
  // An empty queue shows that the bar did not return before the last scripted key.
  EXPECT_EQ(device.KeysLeft(), 0u);
}

using keys::kEnter;

// Letters search forward from the current option, digits pick by position, and unmatched keys
// leave the choice alone. Fractions round before the range check: 2.6 gives 3, but 0.3 gives 0 and
// so falls back to 1. For drive Q, End goes to 26 and nine Lefts lead to 17.
INSTANTIATE_TEST_SUITE_P(
    Keys, OptionBarKeysTest,
    ::testing::Values(
        BarCase{kView, 1, {kEnter}, 1, "Page on"},
        BarCase{kView, 1, {"W", kEnter}, 3, "Write to .TXT"},
        BarCase{kView, 1, {"w", "w", kEnter}, 4, "Write to .HTM"},
        // No wrap-around: a third W and an E from the last option stay.
        BarCase{kView, 1, {"W", "W", "W", kEnter}, 4, "Write to .HTM"},
        BarCase{kView, 4, {"E", kEnter}, 4, "Write to .HTM"},
        BarCase{kView, 1, {"E", kEnter}, 2, "Exit"},
        BarCase{kView, 1, {"4", kEnter}, 4, "Write to .HTM"},
        BarCase{kView, 2, {"7", kEnter}, 2, "Exit"},
        BarCase{kView, 2, {"0", kEnter}, 2, "Exit"},
        BarCase{kView, 1, {keys::kEsc, kEnter}, 1, "Page on"},
        BarCase{
            kView, 1, {keys::kRight, keys::kRight, kEnter}, 3, "Write to .TXT"},
        BarCase{kView, 1, {keys::kLeft, kEnter}, 1, "Page on"},
        BarCase{
            kView, 1, {keys::kEnd, keys::kRight, kEnter}, 4, "Write to .HTM"},
        BarCase{kView, 3, {keys::kHome, kEnter}, 1, "Page on"},
        // PgUp and PgDn return at once with the current option's text.
        BarCase{kView, 1, {keys::kPgDn}, 99, "Page on"},
        BarCase{kView, 1, {keys::kRight, keys::kPgUp}, 98, "Exit"},
        // Out-of-range first choices fall back to option 1.
        BarCase{kView, 0, {kEnter}, 1, "Page on"},
        BarCase{kView, -2, {kEnter}, 1, "Page on"},
        BarCase{kView, 5, {kEnter}, 1, "Page on"},
        BarCase{kView, 0.3f, {kEnter}, 1, "Page on"},
        BarCase{kView, 2.6f, {kEnter}, 3, "Write to .TXT"},
        // Drive Q is reached only with the cursor keys.
        BarCase{kDrives, 3, {"D", kEnter}, 4, "D"},
        BarCase{kDrives,
                3,
                {keys::kEnd, keys::kLeft, keys::kLeft, keys::kLeft, keys::kLeft,
                 keys::kLeft, keys::kLeft, keys::kLeft, keys::kLeft,
                 keys::kLeft, kEnter},
                17,
                "Q"},
        // Empty options count; a letter never reaches one.
        BarCase{"/x//", 1, {"X", keys::kEnd, kEnter}, 4, ""},
        // More than 26 options are all reachable.
        BarCase{"a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/t/u/v/w/x/y/z/1/2/3/4",
                1,
                {keys::kEnd, kEnter},
                30,
                "4"}));

TEST_F(OptionBarTest, DrawsThePlainBarOnRow23WithTheCurrentOptionReversed) {
  ChoiceCode = 1;
  Keys({"W", kEnter});
  OptionBar(kView);
  EXPECT_EQ(Row(23),
            "Page on Exit Write to .TXT Write to .HTM" + std::string(40, ' '));
  for (int column = 1; column <= 41; ++column) {
    // W moves from option 1 to option 3, whose 13 characters fill columns 14 to 26; the separating
    // spaces stay unreversed.
    const bool current = column >= 14 && column <= 26;
    EXPECT_EQ(AttrAt(23, column), current ? kBlackOnWhite : kWhiteOnBlack)
        << "column " << column;
  }
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(ForegroundColour(), 7);
  EXPECT_EQ(BackgroundColour(), 0);
}

TEST_F(OptionBarTest, FirstDrawShowsTheFirstCurrentOption) {
  ChoiceCode = 1;
  Keys({kEnter});
  OptionBar(kView);
  for (int column = 1; column <= 7; ++column)
    EXPECT_EQ(AttrAt(23, column), kBlackOnWhite) << "column " << column;
  EXPECT_EQ(AttrAt(23, 8), kWhiteOnBlack);
}

TEST_F(OptionBarTest, RadioBarShowsMarksInTheCallersColours) {
  SetColour(3, 1);
  ModeWord = "RADIO";
  ChoiceCode = 2;
  Keys({kEnter});
  OptionBar("No! Don't!/Yes, do it");
  EXPECT_EQ(Row(23, 1, 30), "No! Don't! ( ) Yes, do it (\u25A0) ");
  EXPECT_EQ(AttrAt(23, 1), 0x13);
  // Column 28 is the filled mark itself. 0x13 is background 1 with foreground 3, as set by
  // SetColour(3, 1).
  EXPECT_EQ(AttrAt(23, 28), 0x13);
  EXPECT_EQ(ChoiceCode, 2);
  EXPECT_EQ(ModeWord, "Yes, do it");
}

TEST_F(OptionBarTest, RadioWithOnlyEmptyOptionsIsThePlainBar) {
  ModeWord = "RADIO";
  Keys({kEnter});
  OptionBar("/");
  EXPECT_EQ(Row(23), std::string(80, ' '));
  EXPECT_EQ(ChoiceCode, 1);
  EXPECT_EQ(ModeWord, "");
}

TEST_F(OptionBarTest, ModeWordOtherThanRadioIsPlain) {
  // The mode word is matched case-sensitively.
  ModeWord = "radio";
  Keys({kEnter});
  OptionBar("No/Yes");
  EXPECT_EQ(Row(23, 1, 7), "No Yes ");
}

// No keys are queued because this mode neither waits nor draws. The expected 3 depends on the
// random generator being in its starting state.
TEST_F(OptionBarTest, RandomChoosesOptionThreeOfFourOnTheFirstDraw) {
  ModeWord = "RANDOM";
  ChoiceCode = 1;
  OptionBar("a/b/c/d");
  EXPECT_EQ(ChoiceCode, 3);
  EXPECT_EQ(ModeWord, "c");
  EXPECT_EQ(Row(23), std::string(80, ' '));
  EXPECT_EQ(device.presents, 0);
}

// A space follows each option, so 79 characters fill exactly 80 columns; one more would not fit.
TEST_F(OptionBarTest, StringOf79CharactersIsShown) {
  const std::string options = std::string(39, 'a') + "/" + std::string(39, 'b');
  Keys({kEnter});
  OptionBar(options);
  EXPECT_EQ(Row(23), std::string(39, 'a') + " " + std::string(39, 'b') + " ");
  EXPECT_EQ(ModeWord, std::string(39, 'a'));
}

TEST_F(OptionBarTest, StringOf80CharactersStopsTheProgramWithTwoLines) {
  const std::string options = std::string(40, 'a') + "/" + std::string(39, 'b');
  MoveCursor(10, 1);
  Print("caller's screen");
  ChoiceCode = 4;
  EXPECT_THROW(OptionBar(options), ProgramEnd);
  EXPECT_EQ(RowTrimmed(1), "Error: option string too long");
  EXPECT_EQ(Row(2), options);
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(RowTrimmed(row), "") << row;
  EXPECT_EQ(ClosingText(),
            "Error: option string too long\r\n" + options + "\r\n");
  // A rejected string leaves the caller's choice untouched.
  EXPECT_EQ(ChoiceCode, 4);
}

TEST_F(OptionBarTest, QClearsTheWholeScreenAndEndsTheProgram) {
  ResetViewport();
  MoveCursor(25, 1);
  Print("status", Ending::None);
  Keys({keys::kRight, "q"});
  EXPECT_THROW(OptionBar(kView), ProgramEnd);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowTrimmed(row), "") << row;
}

TEST_F(OptionBarTest, BlankPauseRedrawsOnlyTheBar) {
  MoveCursor(5, 1);
  Print("caller's screen");
  // Right selects option 2; x matches no option's first letter, so Enter still returns 2 after the
  // pause.
  Keys({keys::kRight, "+", "x", kEnter});
  OptionBar(kView);
  EXPECT_EQ(RowTrimmed(5), "");
  EXPECT_EQ(RowTrimmed(23), "Page on Exit Write to .TXT Write to .HTM");
  EXPECT_EQ(AttrAt(23, 9), kBlackOnWhite);
  EXPECT_EQ(ChoiceCode, 2);
}

// The key that follows the pause key still counts as a command.
TEST_F(OptionBarTest, QAfterBlankPauseEndsTheProgram) {
  Keys({"+", "Q"});
  EXPECT_THROW(OptionBar(kView), ProgramEnd);
}

TEST_F(OptionBarTest, LeavesKeyWordAndListColoursAlone) {
  KeyWord = "TAB";
  ListFg = 2;
  ListBg = 1;
  Keys({kEnter});
  OptionBar(kView);
  EXPECT_EQ(KeyWord, "TAB");
  EXPECT_EQ(ListFg, 2);
  EXPECT_EQ(ListBg, 1);
}

}  // namespace
