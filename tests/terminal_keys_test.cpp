#include "platform/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/screen_fixture.h"

namespace {

std::string Printable(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) shown += std::to_string(c) + " ";
  return shown;
}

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
        CharCase{U'\u5263', "\xE5\x89\xA3"},
        CharCase{U'\U0001F600', "\xF0\x9F\x98\x80"},
        // A picture of a control code is a character, never a control key.
        CharCase{U'\u263A', "\xE2\x98\xBA"},
        // C1 control codes and what is no character type nothing.
        CharCase{0x85, ""}, CharCase{0xD800, ""}, CharCase{0x110000, ""}));

using Clock = KeyDecoder::Clock;
using std::chrono::milliseconds;

const Clock::time_point kStart{};
constexpr milliseconds kDelay{25};

// The keys that the characters give when they come all at once, as a
// terminal sends a sequence, and the terminal then stays silent.
std::string KeysOf(const std::string& typed, KeyDecoder& decoder) {
  for (unsigned char c : typed) decoder.Feed(c, kStart);
  decoder.Tick(kStart + milliseconds(1000));
  std::string shown;
  while (decoder.HasKey()) shown += "[" + Printable(decoder.TakeKey()) + "]";
  return shown;
}

std::string KeysOf(const std::string& typed) {
  KeyDecoder decoder(kDelay);
  return KeysOf(typed, decoder);
}

std::string Shown(const std::vector<std::string>& keys) {
  std::string shown;
  for (const std::string& key : keys) shown += "[" + Printable(key) + "]";
  return shown;
}

struct SequenceCase {
  std::string typed;
  std::vector<std::string> keys;
  friend std::ostream& operator<<(std::ostream& out, const SequenceCase& c) {
    out << "typed";
    for (unsigned char ch : c.typed) {
      if (ch == 27) {
        out << " ESC";
      } else if (ch < 32) {
        out << " ^" << static_cast<char>(ch + 64);
      } else {
        out << " " << ch;
      }
    }
    return out;
  }
};

class SequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceTest, GivesThePcKeys) {
  EXPECT_EQ(KeysOf(GetParam().typed), Shown(GetParam().keys));
}

using namespace keys;

INSTANTIATE_TEST_SUITE_P(
    CursorKeys, SequenceTest,
    ::testing::Values(
        // Normal and application cursor mode.
        SequenceCase{"\033[A", {kUp}}, SequenceCase{"\033[B", {kDown}},
        SequenceCase{"\033[C", {kRight}}, SequenceCase{"\033[D", {kLeft}},
        SequenceCase{"\033OA", {kUp}}, SequenceCase{"\033OB", {kDown}},
        SequenceCase{"\033OC", {kRight}}, SequenceCase{"\033OD", {kLeft}},
        SequenceCase{"\033[H", {kHome}}, SequenceCase{"\033[F", {kEnd}},
        SequenceCase{"\033OH", {kHome}}, SequenceCase{"\033OF", {kEnd}},
        // The VT220 numbers, as tmux, screen and the Linux console send
        // them, and rxvt's Home and End.
        SequenceCase{"\033[1~", {kHome}}, SequenceCase{"\033[2~", {kIns}},
        SequenceCase{"\033[3~", {kDel}}, SequenceCase{"\033[4~", {kEnd}},
        SequenceCase{"\033[5~", {kPgUp}}, SequenceCase{"\033[6~", {kPgDn}},
        SequenceCase{"\033[7~", {kHome}}, SequenceCase{"\033[8~", {kEnd}},
        SequenceCase{"\033[Z", {kShiftTab}}));

INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, SequenceTest,
    ::testing::Values(
        SequenceCase{"\033OP", {kF1}}, SequenceCase{"\033OQ", {kF2}},
        SequenceCase{"\033OR", {kF3}}, SequenceCase{"\033OS", {kF4}},
        SequenceCase{"\033[11~", {kF1}}, SequenceCase{"\033[12~", {kF2}},
        SequenceCase{"\033[13~", {kF3}}, SequenceCase{"\033[14~", {kF4}},
        SequenceCase{"\033[15~", {kF5}}, SequenceCase{"\033[17~", {kF6}},
        SequenceCase{"\033[18~", {kF7}}, SequenceCase{"\033[19~", {kF8}},
        SequenceCase{"\033[20~", {kF9}}, SequenceCase{"\033[21~", {kF10}},
        SequenceCase{"\033[23~", {kF11}}, SequenceCase{"\033[24~", {kF12}},
        // The Linux console's F1 to F5.
        SequenceCase{"\033[[A", {kF1}}, SequenceCase{"\033[[B", {kF2}},
        SequenceCase{"\033[[C", {kF3}}, SequenceCase{"\033[[D", {kF4}},
        SequenceCase{"\033[[E", {kF5}}));

INSTANTIATE_TEST_SUITE_P(
    Modifiers, SequenceTest,
    ::testing::Values(
        // xterm: 2 Shift, 3 Alt, 5 Ctrl. Shift leaves a cursor key as it
        // is; Ctrl gives the PC's Ctrl key where it has one.
        SequenceCase{"\033[1;5D", {kCtrlLeft}},
        SequenceCase{"\033[1;5C", {kCtrlRight}},
        SequenceCase{"\033[1;5H", {kCtrlHome}},
        SequenceCase{"\033[1;5F", {kCtrlEnd}},
        SequenceCase{"\033[5;5~", {kCtrlPgUp}},
        SequenceCase{"\033[6;5~", {kCtrlPgDn}},
        SequenceCase{"\033[1;6D", {kCtrlLeft}},
        SequenceCase{"\033[1;2A", {kUp}}, SequenceCase{"\033[3;2~", {kDel}},
        SequenceCase{"\033O5D", {kCtrlLeft}},
        // rxvt: $ Shift, ^ Ctrl, @ Ctrl and Shift; Shift and Ctrl arrows.
        SequenceCase{"\033[7$", {kHome}}, SequenceCase{"\033[8$", {kEnd}},
        SequenceCase{"\033[7^", {kCtrlHome}},
        SequenceCase{"\033[8^", {kCtrlEnd}},
        SequenceCase{"\033[5^", {kCtrlPgUp}},
        SequenceCase{"\033[6^", {kCtrlPgDn}},
        SequenceCase{"\033[8@", {kCtrlEnd}}, SequenceCase{"\033[a", {kUp}},
        SequenceCase{"\033[d", {kLeft}}, SequenceCase{"\033Od", {kCtrlLeft}},
        SequenceCase{"\033Oc", {kCtrlRight}}));

INSTANTIATE_TEST_SUITE_P(Keypad, SequenceTest,
                         ::testing::Values(SequenceCase{"\033OM", {kEnter}},
                                           SequenceCase{"\033Op", {"0"}},
                                           SequenceCase{"\033Oy", {"9"}},
                                           SequenceCase{"\033Ok", {"+"}},
                                           SequenceCase{"\033On", {"."}}));

// Sequences that name no PC key are taken whole and give nothing; the
// characters around them are keys as ever.
INSTANTIATE_TEST_SUITE_P(
    NoKey, SequenceTest,
    ::testing::Values(SequenceCase{"\033[1;3A", {}},   // Alt-Up
                      SequenceCase{"\033[1;5A", {}},   // Ctrl-Up
                      SequenceCase{"\033[1;2P", {}},   // Shift-F1
                      SequenceCase{"\033[15;5~", {}},  // Ctrl-F5
                      SequenceCase{"\033[2;5~", {}},   // Ctrl-Ins
                      SequenceCase{"\033[2^", {}},     // rxvt Ctrl-Ins
                      SequenceCase{"\033[99~", {}},    // a number no key has
                      SequenceCase{"\033[E", {}},      // the keypad's 5
                      SequenceCase{"\033[[Z", {}},
                      SequenceCase{"\033[<0;10;5M", {}},  // a mouse report
                      SequenceCase{"\033[I", {}},         // focus in
                      SequenceCase{"\033[?1;2c", {}},     // a terminal's answer
                      SequenceCase{"\033x", {}},          // Alt-x
                      SequenceCase{"\033\r", {}},         // Alt-Enter
                      SequenceCase{"a\033[9~b", {"a", "b"}},
                      SequenceCase{"x\033[1;3Dy", {"x", "y"}},
                      SequenceCase{"\033[1\rz", {"z"}},
                      SequenceCase{"\033[" + std::string(40, '1') + "~q",
                                   {"q"}}));

// What a terminal sends of its own accord is taken whole and types
// nothing; the keys around it are keys as ever.
INSTANTIATE_TEST_SUITE_P(
    MouseReports, SequenceTest,
    ::testing::Values(
        // X10: button, column and row as characters 32 and up, any of them
        // a letter, a digit, "~" or DEL, or beyond ASCII past column 95.
        SequenceCase{"\033[M !!", {}}, SequenceCase{"a\033[M#A\x7f", {"a"}},
        SequenceCase{"\033[M 12x", {"x"}},
        SequenceCase{"\033[M`~~\r", {kEnter}},
        SequenceCase{"\033[M\xc0\xf0\xff", {}},
        // A report cut short by the next sequence.
        SequenceCase{"\033[M \033[A", {kUp}},
        // SGR, pressed and released; urxvt.
        SequenceCase{"\033[<0;10;5Mq", {"q"}},
        SequenceCase{"\033[<64;200;45mq", {"q"}},
        SequenceCase{"\033[32;10;5Mq", {"q"}}));

INSTANTIATE_TEST_SUITE_P(
    TerminalStrings, SequenceTest,
    ::testing::Values(
        // OSC ended by BEL and by ST, with what would be keys inside.
        SequenceCase{"\033]52;c;aGVsbG8=\ax", {"x"}},
        SequenceCase{"\033]11;rgb:0000/0000/0000\033\\x", {"x"}},
        SequenceCase{"\033]0;1\r\x7f\t\x03 z\ax", {"x"}},
        // DCS, SOS, PM and APC.
        SequenceCase{"\033P1$r0m\033\\x", {"x"}},
        SequenceCase{"\033Xabc\033\\x", {"x"}},
        SequenceCase{"\033^abc\ax", {"x"}},
        SequenceCase{"\033_Gi=1;OK\033\\x", {"x"}},
        // Characters beyond ASCII in a string, as the terminal decodes
        // them: a title, and the C1 introducers and terminator.
        SequenceCase{"\033]2;\xe9\ax", {"x"}},
        SequenceCase{"\x9d"
                     "0;t\x9c"
                     "x",
                     {"x"}},
        SequenceCase{"\x90q\x9c"
                     "x\x9f"
                     "a\a\x9e"
                     "b\ay",
                     {"x", "y"}},
        // An ESC in a string that is no ST ends it and begins a sequence.
        SequenceCase{"\033]0;t\033[Bx", {kDown, "x"}},
        SequenceCase{"\033]0;t\033\033[Bx", {kDown, "x"}}));

INSTANTIATE_TEST_SUITE_P(
    Escape, SequenceTest,
    ::testing::Values(SequenceCase{"\033", {kEsc}},
                      SequenceCase{"\033\033", {kEsc, kEsc}},
                      SequenceCase{"\033\033[A", {kEsc, kUp}},
                      SequenceCase{"\033[4~\033", {kEnd, kEsc}},
                      SequenceCase{"a\033[4~b", {"a", kEnd, "b"}},
                      SequenceCase{"ab\r", {"a", "b", kEnter}}));

// Esc alone is the Esc key once more than the delay has passed with
// nothing after it, not before.
TEST(KeyDecoderTest, LoneEscIsEscAfterTheDelay) {
  KeyDecoder decoder(kDelay);
  EXPECT_FALSE(decoder.Deadline());
  decoder.Feed(U'\033', kStart);
  ASSERT_TRUE(decoder.Deadline());
  EXPECT_EQ(*decoder.Deadline(), kStart + milliseconds(25));
  decoder.Tick(kStart + milliseconds(25));
  EXPECT_FALSE(decoder.HasKey());
  decoder.Tick(kStart + milliseconds(26));
  EXPECT_EQ(Printable(decoder.TakeKey()), Printable(keys::kEsc));
  EXPECT_FALSE(decoder.Deadline());
}

// ESCDELAY=0: what the terminal sends at once is still one key.
TEST(KeyDecoderTest, NoDelayStillTakesASequenceSentAtOnce) {
  KeyDecoder decoder(milliseconds(0));
  EXPECT_EQ(KeysOf("\033[4~\033", decoder), Shown({keys::kEnd, keys::kEsc}));
}

// The delay runs from the last character (the last gap here is the delay
// exactly): a slow link that sends a sequence in pieces still gives the key.
TEST(KeyDecoderTest, SequenceInPiecesWithinTheDelayIsOneKey) {
  KeyDecoder decoder(kDelay);
  decoder.Feed(U'\033', kStart);
  decoder.Feed(U'[', kStart + milliseconds(20));
  decoder.Feed(U'4', kStart + milliseconds(40));
  decoder.Feed(U'~', kStart + milliseconds(65));
  EXPECT_EQ(Printable(decoder.TakeKey()), Printable(keys::kEnd));
  EXPECT_FALSE(decoder.HasKey());
}

TEST(KeyDecoderTest, EscThenALateCharacterIsTwoKeysAndAQuickOneAlt) {
  KeyDecoder decoder(kDelay);
  decoder.Feed(U'\033', kStart);
  decoder.Feed(U'x', kStart + milliseconds(26));
  EXPECT_EQ(Printable(decoder.TakeKey()), Printable(keys::kEsc));
  EXPECT_EQ(decoder.TakeKey(), "x");
  decoder.Feed(U'\033', kStart + milliseconds(30));
  decoder.Feed(U'x', kStart + milliseconds(55));
  EXPECT_FALSE(decoder.HasKey());  // Alt-x, within the delay
}

// A sequence cut short (Alt-[, or the rest lost) gives nothing.
TEST(KeyDecoderTest, UnfinishedSequenceGivesNoKey) {
  KeyDecoder decoder(kDelay);
  decoder.Feed(U'\033', kStart);
  decoder.Feed(U'[', kStart);
  decoder.Feed(U'1', kStart);
  decoder.Tick(kStart + milliseconds(26));
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_FALSE(decoder.Deadline());
  decoder.Feed(U'z', kStart + milliseconds(30));
  EXPECT_EQ(decoder.TakeKey(), "z");
}

// The decoder hands plain characters to PcCharText: beyond ASCII their
// UTF-8, a C1 control code nothing.
TEST(KeyDecoderTest, TypedCharactersOutsideAsciiAreTheirUtf8) {
  KeyDecoder decoder(kDelay);
  decoder.Feed(U'\u00E9', kStart);
  decoder.Feed(U'\u0085', kStart);
  decoder.Feed(U'\u2665', kStart);  // a picture of a control code
  decoder.Feed(U'\u5263', kStart);
  EXPECT_EQ(decoder.TakeKey(), "\xC3\xA9");
  EXPECT_EQ(decoder.TakeKey(), "\xE2\x99\xA5");
  EXPECT_EQ(decoder.TakeKey(), "\xE5\x89\xA3");
  EXPECT_FALSE(decoder.HasKey());
}

// The terminal's own entry adds sequences (a VT52's ESC A) and may
// lengthen what would end sooner, but a common form keeps its key.
TEST(KeyDecoderTest, TerminalsOwnSequencesAddToTheCommonForms) {
  KeyDecoder decoder(kDelay);
  decoder.AddSequence("\033A", keys::kUp);
  decoder.AddSequence("\033!x", keys::kF9);
  decoder.AddSequence("\033[1~", keys::kF1);
  decoder.AddSequence("\033[24~", keys::kF12);
  decoder.AddSequence("", keys::kF2);
  decoder.AddSequence("\x7f", keys::kF3);
  EXPECT_EQ(KeysOf("\033A", decoder), Shown({keys::kUp}));
  EXPECT_EQ(KeysOf("\033!x", decoder), Shown({keys::kF9}));
  EXPECT_EQ(KeysOf("\033!", decoder), "");
  EXPECT_EQ(KeysOf("\033[1~", decoder), Shown({keys::kHome}));
  EXPECT_EQ(KeysOf("\033[24~", decoder), Shown({keys::kF12}));
  EXPECT_EQ(KeysOf("\x7f", decoder), Shown({keys::kBackspace}));
}

TEST(KeyDecoderTest, ClearForgetsKeysAndTheSequenceBegun) {
  KeyDecoder decoder(kDelay);
  decoder.Feed(U'a', kStart);
  decoder.Feed(U'\033', kStart);
  decoder.Feed(U'[', kStart);
  decoder.Clear();
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_FALSE(decoder.Deadline());
  EXPECT_EQ(KeysOf("A", decoder), Shown({"A"}));
}

// Code points above 0xFF, which the byte table above cannot type.
TEST(KeyDecoderTest, MouseReportsAndStringsTakeCharactersBeyondAscii) {
  KeyDecoder decoder(kDelay);
  for (char32_t c : U"\033[M \u0100\u0200a\033]2;\u5263\u2665\033\\b")
    if (c != 0) decoder.Feed(c, kStart);
  EXPECT_EQ(decoder.TakeKey(), "a");
  EXPECT_EQ(decoder.TakeKey(), "b");
  EXPECT_FALSE(decoder.HasKey());
}

// A string whose end never comes ends once the terminal has been silent
// for the string's pause; what is typed after it is keys again. Until
// then, characters that come in pieces are still the string's.
TEST(KeyDecoderTest, StringWithoutItsEndEndsAfterAPause) {
  const milliseconds pause = KeyDecoder::kStringPause;
  for (const milliseconds delay : {milliseconds(0), kDelay}) {
    KeyDecoder decoder(delay);
    decoder.Feed(U'\033', kStart);
    decoder.Feed(U']', kStart);
    decoder.Feed(U'5', kStart + pause);
    ASSERT_TRUE(decoder.Deadline());
    EXPECT_EQ(*decoder.Deadline(), kStart + 2 * pause);
    decoder.Feed(U'2', kStart + 2 * pause);
    decoder.Tick(kStart + 3 * pause);
    EXPECT_TRUE(decoder.Deadline());
    decoder.Feed(U'a', kStart + 3 * pause + milliseconds(1));
    EXPECT_EQ(decoder.TakeKey(), "a") << "delay " << delay.count();
    EXPECT_FALSE(decoder.Deadline());
  }
  // An escape delay longer than the pause is the string's pause too.
  KeyDecoder slow(milliseconds(500));
  slow.Feed(U'\x9d', kStart);
  slow.Feed(U'x', kStart + milliseconds(400));
  slow.Feed(U'y', kStart + milliseconds(901));
  EXPECT_EQ(slow.TakeKey(), "y");
}

// An X10 report cut short (bytes that were no character) ends with the
// escape delay, as a sequence does.
TEST(KeyDecoderTest, ShortMouseReportEndsAfterTheDelay) {
  KeyDecoder decoder(kDelay);
  for (char c : std::string("\033[M ")) decoder.Feed(c, kStart);
  ASSERT_TRUE(decoder.Deadline());
  EXPECT_EQ(*decoder.Deadline(), kStart + kDelay);
  decoder.Feed(U'z', kStart + milliseconds(26));
  EXPECT_EQ(decoder.TakeKey(), "z");
}

// Where the terminal's own entry gives a key that begins like a string
// (a VT52's F1 is ESC P), the key wins.
TEST(KeyDecoderTest, TerminalsOwnKeyBeatsAString) {
  KeyDecoder decoder(kDelay);
  decoder.AddSequence("\033P", keys::kF1);
  EXPECT_EQ(KeysOf("\033Px", decoder), Shown({keys::kF1, "x"}));
  EXPECT_EQ(KeysOf("\033]x\ay", decoder), Shown({"y"}));
}

// Every key the terminal's entry may name// Every key the terminal's entry may
// name is a key of the PC table, under its terminfo name.
TEST(TerminfoKeysTest, NamesTheEntrysKeys) {
  std::map<std::string, std::string> names;
  for (const TerminfoKey& key : TerminfoKeys()) {
    EXPECT_TRUE(names.emplace(key.name, Printable(*key.text)).second)
        << key.name << " twice";
  }
  EXPECT_EQ(names["khome"], Printable(keys::kHome));
  EXPECT_EQ(names["kend"], Printable(keys::kEnd));
  EXPECT_EQ(names["knp"], Printable(keys::kPgDn));
  EXPECT_EQ(names["kf12"], Printable(keys::kF12));
  EXPECT_EQ(names["kLFT5"], "0 115 ");
  EXPECT_EQ(names["kRIT5"], "0 116 ");
}

struct NoticeCase {
  int rows;
  int columns;
  std::vector<std::string> lines;
  friend std::ostream& operator<<(std::ostream& out, const NoticeCase& c) {
    return out << c.columns << " x " << c.rows;
  }
};

class SizeNoticeTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(SizeNoticeTest, FitsTheTerminal) {
  EXPECT_EQ(SizeNotice(GetParam().rows, GetParam().columns), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeNoticeTest,
    ::testing::Values(
        NoticeCase{24,
                   80,
                   {"Please make the terminal at least 80 x 25 (now 80 x 24)"}},
        NoticeCase{25,
                   55,
                   {"Please make the terminal at least 80 x 25 (now 55 x 25)"}},
        NoticeCase{
            25,
            54,
            {"Please make the terminal at least 80 x 25 (now", "54 x 25)"}},
        NoticeCase{
            5,
            20,
            {"Please make the", "terminal at least", "80 x 25 (now 20 x 5)"}},
        NoticeCase{2, 20, {"At least 80 x 25", "(now 20 x 2)"}},
        NoticeCase{1, 30, {"At least 80 x 25 (now 30 x 1)"}},
        NoticeCase{1, 25, {"80 x 25 (now 25 x 1)"}},
        NoticeCase{1, 10, {"80 x 25"}}, NoticeCase{2, 3, {"80x", "25"}},
        NoticeCase{1, 1, {"8"}}));

// A screen that needs less says so in the same forms.
TEST(SizeNoticeTest, NamesTheLeastSizeItIsGiven) {
  EXPECT_EQ(SizeNotice(8, 30, 16, 60),
            (std::vector<std::string>{"Please make the terminal at",
                                      "least 60 x 16 (now 30 x 8)"}));
  EXPECT_EQ(SizeNotice(1, 3, 16, 60), (std::vector<std::string>{"60x"}));
}

TEST(KeyDecoderTest, KeptMouseReportsAreKeysThatReadAsClicks) {
  KeyDecoder decoder(std::chrono::milliseconds(25));
  decoder.KeepMouseReports();
  const auto now = KeyDecoder::Clock::now();
  for (const char ch : std::string("\x1b[<0;12;5M\x1b[<0;12;5mq\x1b[A"))
    decoder.Feed(static_cast<unsigned char>(ch), now);
  const std::string press = decoder.TakeKey();
  const std::optional<MouseReport> report = MouseReportOf(press);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->button, 0);
  EXPECT_EQ(report->row, 4);
  EXPECT_EQ(report->column, 11);
  EXPECT_TRUE(report->press);
  const std::optional<MouseReport> release = MouseReportOf(decoder.TakeKey());
  ASSERT_TRUE(release);
  EXPECT_FALSE(release->press);
  EXPECT_EQ(decoder.TakeKey(), "q");
  EXPECT_EQ(decoder.TakeKey(), keys::kUp);
}

TEST(MouseReportOf, ReadsOnlyWholeSgrReports) {
  for (const char* key : {"q", "\x1b[A", "\x1b[<0;12M", "\x1b[<0;0;5M",
                          "\x1b[<0;1;5;7M", "\x1b[<a;1;5M", "\x1b[<0;1;5X"})
    EXPECT_FALSE(MouseReportOf(key)) << key;
  const std::optional<MouseReport> wheel = MouseReportOf("\x1b[<65;80;25M");
  ASSERT_TRUE(wheel);
  EXPECT_EQ(wheel->button, 65);
  EXPECT_EQ(wheel->row, 24);
  EXPECT_EQ(wheel->column, 79);
}

struct PictureCase {
  char32_t code;
  char32_t shown;
};

TEST(ShownCharacterTest, ControlCodesShowTheirCodePagePictures) {
  const PictureCase cases[] = {
      {0, U' '},           {1, U'\u263A'},    {7, U'\u2022'},
      {8, U'\u25D8'},      {13, U'\u266A'},   {27, U'\u2190'},
      {31, U'\u25BC'},     {'A', U'A'},       {'~', U'~'},
      {127, U'\u2302'},    {0xC9, U'\u00C9'}, {0x25A0, U'\u25A0'},
      {0x5263, U'\u5263'},
  };
  for (const PictureCase& c : cases)
    EXPECT_EQ(static_cast<unsigned>(ShownCharacter(c.code)),
              static_cast<unsigned>(c.shown))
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
