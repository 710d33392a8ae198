// The terminal seen as the PC sees it: curses key codes and typed
// characters become PC key texts, and PC colours become the terminal's. Pure
// functions, so that they are tested without a terminal.
#pragma once

#include <span>
#include <string>

// The PC key text of a curses function-key code (a KEY_... value that
// wget_wch reports with KEY_CODE_YES); "" for keys the PC keyboard lacks.
std::string PcKeyText(int curses_key);

// The PC key text of a typed character: ASCII and control bytes as they are
// (LF and CR both Enter, 127 Backspace, code 0 as Ctrl-@), other characters
// as their UTF-8; "" for the C1 control codes and for what is no character.
std::string PcCharText(char32_t typed);

// Keys that terminfo knows only by extended names. A terminal entry without
// the name gets the common xterm sequence defined in its place.
struct ExtendedKey {
  const char* name;         // terminfo extended capability, e.g. "kLFT5"
  const char* sequence;     // what xterm sends for it
  const std::string* text;  // its PC key text (platform/pc_keys.h)
};
std::span<const ExtendedKey> ExtendedKeys();

// What a cell's character shows as: the code page 437 pictures of the
// control codes 1 to 31 and 127, a blank for code 0, any other character as
// itself.
char32_t ShownCharacter(char32_t ch) noexcept;

// The terminal's number of a PC colour (0 to 15). The PC orders its colour
// bits blue, green, red; the terminal red, green, blue. Brightness (8) stays.
short TerminalColour(int pc_colour) noexcept;
