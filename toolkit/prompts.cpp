#include "toolkit/prompts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/pc_keys.h"
#include "toolkit/console.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"
#include "toolkit/values.h"

float ChoiceCode = 0;
std::string ModeWord;
std::string KeyWord;
float ListFg = 0;
float ListBg = 0;

namespace {

constexpr int kBarRow = 23;
constexpr int kLongestBarString = 79;
// The radio mark of the current option: code page 437's character 254, a
// small square (U+25A0).
const std::string kMarkOn = "(\u25A0)";
const std::string kMarkOff = "( )";

using namespace keys;

// The options between the "/"; n is one more than the number of "/".
std::vector<std::string> SplitOptions(std::string_view options) {
  std::vector<std::string> list;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = options.find('/', start);
    list.emplace_back(options.substr(start, slash - start));
    if (slash == std::string_view::npos) return list;
    start = slash + 1;
  }
}

// In columns: the radio marks line up after the widest option.
int LongestOption(const std::vector<std::string>& list) {
  int longest = 0;
  for (const std::string& option : list)
    longest = std::max(longest, TextWidth(option));
  return longest;
}

// ChoiceCode names the first current option only when it lies within the
// list; a fraction such as 0.3 still names option 1.
int FirstCurrent(int n) {
  if (ChoiceCode > 0 && ChoiceCode <= static_cast<float>(n))
    return std::max(1, WholeNumber(ChoiceCode));
  return 1;
}

int RandomChoice(int n) {
  const long double r = NextRandom();
  return static_cast<int>(std::floor(r * n)) + 1;
}

// A digit picks that option; a letter the next option starting with it,
// searching forward only.
int ChooseByKey(const std::vector<std::string>& list, int current,
                const std::string& key) {
  if (key.size() != 1) return current;
  const char ch = key[0];
  const int n = static_cast<int>(list.size());
  if (ch >= '1' && ch <= '9') return ch - '0' <= n ? ch - '0' : current;
  if (ch >= 'A' && ch <= 'Z') {
    for (int k = current + 1; k <= n; ++k) {
      const std::string& option = list[k - 1];
      if (!option.empty() && option[0] == ch) return k;
    }
  }
  return current;
}

[[noreturn]] void QuitFromMenu() {
  ResetViewport();
  ClearViewport();
  EndProgram();
}

[[noreturn]] void StopForLongBarString(std::string_view options) {
  static const std::string kMessage = "Error: option string too long";
  ClearViewport();
  Print(kMessage);
  Print(options);
  SetClosingText(kMessage + "\r\n" + std::string(options) + "\r\n");
  EndProgram();
}

void DrawBar(const std::vector<std::string>& list, int current, bool radio) {
  MoveCursor(kBarRow, 1);
  Print(std::string(kScreenColumns, ' '), Ending::None);
  MoveCursor(kBarRow, 1);
  for (int k = 1; k <= static_cast<int>(list.size()); ++k) {
    const std::string& option = list[k - 1];
    if (radio) {
      Print(option, Ending::None);
      Print(" " + (k == current ? kMarkOn : kMarkOff) + " ", Ending::None);
    } else {
      if (k == current)
        SetColour(kBlack, kWhite);
      else
        SetColour(kWhite, kBlack);
      Print(option, Ending::None);
      SetColour(kWhite, kBlack);
      Print(" ", Ending::None);
    }
  }
  PrintLine();
}

struct ListLayout {
  int top;
  int left;
  int radio_width;  // 0: the plain presentation
  int fg;
  int bg;
};

void PrintRadioTexts(const std::vector<std::string>& list,
                     const ListLayout& at) {
  for (int k = 1; k <= static_cast<int>(list.size()); ++k) {
    MoveCursor(at.top + k - 1, at.left);
    Print(list[k - 1]);
  }
}

void DrawList(const std::vector<std::string>& list, int current,
              const ListLayout& at) {
  for (int k = 1; k <= static_cast<int>(list.size()); ++k) {
    if (at.radio_width > 0) {
      MoveCursor(at.top + k - 1, at.left + at.radio_width + 2);
      Print(k == current ? kMarkOn : kMarkOff);
    } else {
      MoveCursor(at.top + k - 1, at.left);
      if (k == current)
        SetColour(at.bg, at.fg);
      else
        SetColour(at.fg, at.bg);
      const std::string_view option = list[k - 1];
      Print(option.substr(0, FitWidth(option, kScreenColumns - at.left)));
    }
    SetColour(at.fg, at.bg);
  }
}

// The list dialog; leaves ChoiceCode and KeyWord and returns the option that
// was current when it ended.
int RunList(std::vector<std::string>& list, int top, int left, int radio) {
  // Options whose rows would fall below row 25 are left out of the dialog, so
  // that nothing is written outside the screen; a top outside the screen is
  // still the console's run-time error at the first draw.
  list.resize(static_cast<std::size_t>(
      std::clamp(kScreenRows + 1 - top, 1, static_cast<int>(list.size()))));
  const int n = static_cast<int>(list.size());
  const ListLayout at{top, left, radio != 0 ? LongestOption(list) : 0,
                      WholeNumber(ListFg), WholeNumber(ListBg)};
  int current = FirstCurrent(n);
  if (at.radio_width > 0) PrintRadioTexts(list, at);
  for (;;) {
    DrawList(list, current, at);
    const std::string key = UpperCase(NextKey());
    if (key == "Q") QuitFromMenu();
    if (key == "+") {
      BlankPause();
      if (at.radio_width > 0) PrintRadioTexts(list, at);
      continue;
    }
    if (key == kPgUp || key == kPgDn) {
      ChoiceCode = key == kPgUp ? kChoicePgUp : kChoicePgDn;
      return current;
    }
    const char* ending = key == kEnter      ? ""
                         : key == kEsc      ? "ESC"
                         : key == kTab      ? "TAB"
                         : key == kShiftTab ? "BACKTAB"
                         : key == kF10      ? "F10"
                                            : nullptr;
    if (ending) {
      KeyWord = ending;
      ChoiceCode = static_cast<float>(current);
      return current;
    }
    if (key == kUp && current > 1) --current;
    if (key == kDown && current < n) ++current;
    if (key == kHome) current = 1;
    if (key == kEnd) current = n;
    current = ChooseByKey(list, current, key);
  }
}

}  // namespace

void ResetSharedWords() {
  ChoiceCode = 0;
  ModeWord.clear();
  KeyWord.clear();
  ListFg = 0;
  ListBg = 0;
}

void ShowTitle(std::string_view text, int row, int colour) {
  // A text of 80 characters or more would be centred left of column 1; it
  // starts in column 1 instead and the rest wraps onto the next row.
  const int length = TextWidth(text);
  MoveCursor(row, std::max(1, kScreenColumns / 2 - length / 2));
  SetColour(colour);
  PrintVerbatim(text);
  SetColour(kWhite);
}

std::string KeyChoice(std::string_view allowed) {
  KeyWord.clear();
  std::string key;
  do {
    key = UpperCase(NextKey());
    if (key == "+") {
      BlankPause();
      key.clear();
    } else if (key == "Q") {
      ClearViewport();
      EndProgram();
    }
  } while (Position(allowed, key) == 0);
  if (key == kEsc) KeyWord = "ESC";
  return key;
}

void BlankPause() {
  ResetViewport();
  ClearViewport();
  if (UpperCase(WaitChar()) == "Q") EndProgram();
}

void OptionBar(std::string_view options) {
  if (TextWidth(options) > kLongestBarString) StopForLongBarString(options);
  // The list holds every option, also beyond the 26 that callers keep to: the
  // plain bar is at most 80 columns whatever their number.
  const std::vector<std::string> list = SplitOptions(options);
  const int n = static_cast<int>(list.size());
  int current = FirstCurrent(n);
  const bool radio = ModeWord == "RADIO" && LongestOption(list) > 0;
  if (ModeWord == "RANDOM") {
    current = RandomChoice(n);
  } else {
    for (;;) {
      DrawBar(list, current, radio);
      const std::string key = UpperCase(NextKey());
      if (key == "Q") QuitFromMenu();
      if (key == "+") {
        BlankPause();
        continue;
      }
      if (key == kEnter) break;
      if (key == kPgUp || key == kPgDn) {
        ChoiceCode = key == kPgUp ? kChoicePgUp : kChoicePgDn;
        ModeWord = list[current - 1];
        return;
      }
      if (key == kLeft && current > 1) --current;
      if (key == kRight && current < n) ++current;
      if (key == kHome) current = 1;
      if (key == kEnd) current = n;
      current = ChooseByKey(list, current, key);
    }
  }
  ChoiceCode = static_cast<float>(current);
  ModeWord = list[current - 1];
}

void OptionList(std::string_view options, int top, int left, int radio) {
  if (ListFg == 0) ListFg = kWhite;
  std::vector<std::string> list = SplitOptions(options);
  int current = 0;
  if (ModeWord == "RANDOM") {
    current = RandomChoice(static_cast<int>(list.size()));
    ChoiceCode = static_cast<float>(current);
  } else {
    current = RunList(list, top, left, radio);
  }
  ModeWord = list[current - 1];
  ListFg = 0;
  ListBg = 0;
}
