#include "platform/terminal_keys.h"

#include <curses.h>

#include <array>

#include "platform/pc_keys.h"

namespace {

using namespace keys;

// A curses key and its PC text.
struct CursesKey {
  int key;
  const std::string* text;
};

// The keypad's corner keys (A1 ...) and the shifted cursor keys give what the
// PC's grey keys give.
// clang-format off
constexpr std::array<CursesKey, 39> kCursesKeys = {{
    {KEY_ENTER, &kEnter},      {KEY_BACKSPACE, &kBackspace}, {KEY_BTAB, &kShiftTab},
    {KEY_F(1), &kF1},          {KEY_F(2), &kF2},             {KEY_F(3), &kF3},
    {KEY_F(4), &kF4},          {KEY_F(5), &kF5},             {KEY_F(6), &kF6},
    {KEY_F(7), &kF7},          {KEY_F(8), &kF8},             {KEY_F(9), &kF9},
    {KEY_F(10), &kF10},        {KEY_F(11), &kF11},           {KEY_F(12), &kF12},
    {KEY_HOME, &kHome},        {KEY_A1, &kHome},             {KEY_SHOME, &kHome},
    {KEY_UP, &kUp},            {KEY_SR, &kUp},               {KEY_PPAGE, &kPgUp},
    {KEY_A3, &kPgUp},          {KEY_SPREVIOUS, &kPgUp},      {KEY_LEFT, &kLeft},
    {KEY_SLEFT, &kLeft},       {KEY_RIGHT, &kRight},         {KEY_SRIGHT, &kRight},
    {KEY_END, &kEnd},          {KEY_C1, &kEnd},              {KEY_SEND, &kEnd},
    {KEY_DOWN, &kDown},        {KEY_SF, &kDown},             {KEY_NPAGE, &kPgDn},
    {KEY_C3, &kPgDn},          {KEY_SNEXT, &kPgDn},          {KEY_IC, &kIns},
    {KEY_SIC, &kIns},          {KEY_DC, &kDel},              {KEY_SDC, &kDel},
}};
// clang-format on

constexpr std::array<ExtendedKey, 6> kExtendedKeys = {{
    {"kLFT5", "\033[1;5D", &kCtrlLeft},
    {"kRIT5", "\033[1;5C", &kCtrlRight},
    {"kEND5", "\033[1;5F", &kCtrlEnd},
    {"kNXT5", "\033[6;5~", &kCtrlPgDn},
    {"kHOM5", "\033[1;5H", &kCtrlHome},
    {"kPRV5", "\033[5;5~", &kCtrlPgUp},
}};

// Code page 437: the pictures of the control codes, ASCII, then the upper
// half with its accented letters, line drawing and mathematical signs.
// clang-format off
constexpr std::array<char32_t, 256> kCp437 = {
    // 0
    U' ', 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    // 16
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 32
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'',
    U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    // 48
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7',
    U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    // 64
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G',
    U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    // 80
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W',
    U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    // 96
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g',
    U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    // 112
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w',
    U'x', U'y', U'z', U'{', U'|', U'}', U'~', 0x2302,
    // 128
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 144
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // 160
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 176
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // 192
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // 208
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 224
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // 240
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on
static_assert(kCp437[127] == 0x2302 && kCp437[255] == 0x00A0,
              "code page 437 table out of step");

}  // namespace

std::string PcKeyText(int curses_key) {
  for (const CursesKey& entry : kCursesKeys) {
    if (entry.key == curses_key) return *entry.text;
  }
  return "";
}

std::string PcCharText(char32_t typed) {
  if (typed == U'\n' || typed == U'\r') return kEnter;
  if (typed == 127) return kBackspace;
  if (typed == 0) return kCtrlAt;
  if (typed < 127) return std::string(1, static_cast<char>(typed));
  int code = UnicodeToCp437(typed);
  return code < 0 ? "" : std::string(1, static_cast<char>(code));
}

std::span<const ExtendedKey> ExtendedKeys() { return kExtendedKeys; }

namespace terminal_glyphs {

char32_t Cp437ToUnicode(std::uint8_t code) noexcept { return kCp437[code]; }

int UnicodeToCp437(char32_t ch) noexcept {
  if (ch < 128) return -1;
  for (int code = 128; code < 256; ++code) {
    if (kCp437[code] == ch) return code;
  }
  return -1;
}

}  // namespace terminal_glyphs

short TerminalColour(int pc_colour) noexcept {
  int low = ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
  return static_cast<short>((pc_colour & 8) | low);
}
