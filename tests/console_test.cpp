#include "toolkit/console.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/screen_fixture.h"
#include "toolkit/run_error.h"

namespace {

// A file channel that keeps what is written to it.
struct MemoryChannel : OutputChannel {
  // The bytes arrive already in the channel's encoding. The inherited column is not touched here;
  // the printing functions keep it.
  void WriteBytes(std::string_view bytes) override { text += bytes; }
  std::string text;
};

class ConsoleTest : public ScreenTest {};

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. The result is
// 0 when no RunTimeError is raised.
int ErrorOf(void (*operation)()) {
  try {
    operation();
  } catch (const RunTimeError& error) {
    return error.number();
  }
  return 0;
}

TEST_F(ConsoleTest, StartsWithViewportOneToTwentyFourAndWhiteOnBlack) {
  EXPECT_EQ(ViewportTop(), 1);
  EXPECT_EQ(ViewportBottom(), 24);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(ForegroundColour(), 7);
  EXPECT_EQ(BackgroundColour(), 0);
}

TEST_F(ConsoleTest, BadPositionsAndColoursAreIllegalFunctionCall) {
  EXPECT_EQ(ErrorOf([] { MoveCursor(0, 1); }), 5);
  EXPECT_EQ(ErrorOf([] { MoveCursor(1, 81); }), 5);
  // A foreground above 15 is valid, as 17 in the next test shows, so here it is the background of
  // 16 that is refused.
  EXPECT_EQ(ErrorOf([] { SetColour(16, 16); }), 5);
  EXPECT_EQ(ErrorOf([] { SetColour(32); }), 5);
  EXPECT_EQ(ErrorOf([] { CharAt(26, 1); }), 5);
  EXPECT_EQ(ErrorOf([] { MoveCursor(25, 80); }), 0);
}

TEST_F(ConsoleTest, BrightBackgroundsShowDarkAndHighForegroundsBlink) {
  SetColour(2, 12);
  Print("x", Ending::None);
  // Background 12 loses its bright bit and becomes 4, in the high half of the attribute;
  // foreground 2 is the low half.
  EXPECT_EQ(AttrAt(1, 1), 0x42);
  SetColour(17, 1);
  Print("y", Ending::None);
  // Foreground 17 is 16 + 1: the 16 turns into the blink bit 0x80 and the 1 stays as the colour,
  // which makes 0x91 with background 1.
  EXPECT_EQ(AttrAt(1, 2), 0x80 | 0x10 | 1);
}

TEST_F(ConsoleTest, ItemThatDoesNotFitStartsOnTheNextRow) {
  // Columns 75 to 80 leave room for six characters, so the item of ten moves whole and the six
  // cells stay blank.
  MoveCursor(3, 75);
  Print("0123456789", Ending::None);
  EXPECT_EQ(Row(4, 1, 10), "0123456789");
  EXPECT_EQ(Row(3, 75, 80), "      ");

  MoveCursor(6, 1);
  Print("0123456789", Ending::None);
  EXPECT_EQ(Row(6, 1, 10), "0123456789");
}

TEST_F(ConsoleTest, FullLineThenLineEndMovesDownOneRow) {
  Print(std::string(80, 'a'));
  // The full row leaves a wrap pending, and the line end uses it up. Otherwise the cursor would be
  // on row 3.
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(ConsoleTest, FullLineOnBottomRowScrollsOnlyWithTheNextOutput) {
  MoveCursor(24, 1);
  Print("top", Ending::None);
  MoveCursor(24, 1);
  Print(std::string(80, 'b'), Ending::None);
  EXPECT_EQ(Row(24), std::string(80, 'b'));
  EXPECT_EQ(CursorRow(), 24);
  Print("c", Ending::None);
  EXPECT_EQ(Row(23), std::string(80, 'b'));
  EXPECT_EQ(Row(24, 1, 2), "c ");
}

TEST_F(ConsoleTest, LongItemContinuesOnNextRowsAndScrollsTheViewport) {
  MoveCursor(25, 1);
  Print("row 25", Ending::None);
  MoveCursor(23, 1);
  // 300 is 3 x 80 + 60. The first two pieces fill rows 23 and 24, the other two scroll once each,
  // and the line end scrolls a third time.
  Print(std::string(300, 'x'));
  EXPECT_EQ(Row(25, 1, 6), "row 25");
  // 300 characters from row 23 and the line end scroll the viewport three
  // times; the last 60 characters end up on row 23.
  for (int row = 20; row <= 22; ++row)
    EXPECT_EQ(Row(row), std::string(80, 'x'));
  EXPECT_EQ(Row(23, 1, 61), std::string(60, 'x') + " ");
  EXPECT_EQ(RowTrimmed(24), "");
  EXPECT_EQ(CursorRow(), 24);
}

TEST_F(ConsoleTest, LineEndOnRowOutsideTheViewportScrollsTheViewport) {
  Print("first");
  MoveCursor(25, 1);
  Print("on 25");
  // Row 25 keeps its text because the scroll moves rows 1 to 24 alone, which pushes "first" off
  // the top.
  EXPECT_EQ(Row(25, 1, 5), "on 25");
  EXPECT_EQ(Row(1, 1, 5), "     ");
  EXPECT_EQ(CursorRow(), 24);
}

TEST_F(ConsoleTest, ClearViewportKeepsRowsOutsideIt) {
  MoveCursor(25, 1);
  Print("status", Ending::None);
  MoveCursor(5, 5);
  Print("gone", Ending::None);
  ClearViewport();
  EXPECT_EQ(Row(5, 5, 8), "    ");
  EXPECT_EQ(Row(25, 1, 6), "status");
  EXPECT_EQ(CursorRow(), 1);
  ResetViewport();
  // After ResetViewport the clearing reaches row 25 as well.
  ClearViewport();
  EXPECT_EQ(Row(25, 1, 6), "      ");
}

struct ZoneCase {
  int start_column;
  int expected_row;
  int expected_column;
};

std::ostream& operator<<(std::ostream& out, const ZoneCase& c) {
  return out << "from column " << c.start_column;
}

class ZoneAdvance : public ConsoleTest,
                    public ::testing::WithParamInterface<ZoneCase> {};

// Zones are 14 columns wide and start at 1, 15, 29, 43 and 57. From 57 on, the next start would be
// 71, where just 10 columns remain, so the cursor goes to a new line.
TEST_P(ZoneAdvance, ReachesTheNextZoneOrANewLine) {
  MoveCursor(2, GetParam().start_column);
  Print("", Ending::Zone);
  EXPECT_EQ(CursorRow(), GetParam().expected_row);
  EXPECT_EQ(CursorColumn(), GetParam().expected_column);
}

INSTANTIATE_TEST_SUITE_P(
    Screen, ZoneAdvance,
    ::testing::Values(ZoneCase{1, 2, 15}, ZoneCase{15, 2, 29},
                      ZoneCase{20, 2, 29}, ZoneCase{43, 2, 57},
                      ZoneCase{57, 3, 1}, ZoneCase{70, 3, 1}));

TEST_F(ConsoleTest, PrintTabOnTheScreen) {
  MoveCursor(2, 20);
  // Column 20 is already past 15, so the tab goes to the next row. A tab to the column where the
  // cursor stands moves nothing, 0 counts as column 1, and 95 wraps to 95 - 80 = 15.
  PrintTab(kScreen, 15);
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorColumn(), 15);
  PrintTab(kScreen, 15);
  EXPECT_EQ(CursorColumn(), 15);
  PrintTab(kScreen, 0);
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(CursorColumn(), 1);
  PrintTab(kScreen, 95);
  EXPECT_EQ(CursorColumn(), 15);
}

TEST_F(ConsoleTest, ControlCharactersActOnTheScreen) {
  MoveCursor(3, 3);
  // The tab after column 3 leads to column 9, code 7 beeps without taking a cell, and code 8 is
  // shown as a character.
  Print(std::string("a\tb\x07\x08", 5), Ending::None);
  EXPECT_EQ(Row(3, 3, 11), "a     b\x08 ");
  EXPECT_EQ(device.beeps, 1);
  // From row 3, column 11, code 0x1F goes down a row and 0x1D goes left a column. Further on, 0x0B
  // leads to the top left corner and a carriage return to the start of the next row.
  Print("\x1f\x1dZ", Ending::None);
  EXPECT_EQ(CharAt(4, 10), 'Z');
  Print("\x0bT", Ending::None);
  EXPECT_EQ(CharAt(1, 1), 'T');
  Print("\rU", Ending::None);
  EXPECT_EQ(CharAt(2, 1), 'U');
}

TEST_F(ConsoleTest, StatusHeaderStyleLineUsesZonesAndNumberForms) {
  Print("", Ending::Zone);
  Print("Press", Ending::Zone);
  Print("Action");
  EXPECT_EQ(Row(1, 15, 19), "Press");
  EXPECT_EQ(Row(1, 29, 34), "Action");
  Print("TOP", Ending::None);
  // A number that is not negative prints with a blank on either side, and .5 has no zero before
  // its point.
  Print(106.0f, Ending::Zone);
  Print("BIAS", Ending::None);
  Print(0.5f, Ending::Zone);
  Print("MODIFY", Ending::None);
  Print(0.5f);
  EXPECT_EQ(RowTrimmed(2), "TOP 106       BIAS .5       MODIFY .5");
}

TEST_F(ConsoleTest, FileChannelKeepsItsOwnColumnAndEndsLinesWithCrLf) {
  MemoryChannel file;
  AttachOutputChannel(1, &file);
  Print(1, std::string(70, 'x'), Ending::None);
  Print(1, "overflowing", Ending::Zone);  // no fit rule, zones always written
  // 70 + 11 characters lead to column 82, and the next zone starts at 1 + 6 x 14 = 85. The
  // screen's width of 80 plays no part.
  EXPECT_EQ(file.column, 85);
  Print(1, "", Ending::Line);
  Print(1, " 1 - 70 ", Ending::None);
  PrintTab(1, 15);
  Print(1, "Copper coins");
  Print(1, 100.0f);
  EXPECT_EQ(file.text, std::string(70, 'x') + "overflowing" +
                           std::string(3, ' ') +
                           "\r\n 1 - 70       Copper coins\r\n 100 \r\n");
  PrintTab(1, 15);
  Print(1, std::string(15, 'r'), Ending::None);
  PrintTab(1, 15);
  const std::string blanks(14, ' ');
  // The 45 bytes are 14 blanks, 15 letters, the line end that the second tab needs because column
  // 30 is past 15, and 14 blanks again.
  EXPECT_EQ(file.text.substr(file.text.size() - 45),
            blanks + std::string(15, 'r') + "\r\n" + blanks);
  AttachOutputChannel(1, nullptr);
}

// "剣" takes two columns, "É" one; both are one character.
const std::string kSword = "\xE5\x89\xA3";
const std::string kE = "\xC3\x89";

TEST_F(ConsoleTest, AWideCharacterTakesTwoCellsAndCountsTwoForFitting) {
  MoveCursor(2, 1);
  Print("a" + kSword + kE + "b", Ending::None);
  EXPECT_EQ(CursorColumn(), 6);
  // Both cells of a wide character answer with its code, while Row gives it once.
  EXPECT_EQ(CharAt(2, 2), 0x5263);
  EXPECT_EQ(CharAt(2, 3), 0x5263);
  EXPECT_EQ(CharAt(2, 4), 0xC9);
  EXPECT_EQ(Row(2, 1, 5), "a" + kSword + kE + "b");
  EXPECT_EQ(RowTrimmed(2), "a" + kSword + kE + "b");

  // Five wide characters are ten columns: from column 72 they do not fit.
  MoveCursor(4, 72);
  Print(kSword + kSword + kSword + kSword + kSword, Ending::None);
  EXPECT_EQ(RowTrimmed(4), "");
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorColumn(), 11);
}

TEST_F(ConsoleTest, AWideCharacterNeverStandsInColumnEighty) {
  MoveCursor(6, 79);
  Print("x" + kSword, Ending::None);  // too long for the room: a new row
  MoveCursor(8, 80);
  Print(kSword,
        Ending::None);  // a single character is never moved by the fit rule
  // The second half would fall on column 81, so column 80 stays blank and the character takes
  // columns 1 and 2 of row 9.
  EXPECT_EQ(Row(8, 80, 80), " ");
  EXPECT_EQ(Row(9, 1, 2), kSword);
  EXPECT_EQ(CursorColumn(), 3);
}

TEST_F(ConsoleTest, WritingOverHalfAWideCharacterBlanksItsOtherHalf) {
  MoveCursor(3, 1);
  // The three characters occupy columns 1-2, 3-4 and 5-6. No write may leave half of one standing.
  Print(kSword + kSword + kSword, Ending::None);
  MoveCursor(3, 2);
  Print("x", Ending::None);  // the right half of the first
  MoveCursor(3, 5);
  Print("y", Ending::None);  // the left half of the third
  EXPECT_EQ(Row(3, 1, 7), " x" + kSword + "y  ");
  MoveCursor(3, 2);
  Print(kSword, Ending::None);  // over "x" and the left half of the second
  EXPECT_EQ(Row(3, 1, 7), " " + kSword + " y  ");
}

// A left-to-right mark and a zero-width space take no cell and no column,
// also at the end of a full row, where they start no new one; the file
// channel writes them and does not count them.
TEST_F(ConsoleTest, FormatCharactersTakeNoCellAndStayInTheFile) {
  const std::string marks = "\xE2\x80\x8E\xE2\x80\x8B";
  MoveCursor(2, 1);
  Print("a" + marks + "b", Ending::None);
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(Row(2, 1, 3), "ab ");
  MoveCursor(4, 1);
  Print(std::string(80, 'x') + marks, Ending::None);
  EXPECT_EQ(CursorRow(), 5);  // the pending wrap of a full row, no more
  EXPECT_EQ(RowTrimmed(5), "");
  EXPECT_EQ(RowTrimmed(6), "");

  MemoryChannel file;
  AttachOutputChannel(1, &file);
  SetChannelEncoding(1, Encoding::kUtf8);
  Print(1, marks + "Gem", Ending::None);
  EXPECT_EQ(file.column, 4);
  PrintTab(1, 8);
  Print(1, "x");
  EXPECT_EQ(file.text, marks + "Gem    x\r\n");
  AttachOutputChannel(1, nullptr);
}

TEST_F(ConsoleTest, FileChannelCountsColumnsAndWritesItsEncoding) {
  MemoryChannel file;
  AttachOutputChannel(1, &file);
  // The literal is broken before the e because a hex escape would take that letter as a further
  // digit.
  Print(1,
        kE + "p\xC3\xA9"
             "e",
        Ending::None);
  EXPECT_EQ(file.column, 5);
  PrintTab(1, 8);
  Print(1, kSword, Ending::None);
  EXPECT_EQ(file.column, 10);
  PrintTab(1, 12);
  Print(1, "x");
  // A channel starts in code page 437: "剣" has no byte there.
  EXPECT_EQ(file.text,
            "\x90p\x82"
            "e   ?  x\r\n");
  file.text.clear();
  SetChannelEncoding(1, Encoding::kUtf8);
  Print(1, kE + kSword + "\xE9");  // a stray byte goes out as its character
  // Byte 0xE9 is a Greek capital theta in code page 437, which is CE 98 in UTF-8.
  EXPECT_EQ(file.text, kE + kSword + "\xCE\x98\r\n");
  AttachOutputChannel(1, nullptr);
  EXPECT_EQ(ErrorOf([] { SetChannelEncoding(1, Encoding::kUtf8); }), 52);
}

// Lines made elsewhere in the file's own bytes are not encoded again, and
// the next print starts in column 1.
TEST_F(ConsoleTest, FileLinesGoOutAsTheyStand) {
  MemoryChannel file;
  AttachOutputChannel(1, &file);
  SetChannelEncoding(1, Encoding::kUtf8);
  Print(1, "ab", Ending::None);
  PrintFileLines(1,
                 "\x90p\x82"
                 "e\r\n");
  PrintTab(1, 3);
  Print(1, "x");
  EXPECT_EQ(file.text,
            "ab\x90p\x82"
            "e\r\n  x\r\n");
  AttachOutputChannel(1, nullptr);
  EXPECT_EQ(ErrorOf([] { PrintFileLines(1, "x\r\n"); }), 52);
}

TEST_F(ConsoleTest, WaitCharGivesAWholeTypedCharacter) {
  Keys({kE, kSword});
  EXPECT_EQ(WaitChar(), kE);
  EXPECT_EQ(WaitChar(), kSword);
}

TEST_F(ConsoleTest, FormattedOutputIsOnePieceWithoutFitRule) {
  MoveCursor(2, 75);
  PrintFormatted(kScreen, " ##.#### ", 0.5f, Ending::None);
  // The format gives nine characters, two blanks, 0.5000 and a blank, and splits after the sixth.
  // The text field that follows is 15 wide, so four blanks fill it up.
  EXPECT_EQ(Row(2, 75, 80), "  0.50");
  EXPECT_EQ(Row(3, 1, 3), "00 ");
  PrintFormatted(kScreen, "\\             \\", "DRAGONS.TXT", Ending::Line);
  EXPECT_EQ(Row(3, 4, 18), "DRAGONS.TXT    ");
}

TEST_F(ConsoleTest, PrintingToAChannelThatIsNotOpenIsAnError) {
  EXPECT_EQ(ErrorOf([] { Print(3, "x"); }), 52);
  MarkInputChannel(3, true);
  EXPECT_EQ(ErrorOf([] { Print(3, "x"); }), 54);
  // Taken back so that the mark does not outlive the test.
  MarkInputChannel(3, false);
}

TEST_F(ConsoleTest, PauseLeavesTheKeyWaiting) {
  Keys({"a"});
  Pause(2);
  EXPECT_EQ(PollKey(), "a");
}

TEST_F(ConsoleTest, WaitCharGivesCodeZeroAloneForATwoCharacterKey) {
  Keys({keys::kF10, keys::kF10});
  // The length is given because a literal holding code 0 would count as empty. The second half of
  // the first key is dropped, so the next poll gives the second key whole.
  EXPECT_EQ(WaitChar(), std::string(1, '\0'));
  EXPECT_EQ(PollKey(), keys::kF10);
}

// The address is the module's name hashed into the segment and the error
// number times 16 as the offset, the same on every run.
TEST(ErrorReport, NamesTheMessageTheModuleAndAnAddress) {
  // The offset 0350 is 53 x 16 = 848 in hexadecimal; below, 62 x 16 = 992 gives 03E0.
  EXPECT_EQ(ErrorReportText(RunTimeError(53, "READER")),
            "\r\nFile not found in module READER at address 88DF:0350\r\n");
  EXPECT_EQ(
      ErrorReportText(RunTimeError(62, "DISK")),
      "\r\nInput past end of file in module DISK at address 98B9:03E0\r\n");
  EXPECT_EQ(ErrorMessage(99), "Unprintable error");
}

// A higher layer's own error numbers reach the report through registration;
// the toolkit's list knows nothing of them.
TEST(ErrorReport, ARegisteredNumberIsReportedWithItsMessage) {
  // Holds as long as no other test of the same process has registered 250 before.
  EXPECT_EQ(ErrorMessage(250), "Unprintable error");
  EXPECT_EQ(RegisterErrorMessage(250, "Table on fire"), 250);
  EXPECT_EQ(ErrorMessage(250), "Table on fire");
  const std::string report = ErrorReportText(RunTimeError(250, "READER"));
  EXPECT_EQ(report.rfind("\r\nTable on fire in module READER at address ", 0),
            0u);
  EXPECT_EQ(ErrorMessage(251), "Unprintable error");
  EXPECT_EQ(ErrorMessage(75), "Path/File access error");
}

}  // namespace
