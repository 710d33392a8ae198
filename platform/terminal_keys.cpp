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

// The code page 437 pictures of the control codes 0 to 31; code 0 is a
// blank.
// clang-format off
constexpr std::array<char32_t, 32> kControlPictures = {
    U' ', 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// clang-format on
constexpr char32_t kDeletePicture = 0x2302;

// The code point's UTF-8. Pre: a code point, not a surrogate.
std::string EncodeUtf8(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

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
  // The C1 control codes would type nothing visible; surrogates and values
  // beyond Unicode are no characters.
  if (typed < 0xA0 || (typed >= 0xD800 && typed < 0xE000) || typed > 0x10FFFF) return "";
  return EncodeUtf8(typed);
}

std::span<const ExtendedKey> ExtendedKeys() { return kExtendedKeys; }

char32_t ShownCharacter(char32_t ch) noexcept {
  if (ch < kControlPictures.size()) return kControlPictures[ch];
  return ch == 127 ? kDeletePicture : ch;
}

short TerminalColour(int pc_colour) noexcept {
  int low = ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
  return static_cast<short>((pc_colour & 8) | low);
}
