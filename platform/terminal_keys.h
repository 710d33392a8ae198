// The terminal seen as the PC sees it: curses key codes and typed
// characters become PC key texts, code page 437 becomes Unicode for drawing,
// and PC colours become the terminal's. Pure functions, so that they are tested
// without a terminal.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The PC key text of a curses function-key code (a KEY_... value that
// wget_wch reports with KEY_CODE_YES); "" for keys the PC keyboard lacks.
std::string PcKeyText(int curses_key);

// The PC key text of a typed character: ASCII and control bytes as they are
// (LF and CR both Enter, 127 Backspace, code 0 as Ctrl-@), other characters
// as their code page 437 byte; "" where code page 437 has none.
std::string PcCharText(char32_t typed);

// Keys that terminfo knows only by extended names. A terminal entry without
// the name gets the common xterm sequence defined in its place.
struct ExtendedKey {
  const char* name;         // terminfo extended capability, e.g. "kLFT5"
  const char* sequence;     // what xterm sends for it
  const std::string* text;  // its PC key text (platform/pc_keys.h)
};
std::span<const ExtendedKey> ExtendedKeys();

// The terminal's own code page 437 table, apart from the text one of the
// toolkit (toolkit/text.h), whose codes below 128 are no pictures.
namespace terminal_glyphs {
// The picture of a code page 437 byte; code 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t code) noexcept;
// The code page 437 byte at or above 128 that shows the character, or -1.
// Pictures of control codes are never read back, so that typing one of them
// cannot produce a control key.
int UnicodeToCp437(char32_t ch) noexcept;
}  // namespace terminal_glyphs
using terminal_glyphs::Cp437ToUnicode;
using terminal_glyphs::UnicodeToCp437;

// The terminal's number of a PC colour (0 to 15). The PC orders its colour
// bits blue, green, red; the terminal red, green, blue. Brightness (8) stays.
short TerminalColour(int pc_colour) noexcept;
