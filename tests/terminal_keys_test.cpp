#include "platform/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/screen_fixture.h"

namespace {

std::string Printable(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) shown += std::to_string(c) + " ";
  return shown;
}

struct KeyCase {
  int curses_key;
  std::string text;
  friend std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
    return out << "curses key " << c.curses_key << " -> " << Printable(c.text);
  }
};

class CursesKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CursesKeyTest, GivesThePcKeyText) {
  EXPECT_EQ(Printable(PcKeyText(GetParam().curses_key)),
            Printable(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CursesKeyTest,
    ::testing::Values(
        KeyCase{KEY_UP, keys::kUp}, KeyCase{KEY_DOWN, keys::kDown},
        KeyCase{KEY_LEFT, keys::kLeft}, KeyCase{KEY_RIGHT, keys::kRight},
        KeyCase{KEY_HOME, keys::kHome}, KeyCase{KEY_END, keys::kEnd},
        KeyCase{KEY_PPAGE, keys::kPgUp}, KeyCase{KEY_NPAGE, keys::kPgDn},
        KeyCase{KEY_IC, keys::kIns}, KeyCase{KEY_DC, keys::kDel},
        KeyCase{KEY_BTAB, keys::kShiftTab}, KeyCase{KEY_F(1), keys::kF1},
        KeyCase{KEY_F(5), keys::Scan(63)}, KeyCase{KEY_F(9), keys::Scan(67)},
        KeyCase{KEY_F(10), keys::kF10}, KeyCase{KEY_ENTER, keys::kEnter},
        KeyCase{KEY_BACKSPACE, keys::kBackspace},
        // The keypad's own corner keys are the grey keys' twins.
        KeyCase{KEY_A1, keys::kHome}, KeyCase{KEY_C3, keys::kPgDn},
        // Curses events and keys the PC keyboard lacks give no key.
        KeyCase{KEY_RESIZE, ""}, KeyCase{KEY_MOUSE, ""},
        KeyCase{KEY_F(30), ""}));

struct CharCase {
  char32_t typed;
  std::string text;
  friend std::ostream& operator<<(std::ostream& out, const CharCase& c) {
    return out << "typed U+" << std::hex << static_cast<unsigned>(c.typed)
               << " -> " << Printable(c.text);
  }
};

class TypedCharTest : public ::testing::TestWithParam<CharCase> {};

TEST_P(TypedCharTest, GivesThePcKeyText) {
  EXPECT_EQ(Printable(PcCharText(GetParam().typed)),
            Printable(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Chars, TypedCharTest,
    ::testing::Values(
        CharCase{U'a', "a"}, CharCase{U'Q', "Q"}, CharCase{U' ', " "},
        CharCase{U'\r', keys::kEnter}, CharCase{U'\n', keys::kEnter},
        CharCase{8, keys::kBackspace}, CharCase{127, keys::kBackspace},
        CharCase{9, keys::kTab}, CharCase{27, keys::kEsc},
        CharCase{17, keys::kCtrlQ}, CharCase{19, "\x13"},
        CharCase{25, keys::kCtrlY}, CharCase{0, keys::Scan(3)},
        // Typed letters outside ASCII become their code page 437 byte.
        CharCase{U'\u00E9', "\x82"}, CharCase{U'\u00FC', "\x81"},
        CharCase{U'\u00DF', "\xE1"}, CharCase{U'\u00A3', "\x9C"},
        // The pictures of control codes must not type a control key.
        CharCase{U'\u2665', ""}, CharCase{U'\u263A', ""},
        CharCase{U'\u20AC', ""}, CharCase{U'\u00C0', ""}));

TEST(ExtendedKeysTest, CtrlArrowsHaveTheirXtermSequences) {
  std::string left;
  std::string right;
  for (const ExtendedKey& key : ExtendedKeys()) {
    if (std::string(key.name) == "kLFT5")
      left = key.sequence + (" " + Printable(*key.text));
    if (std::string(key.name) == "kRIT5")
      right = key.sequence + (" " + Printable(*key.text));
  }
  EXPECT_EQ(left, "\033[1;5D 0 115 ");
  EXPECT_EQ(right, "\033[1;5C 0 116 ");
}

struct PictureCase {
  int code;
  char32_t unicode;
};

TEST(Cp437Test, DrawsTheCodePagesPictures) {
  const PictureCase cases[] = {
      {0, U' '},        {1, U'\u263A'},   {7, U'\u2022'},   {8, U'\u25D8'},
      {13, U'\u266A'},  {27, U'\u2190'},  {31, U'\u25BC'},  {'A', U'A'},
      {'~', U'~'},      {127, U'\u2302'}, {128, U'\u00C7'}, {155, U'\u00A2'},
      {179, U'\u2502'}, {196, U'\u2500'}, {201, U'\u2554'}, {219, U'\u2588'},
      {224, U'\u03B1'}, {227, U'\u03C0'}, {248, U'\u00B0'}, {254, U'\u25A0'},
      {255, U'\u00A0'},
  };
  for (const PictureCase& c : cases) {
    EXPECT_EQ(static_cast<unsigned>(
                  Cp437ToUnicode(static_cast<std::uint8_t>(c.code))),
              static_cast<unsigned>(c.unicode))
        << "code " << c.code;
  }
}

TEST(Cp437Test, AsciiStandsForItself) {
  for (int code = 32; code < 127; ++code) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(code)),
              static_cast<char32_t>(code));
  }
}

// Every upper-half character reads back as its own byte: the table holds
// no character twice and none that reading cannot find.
TEST(Cp437Test, UpperHalfReadsBackToItsByte) {
  for (int code = 128; code < 256; ++code) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code))),
              code);
  }
}

TEST(TerminalColourTest, SwapsRedAndBlueAndKeepsBrightness) {
  const int expected[16] = {0, 4,  2,  6,  1, 5,  3,  7,
                            8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(TerminalColour(pc), expected[pc]) << "PC colour " << pc;
  }
  EXPECT_EQ(TerminalColour(1), COLOR_BLUE);
  EXPECT_EQ(TerminalColour(4), COLOR_RED);
  EXPECT_EQ(TerminalColour(6), COLOR_YELLOW);  // brown
}

}  // namespace
