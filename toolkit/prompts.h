// The title line, the key prompt, the option bar and the option list, and
// the shared words through which they talk to their callers.
#pragma once

#include <string>
#include <string_view>

// Option number in and out; the page codes after PgUp and PgDn.
extern float ChoiceCode;
constexpr int kChoicePgUp = 98;
constexpr int kChoicePgDn = 99;
// Mode word in ("RADIO", "RANDOM", "SECRET", "FILEONLY"), result text out.
extern std::string ModeWord;
// The key that ended KeyChoice or OptionList ("", "ESC", "TAB", ...).
extern std::string KeyWord;
// Colours of the next OptionList call; 0 means the default.
extern float ListFg;
extern float ListBg;

// All shared words back to 0 and "", as at program start.
void ResetSharedWords();

// The text centred on the row in the colour; the cursor ends at the start
// of the next row, the foreground back at kWhite. A title is one line of
// text, often a table's: its control codes show as their pictures.
void ShowTitle(std::string_view text, int row, int colour);

// Waits for one of the allowed keys (upper-cased) and returns it; Q ends the
// program, + blanks the screen and returns "".
std::string KeyChoice(std::string_view allowed);

// Blanks the whole screen until a key; Q ends the program.
void BlankPause();

// The one-line menu on row 23.
void OptionBar(std::string_view options);

// The vertical menu from row `top`, column `left`; radio marks when `radio`
// is not 0.
void OptionList(std::string_view options, int top, int left, int radio);
