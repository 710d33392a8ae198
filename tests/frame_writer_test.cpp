#include "platform/frame_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The bytes with ESC as \e and bytes outside ASCII as \xNN, so that an
// expected frame reads as the terminal's sequences do.
std::string Readable(std::string_view bytes) {
  std::string shown;
  for (unsigned char byte : bytes) {
    if (byte == 0x1B) {
      shown += "\\e";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      shown += hex;
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

// The columns a UTF-8 terminal gives the characters these tests draw, as
// its locale's wcwidth tells them. U+2E3A, a two-em dash, is one that this
// terminal shows narrow where the model has it wide.
int TerminalWidth(wchar_t ch) {
  switch (ch) {
    case 0x5263:   // a CJK sword
    case 0x1F600:  // a smiling face, an emoji
    case 0x3042:   // a hiragana letter
      return 2;
    case 0x0301:  // a combining acute
    case 0x200D:  // a zero-width joiner
      return 0;
    case 0x0085:  // a C1 control code
    case 0xE000:  // a character for private use, unknown here
      return -1;
    default:
      return 1;
  }
}

// xterm-256color's entry.
TerminalCapabilities Xterm() {
  TerminalCapabilities terminal;
  terminal.clear_screen = "\x1b[H\x1b[2J";
  terminal.cursor_address = "\x1b[%i%p1%d;%p2%dH";
  terminal.normal = "\x1b(B\x1b[m";
  terminal.default_colours = "\x1b[39;49m";
  terminal.foreground =
      "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  terminal.background =
      "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  terminal.bold = "\x1b[1m";
  terminal.blink = "\x1b[5m";
  terminal.reverse = "\x1b[7m";
  terminal.clear_to_line_end = "\x1b[K";
  terminal.wrap_off = "\x1b[?7l";
  terminal.wrap_on = "\x1b[?7h";
  terminal.erases_in_colour = true;
  terminal.wraps = true;
  terminal.wraps_late = true;
  terminal.foregrounds = 16;
  terminal.width = TerminalWidth;
  return terminal;
}

// tmux's and screen's entry: a clear leaves the default background.
TerminalCapabilities Screen() {
  TerminalCapabilities terminal = Xterm();
  terminal.clear_screen = "\x1b[H\x1b[J";
  terminal.normal = "\x1b[m\x0f";
  terminal.wrap_off = "";
  terminal.wrap_on = "";
  terminal.erases_in_colour = false;
  return terminal;
}

void Text(ScreenCells& cells, int row, int column, std::string_view text,
          std::uint8_t attr) {
  for (char ch : text) {
    cells[row][column++] = Cell{static_cast<std::uint8_t>(ch), attr};
  }
}

// The writer after its first frame, a blank screen.
FrameWriter Started(TerminalCapabilities terminal, int rows = 25,
                    int columns = 80) {
  FrameWriter writer(std::move(terminal));
  writer.Forget(rows, columns);
  writer.Frame(ScreenCells{});
  return writer;
}

TEST(FrameWriter, FirstFrameClearsAndWritesOnlyWhatIsNotBlank) {
  FrameWriter writer(Xterm());
  writer.Forget(25, 80);
  ScreenCells cells{};
  Text(cells, 0, 31, "Dicewright", 0x02);
  Text(cells, 1, 0, "Rcds:", 0x07);
  Text(cells, 4, 35, "Main Menu", 0x02);
  EXPECT_EQ(Readable(writer.Frame(cells)), R"(\e[37m\e[40m\e[H\e[2J)"
                                           R"(\e[1;32H\e[32mDicewright)"
                                           R"(\e[2;1H\e[37mRcds:)"
                                           R"(\e[5;36H\e[32mMain Menu)"
                                           R"(\e(B\e[m\e[39;49m)");
  EXPECT_EQ(writer.Frame(cells), "") << "nothing changed";
}

// A screen of the terminal's own size, drawn as the console's is; one of a
// new size is drawn whole.
TEST(FrameWriter, AGridOfAnySizeIsDrawnAndANewSizeDrawnWhole) {
  FrameWriter writer(Xterm());
  writer.Forget(3, 100);
  CellGrid grid(3, 100);
  grid.At(0, 95) = Cell{'x', 0x07};
  grid.At(2, 99) = Cell{'y', 0x07};
  EXPECT_EQ(Readable(writer.Frame(grid)), R"(\e[37m\e[40m\e[H\e[2J)"
                                          R"(\e[1;96Hx\e[3;100Hy)"
                                          R"(\e(B\e[m\e[39;49m)");
  EXPECT_EQ(writer.Frame(grid), "");
  grid.At(2, 99) = Cell{'z', 0x07};
  EXPECT_EQ(Readable(writer.Frame(grid)),
            R"(\e[3;100H\e[37m\e[40mz\e(B\e[m\e[39;49m)");
  writer.Forget(2, 60);
  CellGrid smaller(2, 60);
  smaller.At(1, 59) = Cell{'w', 0x07};
  EXPECT_EQ(Readable(writer.Frame(smaller)), R"(\e[37m\e[40m\e[H\e[2J)"
                                             R"(\e[2;60Hw)"
                                             R"(\e(B\e[m\e[39;49m)");
}

TEST(FrameWriter, ChangedCellsOnlyAndShortGapsWrittenOver) {
  FrameWriter writer = Started(Xterm());
  ScreenCells cells{};
  Text(cells, 3, 10, "abcdefghijklmnop", 0x07);
  writer.Frame(cells);
  cells[3][10].ch = 'A';
  cells[3][13].ch = 'D';  // two unchanged cells between: shorter than a move
  cells[3][25].ch = 'P';  // eleven between: a move
  EXPECT_EQ(Readable(writer.Frame(cells)),
            R"(\e[4;11H\e[37m\e[40mAbcD\e[4;26HP\e(B\e[m\e[39;49m)");
}

struct LookCase {
  std::uint8_t attr;
  int foregrounds;
  std::string sequences;  // from the normal attributes
  friend std::ostream& operator<<(std::ostream& out, const LookCase& c) {
    return out << "attribute " << static_cast<int>(c.attr) << " with "
               << c.foregrounds << " foregrounds";
  }
};

class FrameWriterLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(FrameWriterLookTest, ShowsThePcAttribute) {
  TerminalCapabilities terminal = Xterm();
  terminal.foregrounds = GetParam().foregrounds;
  FrameWriter writer = Started(terminal);
  ScreenCells cells{};
  cells[0][0] = Cell{'X', GetParam().attr};
  const std::string reset =
      GetParam().foregrounds > 0 ? R"(\e(B\e[m\e[39;49m)" : R"(\e(B\e[m)";
  EXPECT_EQ(Readable(writer.Frame(cells)),
            R"(\e[1;1H)" + GetParam().sequences + "X" + reset);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, FrameWriterLookTest,
    ::testing::Values(
        // The PC's blue is bit 0, the terminal's bit 2.
        LookCase{0x01, 16, R"(\e[34m\e[40m)"},
        LookCase{0x1E, 16, R"(\e[93m\e[44m)"},
        LookCase{0x4C, 16, R"(\e[91m\e[41m)"},
        LookCase{0x8F, 16, R"(\e[5m\e[97m\e[40m)"},
        // Eight colours: bright foregrounds in bold.
        LookCase{0x0E, 8, R"(\e[1m\e[33m\e[40m)"},
        LookCase{0x16, 8, R"(\e[33m\e[44m)"},
        // No colour: a background in reverse, bright in bold.
        LookCase{0x70, 0, R"(\e[7m)"}, LookCase{0x0F, 0, R"(\e[1m)"},
        LookCase{0x9F, 0, R"(\e[1m\e[5m\e[7m)"}));

TEST(FrameWriter, AttributeTurnedOffByTurningAllOffAndColoursAgain) {
  TerminalCapabilities terminal = Xterm();
  terminal.foregrounds = 8;
  FrameWriter writer = Started(terminal);
  ScreenCells cells{};
  cells[0][0] = Cell{'A', 0x0E};
  cells[0][1] = Cell{'B', 0x06};
  cells[0][2] = Cell{'C', 0x02};
  EXPECT_EQ(Readable(writer.Frame(cells)),
            R"(\e[1;1H\e[1m\e[33m\e[40mA\e(B\e[m\e[33m\e[40mB\e[32mC)"
            R"(\e(B\e[m\e[39;49m)");
}

TEST(FrameWriter, ControlCodesAsTheirPicturesOtherCharactersAsThemselves) {
  FrameWriter writer = Started(Xterm());
  ScreenCells cells{};
  cells[0][0] = Cell{0x01, 0x07};    // a smiling face
  cells[0][1] = Cell{0x2502, 0x07};  // a vertical line
  cells[0][2] = Cell{0xE9, 0x07};    // e acute
  cells[0][3] = Cell{0x00, 0x70};    // code 0 shows as a blank
  EXPECT_EQ(Readable(writer.Frame(cells)),
            R"(\e[1;1H\e[37m\e[40m\xE2\x98\xBA\xE2\x94\x82\xC3\xA9)"
            R"(\e[30m\e[47m \e(B\e[m\e[39;49m)");
}

constexpr char32_t kSword = 0x5263;

TEST(FrameWriter, WideCharacterIsWrittenOnceForBothItsCells) {
  FrameWriter writer = Started(Xterm());
  ScreenCells cells{};
  cells[0][0] = Cell{'a', 0x07};
  cells[0][1] = Cell{kSword, 0x07};
  cells[0][2] = Cell{kRightHalf, 0x07};
  cells[0][3] = Cell{'b', 0x07};
  EXPECT_EQ(Readable(writer.Frame(cells)),
            R"(\e[1;1H\e[37m\e[40ma\xE5\x89\xA3b\e(B\e[m\e[39;49m)");
  // Two narrow characters over it: both written, the second in the right
  // half's cell.
  cells[0][1] = Cell{'x', 0x07};
  cells[0][2] = Cell{'y', 0x07};
  EXPECT_EQ(Readable(writer.Frame(cells)),
            R"(\e[1;2H\e[37m\e[40mxy\e(B\e[m\e[39;49m)");
  // A wide character over two narrow ones: the right half is not written
  // on its own.
  cells[0][1] = Cell{0x1F600, 0x07};
  cells[0][2] = Cell{kRightHalf, 0x07};
  EXPECT_EQ(Readable(writer.Frame(cells)),
            R"(\e[1;2H\e[37m\e[40m\xF0\x9F\x98\x80\e(B\e[m\e[39;49m)");
  EXPECT_EQ(writer.Frame(cells), "") << "nothing changed";
}

TEST(FrameWriter, UnchangedWideCharacterWrittenOverWhenShorterThanAMove) {
  FrameWriter writer = Started(Xterm());
  ScreenCells cells{};
  Text(cells, 0, 0, "ab", 0x07);
  cells[0][2] = Cell{kSword, 0x07};
  cells[0][3] = Cell{kRightHalf, 0x07};
  Text(cells, 0, 4, "cd", 0x07);
  writer.Frame(cells);
  cells[0][0].ch = 'A';
  cells[0][4].ch = 'C';
  EXPECT_EQ(Readable(writer.Frame(cells)),
            R"(\e[1;1H\e[37m\e[40mAb\xE5\x89\xA3C\e(B\e[m\e[39;49m)");
}

struct GlyphCase {
  const char* what;
  std::vector<Cell> cells;  // from column 0 of row 0
  std::string shown;        // what reaches the terminal for them
  friend std::ostream& operator<<(std::ostream& out, const GlyphCase& c) {
    return out << c.what;
  }
};

class FrameWriterGlyphTest : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(FrameWriterGlyphTest, ShowsWhatTheTerminalCanShowInTheModelsColumns) {
  FrameWriter writer = Started(Xterm());
  ScreenCells cells{};
  for (std::size_t column = 0; column < GetParam().cells.size(); ++column) {
    cells[0][column] = GetParam().cells[column];
  }
  EXPECT_EQ(
      Readable(writer.Frame(cells)),
      R"(\e[1;1H\e[37m\e[40m)" + GetParam().shown + R"(\e(B\e[m\e[39;49m)");
}

INSTANTIATE_TEST_SUITE_P(
    Glyphs, FrameWriterGlyphTest,
    ::testing::Values(
        GlyphCase{"a combining mark over a blank",
                  {{'e', 0x07}, {0x0301, 0x07}, {'x', 0x07}},
                  R"(e \xCC\x81x)"},
        GlyphCase{"format characters never sent",
                  {{0x200D, 0x07}, {0x200E, 0x07}, {'x', 0x07}},
                  "  x"},
        GlyphCase{"one the terminal cannot show",
                  {{0xE000, 0x07}, {0x0085, 0x07}, {'x', 0x07}},
                  R"(\xEF\xBF\xBD\xEF\xBF\xBDx)"},
        GlyphCase{"wide on the terminal, narrow in the model",
                  {{0x3042, 0x07}, {'x', 0x07}},
                  R"(\xEF\xBF\xBDx)"},
        GlyphCase{"narrow on the terminal, wide in the model",
                  {{0x2E3A, 0x07}, {kRightHalf, 0x07}, {'x', 0x07}},
                  R"(\xE2\xB8\xBA x)"},
        GlyphCase{"a right half without its left",
                  {{'a', 0x07}, {kRightHalf, 0x07}, {'x', 0x07}},
                  "a x"},
        // Whatever width the terminal gives them, these would
        // act (CSI) or reorder the rest of the row.
        GlyphCase{"a C1 code and bidirectional controls",
                  {{0x009B, 0x07}, {0x202E, 0x07}, {0x2066, 0x07}, {'x', 0x07}},
                  R"(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx)"}));

TEST(FrameWriter, WideCharacterInTheLastCellsOfATerminalThatWrapsAtOnce) {
  TerminalCapabilities terminal = Xterm();
  terminal.wraps_late = false;
  FrameWriter writer = Started(terminal);
  ScreenCells cells{};
  cells[24][78] = Cell{kSword, 0x07};
  cells[24][79] = Cell{kRightHalf, 0x07};
  EXPECT_EQ(
      Readable(writer.Frame(cells)),
      R"(\e[25;79H\e[?7l\e[37m\e[40m\xE5\x89\xA3\e[?7h\e(B\e[m\e[39;49m)");
}

TEST(FrameWriter, BlankRestOfARowIsClearedToItsEnd) {
  FrameWriter writer = Started(Xterm());
  ScreenCells cells{};
  Text(cells, 2, 5, "Hello world", 0x07);
  writer.Frame(cells);
  Text(cells, 2, 5, "Hi         ", 0x07);
  EXPECT_EQ(Readable(writer.Frame(cells)),
            R"(\e[3;7H\e[37m\e[40mi\e[K\e(B\e[m\e[39;49m)");
  // Blanks in another colour are written.
  Text(cells, 2, 10, "    ", 0x17);
  EXPECT_EQ(Readable(writer.Frame(cells)),
            R"(\e[3;11H\e[37m\e[44m    \e(B\e[m\e[39;49m)");
}

std::string Spaces(int count) { return std::string(count, ' '); }

TEST(FrameWriter, WithoutColouredClearsEveryBlankIsPaintedOnce) {
  FrameWriter writer(Screen());
  writer.Forget(26, 82);
  ScreenCells cells{};
  Text(cells, 0, 0, "Hi", 0x02);
  std::string expected = R"(\e[37m\e[40m\e[H\e[J)";
  // What no frame covers: the right of the top 25 rows, and the 26th row.
  for (int row = 1; row <= 25; ++row) {
    expected += R"(\e[)" + std::to_string(row) + R"(;81H  )";
  }
  expected += R"(\e[26;1H)" + Spaces(82);
  expected += R"(\e[1;1H\e[32mHi\e[37m)" + Spaces(78);
  for (int row = 2; row <= 25; ++row) {
    expected += R"(\e[)" + std::to_string(row) + R"(;1H)" + Spaces(80);
  }
  expected += R"(\e[m\x0F\e[39;49m)";
  EXPECT_EQ(Readable(writer.Frame(cells)), expected);
  // A row blanked again is written in blanks: a clear would leave the
  // terminal's own background.
  ScreenCells blank{};
  EXPECT_EQ(Readable(writer.Frame(blank)),
            R"(\e[1;1H\e[37m\e[40m  \e[m\x0F\e[39;49m)");
}

TEST(FrameWriter, LastCellOfATerminalThatWrapsAtOnce) {
  TerminalCapabilities terminal = Xterm();
  terminal.wraps_late = false;
  ScreenCells cells{};
  cells[24][79] = Cell{'Z', 0x07};
  FrameWriter writer = Started(terminal);
  EXPECT_EQ(Readable(writer.Frame(cells)),
            R"(\e[25;80H\e[?7l\e[37m\e[40mZ\e[?7h\e(B\e[m\e[39;49m)");
  // Without a way to turn the wrap off, the cell is left out.
  terminal.wrap_off = "";
  FrameWriter without = Started(terminal);
  EXPECT_EQ(without.Frame(cells), "");
  // A larger terminal has no such cell in the screen's corner.
  FrameWriter larger = Started(terminal, 30, 100);
  EXPECT_EQ(Readable(larger.Frame(cells)),
            R"(\e[25;80H\e[37m\e[40mZ\e(B\e[m\e[39;49m)");
}

TEST(FrameWriter, MessageClearsAndTheNextFrameClearsAgain) {
  FrameWriter writer = Started(Xterm());
  writer.Forget(10, 40);
  EXPECT_EQ(Readable(writer.Message({"Too small", "now"})),
            R"(\e[37m\e[40m\e[H\e[2J\e[1;1HToo small\e[2;1Hnow)"
            R"(\e(B\e[m\e[39;49m)");
  writer.Forget(25, 80);
  ScreenCells cells{};
  cells[0][0] = Cell{'A', 0x07};
  EXPECT_EQ(Readable(writer.Frame(cells)),
            R"(\e[37m\e[40m\e[H\e[2J\e[1;1HA\e(B\e[m\e[39;49m)");
}

TEST(FrameWriter, MessageCutToTheTerminalLeavesOutTheCornerThatScrolls) {
  TerminalCapabilities terminal = Xterm();
  terminal.wraps_late = false;
  terminal.wrap_off = "";
  FrameWriter writer = Started(terminal);
  writer.Forget(2, 5);
  EXPECT_EQ(Readable(writer.Message({"abcdefg", "12345", "x"})),
            R"(\e[37m\e[40m\e[H\e[2J\e[1;1Habcde\e[2;1H1234)"
            R"(\e(B\e[m\e[39;49m)");
}

}  // namespace
