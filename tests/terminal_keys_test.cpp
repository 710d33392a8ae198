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
        // Typed characters outside ASCII are characters: their UTF-8.
        CharCase{U'\u00E9', "\xC3\xA9"}, CharCase{U'\u00DF', "\xC3\x9F"},
        CharCase{U'\u00F1', "\xC3\xB1"}, CharCase{U'\u03A9', "\xCE\xA9"},
        CharCase{U'\u0436', "\xD0\xB6"}, CharCase{U'\u20AC', "\xE2\x82\xAC"},
        CharCase{U'\u5263', "\xE5\x89\xA3"}, CharCase{U'\U0001F600', "\xF0\x9F\x98\x80"},
        // A picture of a control code is a character, never a control key.
        CharCase{U'\u263A', "\xE2\x98\xBA"},
        // C1 control codes and what is no character type nothing.
        CharCase{0x85, ""}, CharCase{0xD800, ""}, CharCase{0x110000, ""}));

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
  char32_t code;
  char32_t shown;
};

TEST(ShownCharacterTest, ControlCodesShowTheirCodePagePictures) {
  const PictureCase cases[] = {
      {0, U' '},           {1, U'\u263A'},      {7, U'\u2022'},      {8, U'\u25D8'},
      {13, U'\u266A'},     {27, U'\u2190'},     {31, U'\u25BC'},     {'A', U'A'},
      {'~', U'~'},         {127, U'\u2302'},    {0xC9, U'\u00C9'},   {0x25A0, U'\u25A0'},
      {0x5263, U'\u5263'},
  };
  for (const PictureCase& c : cases)
    EXPECT_EQ(static_cast<unsigned>(ShownCharacter(c.code)), static_cast<unsigned>(c.shown))
        << "code " << static_cast<unsigned>(c.code);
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
