/*
 * Drives OptionList with scripted keys on a simulated screen and checks what the call leaves in
 * shared variables and screen cells. ChoiceCode goes in as the option to start on and comes back
 * as the one chosen. ModeWord returns the chosen option's text, and KeyWord tells which special
 * key ended the list. ListFg and ListBg are set before a call and are back at 0 after it. Keys
 * must be queued before OptionList runs, because the call reads them until one ends it.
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

// The selector's list over a page of two files.
const std::string kPage = " 1/ 2/ENTER NEW FILENAME/OPTIONS/PAGE ON";

using keys::kEnter;

class OptionListTest : public ScreenTest {};

// One run of the list: the state before the call, the keys typed, and the three shared values
// expected afterwards.
struct ListCase {
  std::string options;
  // ChoiceCode before the call, counted from 1. A value outside the list is allowed and starts on
  // option 1.
  float choice_code;
  std::vector<std::string> keys;
  float result_code;
  // The option's text exactly as it stands between the slashes, so the file numbers keep their
  // leading blank: " 1", not "1".
  std::string result_word;
  std::string key_word;
};

// GoogleTest prints this line when a case fails; without it the struct would show as raw bytes.
// PrintToString escapes the control bytes in keys such as Enter or the arrows.
std::ostream& operator<<(std::ostream& out, const ListCase& c) {
  out << c.options << " from " << c.choice_code << ", keys";
  for (const std::string& key : c.keys)
    out << ' ' << ::testing::PrintToString(key);
  return out;
}

class OptionListKeysTest : public OptionListTest,
                           public ::testing::WithParamInterface<ListCase> {};

TEST_P(OptionListKeysTest, LeavesTheChoiceAndTheEndingKeyInTheSharedWords) {
  const ListCase& c = GetParam();
  // A marker that no key produces: it tells a KeyWord that was cleared to "" from one that was not
  // touched.
  KeyWord = "previous";
  ChoiceCode = c.choice_code;
  Keys(c.keys);
  OptionList(c.options, 4, 2, 0);
  EXPECT_EQ(ChoiceCode, c.result_code);
  EXPECT_EQ(ModeWord, c.result_word);
  EXPECT_EQ(KeyWord, c.key_word);
  EXPECT_EQ(ListFg, 0);
  EXPECT_EQ(ListBg, 0);
  // Keys left over would mean that the list ended before the key meant to end it.
  EXPECT_EQ(device.KeysLeft(), 0u);
}

// The slashes cut kPage into five options: " 1", " 2", "ENTER NEW FILENAME", "OPTIONS" and "PAGE
// ON". Up and Down stop at the ends instead of wrapping. "E" typed on option 5 stays there
// although option 3 begins with E, while "1" typed on option 3 does go back to option 1. "9" names
// no option and is ignored. PgUp and PgDn return 98 and 99 in ChoiceCode, yet ModeWord still gets
// the highlighted text.
INSTANTIATE_TEST_SUITE_P(
    Keys, OptionListKeysTest,
    ::testing::Values(
        ListCase{kPage, 5, {kEnter}, 5, "PAGE ON", ""},
        ListCase{kPage, 1, {keys::kUp, kEnter}, 1, " 1", ""},
        ListCase{kPage, 5, {keys::kDown, kEnter}, 5, "PAGE ON", ""},
        ListCase{kPage,
                 1,
                 {keys::kDown, keys::kDown, kEnter},
                 3,
                 "ENTER NEW FILENAME",
                 ""},
        ListCase{kPage, 4, {keys::kUp, kEnter}, 3, "ENTER NEW FILENAME", ""},
        ListCase{kPage, 3, {keys::kHome, kEnter}, 1, " 1", ""},
        ListCase{kPage, 1, {keys::kEnd, kEnter}, 5, "PAGE ON", ""},
        // Left and Right have no action in the list.
        ListCase{kPage, 2, {keys::kLeft, keys::kRight, kEnter}, 2, " 2", ""},
        // Esc, Tab, Shift-Tab and F10 choose like Enter.
        ListCase{kPage, 2, {keys::kEsc}, 2, " 2", "ESC"},
        ListCase{kPage, 2, {keys::kTab}, 2, " 2", "TAB"},
        ListCase{kPage, 2, {keys::kShiftTab}, 2, " 2", "BACKTAB"},
        ListCase{kPage, 2, {keys::kF10}, 2, " 2", "F10"},
        // PgUp and PgDn leave KeyWord as it was.
        ListCase{kPage, 2, {keys::kPgUp}, 98, " 2", "previous"},
        ListCase{kPage, 4, {keys::kPgDn}, 99, "OPTIONS", "previous"},
        // Letters reach the named options, never a file number.
        ListCase{kPage, 1, {"e", kEnter}, 3, "ENTER NEW FILENAME", ""},
        ListCase{kPage, 1, {"O", kEnter}, 4, "OPTIONS", ""},
        ListCase{kPage, 1, {"P", kEnter}, 5, "PAGE ON", ""},
        ListCase{kPage, 5, {"E", kEnter}, 5, "PAGE ON", ""},
        ListCase{kPage, 3, {"1", kEnter}, 1, " 1", ""},
        ListCase{kPage, 1, {"9", kEnter}, 1, " 1", ""},
        ListCase{kPage, 0, {kEnter}, 1, " 1", ""},
        ListCase{kPage, 6, {kEnter}, 1, " 1", ""}));

TEST_F(OptionListTest, ListColoursHoldForOneCall) {
  ListFg = 2;
  ListBg = 0;
  ChoiceCode = 2;
  Keys({kEnter});
  OptionList(kPage, 4, 2, 0);
  EXPECT_EQ(Row(4, 2, 3), " 1");
  EXPECT_EQ(AttrAt(4, 2), 0x02);  // green on black
  // The highlight swaps the two colours: 2 on 0 is 0x02, and 0 on 2 is 0x20.
  EXPECT_EQ(AttrAt(5, 2), 0x20);  // black on green
  EXPECT_EQ(AttrAt(5, 3), 0x20);
  EXPECT_EQ(AttrAt(5, 4), 0x07);  // the highlight covers the text only
  EXPECT_EQ(Row(6, 2, 19), "ENTER NEW FILENAME");
  EXPECT_EQ(ForegroundColour(), 2);
  EXPECT_EQ(ListFg, 0);
  EXPECT_EQ(ListBg, 0);

  // The foreground is still 2 from the first call and ListFg is 0 again, so the 0x07 below shows
  // that a list without colours of its own is drawn in 7 on 0, not in the current colour.
  ChoiceCode = 2;
  Keys({kEnter});
  OptionList(kPage, 4, 2, 0);
  EXPECT_EQ(AttrAt(4, 2), 0x07);
  EXPECT_EQ(AttrAt(5, 2), 0x70);
  EXPECT_EQ(ForegroundColour(), 7);
  EXPECT_EQ(BackgroundColour(), 0);
}

// Two steps down from row 4 end on row 6. Both rows left behind must return to 0x07, and the
// highlight must span the whole text, columns 2 to 19 for its 18 characters.
TEST_F(OptionListTest, MovingRedrawsTheHighlight) {
  ChoiceCode = 1;
  Keys({keys::kDown, keys::kDown, kEnter});
  OptionList(kPage, 4, 2, 0);
  EXPECT_EQ(AttrAt(4, 2), 0x07);
  EXPECT_EQ(AttrAt(5, 2), 0x07);
  EXPECT_EQ(AttrAt(6, 2), 0x70);
  EXPECT_EQ(AttrAt(6, 19), 0x70);
}

// The rows are filled with # first, so that each cell the list writes can be told from one it
// leaves alone.
TEST_F(OptionListTest, PlainOptionsAreCutSoThatColumn80StaysUntouched) {
  for (int row = 4; row <= 5; ++row) {
    MoveCursor(row, 1);
    Print(std::string(80, '#'), Ending::None);
  }
  const std::string long_option(85, 'x');
  Keys({kEnter});
  OptionList(long_option + "/short", 4, 2, 0);
  // From column 2, 78 of the 85 characters fit up to column 79; the # in columns 1 and 80 survive.
  EXPECT_EQ(Row(4), "#" + std::string(78, 'x') + "#");
  // A short option is not padded: the 74 cells after its text keep what was there.
  EXPECT_EQ(Row(5), "#short" + std::string(74, '#'));
  // The cut concerns the screen alone; the caller still gets all 85 characters.
  EXPECT_EQ(ModeWord, long_option);
}

// A last argument of 1 draws radio marks instead of a highlight. The texts take ten columns, 5 to
// 14, then come two blanks, and the marks stand in columns 17 to 19.
TEST_F(OptionListTest, RadioListShowsTextsAndMarksInOneColumn) {
  ChoiceCode = 1;
  Keys({keys::kDown, kEnter});
  OptionList("No! Don't!/Yes, do it", 10, 5, 1);
  EXPECT_EQ(Row(10, 5, 14), "No! Don't!");
  EXPECT_EQ(Row(11, 5, 14), "Yes, do it");
  EXPECT_EQ(Row(10, 15, 16), "  ");
  EXPECT_EQ(Row(10, 17, 19), "( )");
  EXPECT_EQ(Row(11, 17, 19), "(\u25A0)");
  EXPECT_EQ(ChoiceCode, 2);
  EXPECT_EQ(ModeWord, "Yes, do it");
  EXPECT_EQ(KeyWord, "");
}

TEST_F(OptionListTest, RadioTextsArePrintedAgainAfterABlankPause) {
  ListFg = 3;
  ChoiceCode = 1;
  // "+" blanks the screen, "x" ends the pause and Enter chooses. The list must draw itself again
  // in between, still in the colour asked for through ListFg.
  Keys({"+", "x", kEnter});
  OptionList("No! Don't!/Yes, do it", 10, 5, 1);
  EXPECT_EQ(Row(10, 5, 14), "No! Don't!");
  EXPECT_EQ(AttrAt(10, 5), 0x03);
  EXPECT_EQ(Row(10, 17, 19), "(\u25A0)");
}

// ModeWord is input as well as output here: "RANDOM" makes the call pick by itself, so no keys are
// queued. The 3 fits a first random value of .7055475: times 4 is 2.82, cut to 2, plus 1. An extra
// draw before the call could change it.
TEST_F(OptionListTest, RandomChoosesWithoutDrawingOrTouchingKeyWord) {
  ModeWord = "RANDOM";
  KeyWord = "ESC";
  ListFg = 2;
  OptionList("a/b/c/d", 4, 2, 0);
  EXPECT_EQ(ChoiceCode, 3);
  EXPECT_EQ(ModeWord, "c");
  EXPECT_EQ(KeyWord, "ESC");
  EXPECT_EQ(ListFg, 0);
  EXPECT_EQ(RowTrimmed(4), "");
  EXPECT_EQ(device.presents, 0);
}

TEST_F(OptionListTest, QClearsTheScreenAndEndsTheProgram) {
  MoveCursor(1, 1);
  Print("caller's screen");
  Keys({"q"});
  EXPECT_THROW(OptionList(kPage, 4, 2, 0), ProgramEnd);
  // The caller's text is in row 1, above the list's own rows 4 to 8, so this shows that the whole
  // screen is cleared and not just the list.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowTrimmed(row), "") << row;
  EXPECT_EQ(ViewportBottom(), 25);
}

TEST_F(OptionListTest, OptionsBelowTheLastScreenRowAreLeftOut) {
  ResetViewport();
  ChoiceCode = 6;
  Keys({keys::kEnd, kEnter});
  // From row 22 four options fit, in rows 22 to 25. "e" and "f" cannot be chosen either, so End
  // stops on the fourth.
  OptionList("a/b/c/d/e/f", 22, 2, 0);
  EXPECT_EQ(ChoiceCode, 4);
  EXPECT_EQ(ModeWord, "d");
}

TEST_F(OptionListTest, MoreThan42OptionsStayOnTheScreen) {
  std::string options = "o1";
  for (int k = 2; k <= 50; ++k) options += "/o" + std::to_string(k);
  ResetViewport();
  Keys({keys::kEnd, kEnter});
  // Starting in row 1, the 25 screen rows hold the first 25 of the 50 options, and End goes no
  // further than those.
  OptionList(options, 1, 2, 0);
  EXPECT_EQ(ChoiceCode, 25);
  EXPECT_EQ(ModeWord, "o25");
}

TEST_F(OptionListTest, PositionsOffTheScreenAreIllegalFunctionCall) {
  // Each pair breaks one bound by one step: rows run from 1 to 25 and columns from 1 to 80.
  for (const auto& [top, left] :
       {std::pair{0, 2}, std::pair{26, 2}, std::pair{4, 0}, std::pair{4, 81}}) {
    try {
      OptionList("a/b", top, left, 0);
      ADD_FAILURE() << "no error at " << top << "," << left;
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), 5) << top << "," << left;
    }
  }
}

}  // namespace
