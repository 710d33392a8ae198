#include "platform/terminal_keys.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/pc_keys.h"

namespace {

using namespace keys;

constexpr char kEscape = '\x1b';
// Longer sequences are still taken whole, but name no key.
constexpr std::size_t kLongestSequence = 32;

// X10's mouse report: ESC [ M, then the button, column and row, each a
// character of its own (printable, or beyond ASCII past column 95).
constexpr std::string_view kMouseReport = "\x1b[M";
constexpr int kMouseReportCharacters = 3;

// Terminal strings begin with ESC and P (DCS), X (SOS), ] (OSC), ^ (PM) or
// _ (APC), or with their C1 codes, and end at BEL or ST: ESC \ or its C1
// code.
constexpr std::string_view kStringStarts = "PX]^_";
constexpr char32_t kBell = 7;
constexpr char32_t kStringTerminator = 0x9C;

bool IsC1StringStart(char32_t typed) {
  return typed == 0x90 || typed == 0x98 || typed == 0x9D || typed == 0x9E ||
         typed == 0x9F;
}

// A key that escape sequences name, and what it is with Ctrl held. Shift
// leaves the cursor and editing keys as they are, as on the PC; a function
// key with Shift, and any key with Alt, has no text in the PC key table.
struct SequenceKey {
  const std::string* plain;
  const std::string* ctrl;  // nullptr where the table has no Ctrl form
  bool shift_keeps;
};

SequenceKey Cursor(const std::string& plain,
                   const std::string* ctrl = nullptr) {
  return {&plain, ctrl, true};
}

SequenceKey Function(const std::string& text) {
  return {&text, nullptr, false};
}

// The key that a sequence names by a number or a letter.
template <typename Code>
struct Form {
  Code code;
  SequenceKey key;
};

template <typename Code, std::size_t N>
const SequenceKey* FindForm(const std::array<Form<Code>, N>& forms, Code code) {
  for (const Form<Code>& form : forms) {
    if (form.code == code) return &form.key;
  }
  return nullptr;
}

// clang-format off
// ESC [ n ~: the VT220 numbers, with rxvt's 7 and 8 for Home and End.
const std::array<Form<int>, 20> kNumberedForms = {{
    {1, Cursor(kHome, &kCtrlHome)}, {2, Cursor(kIns)},
    {3, Cursor(kDel)},              {4, Cursor(kEnd, &kCtrlEnd)},
    {5, Cursor(kPgUp, &kCtrlPgUp)}, {6, Cursor(kPgDn, &kCtrlPgDn)},
    {7, Cursor(kHome, &kCtrlHome)}, {8, Cursor(kEnd, &kCtrlEnd)},
    {11, Function(kF1)},  {12, Function(kF2)}, {13, Function(kF3)},
    {14, Function(kF4)},  {15, Function(kF5)}, {17, Function(kF6)},
    {18, Function(kF7)},  {19, Function(kF8)}, {20, Function(kF9)},
    {21, Function(kF10)}, {23, Function(kF11)}, {24, Function(kF12)},
}};

// The final letters that xterm sends after ESC [ and after ESC O.
const std::array<Form<char>, 10> kLetterForms = {{
    {'A', Cursor(kUp)},   {'B', Cursor(kDown)},
    {'C', Cursor(kRight, &kCtrlRight)}, {'D', Cursor(kLeft, &kCtrlLeft)},
    {'H', Cursor(kHome, &kCtrlHome)},   {'F', Cursor(kEnd, &kCtrlEnd)},
    {'P', Function(kF1)}, {'Q', Function(kF2)},
    {'R', Function(kF3)}, {'S', Function(kF4)},
}};

// The Linux console's F1 to F5, ESC [ [ and a letter.
const std::array<Form<char>, 5> kConsoleForms = {{
    {'A', Function(kF1)}, {'B', Function(kF2)}, {'C', Function(kF3)},
    {'D', Function(kF4)}, {'E', Function(kF5)},
}};

// The numeric keypad in application mode, ESC O and a letter.
struct KeypadForm {
  char code;
  char typed;
};
const std::array<KeypadForm, 17> kKeypadForms = {{
    {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'}, {'u', '5'},
    {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'}, {'j', '*'}, {'k', '+'},
    {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'}, {'X', '='},
}};
// clang-format on

// The modifier parameter of xterm's forms: 1 plus a bit for each key held.
constexpr int kShiftBit = 1;
constexpr int kCtrlBit = 4;
constexpr int kNoModifier = 1;
constexpr int kShift = 1 + kShiftBit;
constexpr int kCtrl = 1 + kCtrlBit;
constexpr int kCtrlShift = 1 + kCtrlBit + kShiftBit;

std::string WithModifier(const SequenceKey& key, int modifier) {
  if (modifier <= kNoModifier) return *key.plain;
  const int held = modifier - 1;
  if ((held & ~(kShiftBit | kCtrlBit)) != 0) return "";
  if ((held & kCtrlBit) != 0) return key.ctrl != nullptr ? *key.ctrl : "";
  return key.shift_keeps ? *key.plain : "";
}

// rxvt's arrows with a modifier, a to d for A to D.
const SequenceKey* RxvtArrow(char letter) {
  if (letter < 'a' || letter > 'd') return nullptr;
  return FindForm(kLetterForms, static_cast<char>(letter - 'a' + 'A'));
}

char KeypadCharacter(char letter) {
  for (const KeypadForm& form : kKeypadForms) {
    if (form.code == letter) return form.typed;
  }
  return '\0';
}

// Numbers separated by ";", an empty one counting as 1. False for anything
// else (private markers such as "<" or "?", intermediates).
bool ReadParameters(std::string_view text, std::vector<int>& numbers) {
  numbers.clear();
  if (text.empty()) return true;
  int number = 0;
  bool digits = false;
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(digits ? number : 1);
      number = 0;
      digits = false;
    } else if (c >= '0' && c <= '9') {
      number = std::min(number * 10 + (c - '0'), 9999);
      digits = true;
    } else {
      return false;
    }
  }
  numbers.push_back(digits ? number : 1);
  return true;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
}

bool IsFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

// Whether the sequence has ended by the grammar of the control sequences
// (ESC [ parameters intermediates final, ESC O parameters final), with the
// two forms outside it that keys use: the Linux console's ESC [ [ letter and
// rxvt's "$" after a number.
bool SequenceEnded(std::string_view s) {
  if (s.size() < 2) return false;
  if (s[1] == '[') {
    if (s.size() == 2) return false;
    if (s[2] == '[') return s.size() >= 4;
    const char last = s.back();
    if (IsFinalByte(last)) return true;
    return last == '$' && AllDigits(s.substr(2, s.size() - 3));
  }
  if (s[1] == 'O') {
    const char last = s.back();
    return s.size() > 2 && !(last >= '0' && last <= ';');
  }
  return true;
}

// A final letter with its parameters: none, "1;m" as xterm sends a
// modifier, or the older "m" alone.
std::string LetterKey(const std::vector<int>& numbers, char last) {
  const SequenceKey* key = FindForm(kLetterForms, last);
  if (key == nullptr) return "";
  if (numbers.empty()) return *key->plain;
  if (numbers.size() == 1) return WithModifier(*key, numbers[0]);
  if (numbers.size() == 2 && numbers[0] == 1)
    return WithModifier(*key, numbers[1]);
  return "";
}

std::string ControlSequenceKey(std::string_view body, char last) {
  std::vector<int> numbers;
  if (last == '$' || last == '^' || last == '@') {
    // rxvt: the modifier is the final character.
    if (!ReadParameters(body, numbers) || numbers.size() != 1) return "";
    const SequenceKey* key = FindForm(kNumberedForms, numbers[0]);
    const int modifier = last == '$'   ? kShift
                         : last == '^' ? kCtrl
                                       : kCtrlShift;
    return key != nullptr ? WithModifier(*key, modifier) : "";
  }
  if (!ReadParameters(body, numbers)) return "";
  if (last == '~') {
    if (numbers.empty() || numbers.size() > 2) return "";
    const SequenceKey* key = FindForm(kNumberedForms, numbers[0]);
    const int modifier = numbers.size() == 2 ? numbers[1] : kNoModifier;
    return key != nullptr ? WithModifier(*key, modifier) : "";
  }
  if (numbers.empty()) {
    if (last == 'Z') return kShiftTab;
    if (const SequenceKey* key = RxvtArrow(last))
      return WithModifier(*key, kShift);
  }
  return LetterKey(numbers, last);
}

std::string SingleShiftKey(std::string_view body, char last) {
  std::vector<int> numbers;
  if (!ReadParameters(body, numbers)) return "";
  if (numbers.empty()) {
    if (last == 'M') return kEnter;
    if (const SequenceKey* key = RxvtArrow(last))
      return WithModifier(*key, kCtrl);
    if (const char c = KeypadCharacter(last)) return std::string(1, c);
  }
  return LetterKey(numbers, last);
}

// clang-format off
const std::array<TerminfoKey, 44> kTerminfoKeys = {{
    {"kcuu1", &kUp},       {"kcud1", &kDown},     {"kcub1", &kLeft},
    {"kcuf1", &kRight},    {"khome", &kHome},     {"kend", &kEnd},
    {"kpp", &kPgUp},       {"knp", &kPgDn},       {"kich1", &kIns},
    {"kdch1", &kDel},      {"kcbt", &kShiftTab},  {"kent", &kEnter},
    {"kf1", &kF1},         {"kf2", &kF2},         {"kf3", &kF3},
    {"kf4", &kF4},         {"kf5", &kF5},         {"kf6", &kF6},
    {"kf7", &kF7},         {"kf8", &kF8},         {"kf9", &kF9},
    {"kf10", &kF10},       {"kf11", &kF11},       {"kf12", &kF12},
    // The keypad's corner keys and the shifted cursor keys give what the
    // PC's grey keys give.
    {"ka1", &kHome},       {"ka3", &kPgUp},       {"kc1", &kEnd},
    {"kc3", &kPgDn},       {"kHOM", &kHome},      {"kEND", &kEnd},
    {"kPRV", &kPgUp},      {"kNXT", &kPgDn},      {"kIC", &kIns},
    {"kDC", &kDel},        {"kLFT", &kLeft},      {"kRIT", &kRight},
    {"kri", &kUp},         {"kind", &kDown},      {"kLFT5", &kCtrlLeft},
    {"kRIT5", &kCtrlRight}, {"kHOM5", &kCtrlHome}, {"kEND5", &kCtrlEnd},
    {"kPRV5", &kCtrlPgUp}, {"kNXT5", &kCtrlPgDn},
}};
// clang-format on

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

}  // namespace

std::string PcCharText(char32_t typed) {
  if (typed == U'\n' || typed == U'\r') return kEnter;
  if (typed == 127) return kBackspace;
  if (typed == 0) return kCtrlAt;
  if (typed < 127) return std::string(1, static_cast<char>(typed));
  // The C1 control codes would type nothing visible; surrogates and values
  // beyond Unicode are no characters.
  if (typed < 0xA0 || (typed >= 0xD800 && typed < 0xE000) || typed > 0x10FFFF)
    return "";
  std::string text;
  AppendUtf8(text, typed);
  return text;
}

KeyDecoder::KeyDecoder(std::chrono::milliseconds escape_delay)
    : escape_delay_(escape_delay) {}

void KeyDecoder::AddSequence(const std::string& sequence,
                             const std::string& text) {
  if (sequence.size() >= 2 && sequence[0] == kEscape)
    own_sequences_.emplace(sequence, text);
}

void KeyDecoder::Feed(char32_t typed, Clock::time_point now) {
  Tick(now);
  if (in_string_) {
    last_ = now;
    if (FeedString(typed)) return;
  }
  if (report_left_ > 0 && typed != U'\x1b') {
    last_ = now;
    --report_left_;
    return;
  }
  report_left_ = 0;
  if (IsC1StringStart(typed)) {
    sequence_.clear();
    overlong_ = false;
    in_string_ = true;
    last_ = now;
    return;
  }
  if (typed == U'\x1b') {
    if (!sequence_.empty()) Finish();
    sequence_.assign(1, kEscape);
    last_ = now;
    return;
  }
  if (sequence_.empty()) {
    Emit(PcCharText(typed));
    return;
  }
  last_ = now;
  // Only printable ASCII goes on a sequence; anything else inside one is a
  // sequence that names no key (Alt with Enter, with a letter outside ASCII).
  if (typed < 0x20 || typed >= 0x7F) {
    sequence_.clear();
    overlong_ = false;
    return;
  }
  if (sequence_.size() < kLongestSequence) {
    sequence_ += static_cast<char>(typed);
  } else {
    overlong_ = true;
    sequence_.back() = static_cast<char>(typed);
  }
  if (sequence_ == kMouseReport) {
    sequence_.clear();
    report_left_ = kMouseReportCharacters;
  } else if (StartsString()) {
    sequence_.clear();
    in_string_ = true;
  } else if (!WaitsForMore()) {
    Finish();
  }
}

// Takes a character of a terminal string: true when it is the string's,
// false when an ESC in the string began a sequence rather than ST, so that
// the character is the one after that ESC.
bool KeyDecoder::FeedString(char32_t typed) {
  if (string_escape_) {
    string_escape_ = false;
    in_string_ = false;
    if (typed == U'\\') return true;
    // A second ESC begins the sequence itself.
    if (typed != U'\x1b') sequence_.assign(1, kEscape);
    return false;
  }
  if (typed == kBell || typed == kStringTerminator) {
    in_string_ = false;
  } else if (typed == U'\x1b') {
    string_escape_ = true;
  }
  return true;
}

void KeyDecoder::Tick(Clock::time_point now) {
  if (in_string_ && now > last_ + StringPause()) {
    in_string_ = false;
    string_escape_ = false;
  }
  if (report_left_ > 0 && now > last_ + escape_delay_) report_left_ = 0;
  if (!sequence_.empty() && now > last_ + escape_delay_) Finish();
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::Deadline() const {
  if (in_string_) return last_ + StringPause();
  if (sequence_.empty() && report_left_ == 0) return std::nullopt;
  return last_ + escape_delay_;
}

std::string KeyDecoder::TakeKey() {
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyDecoder::Clear() {
  keys_.clear();
  sequence_.clear();
  overlong_ = false;
  report_left_ = 0;
  in_string_ = false;
  string_escape_ = false;
}

std::chrono::milliseconds KeyDecoder::StringPause() const {
  return std::max(escape_delay_, kStringPause);
}

// ESC and a string's letter, unless the terminal's own entry gives a key
// that begins so (a VT52's F1 is ESC P).
bool KeyDecoder::StartsString() const {
  if (sequence_.size() != 2 ||
      kStringStarts.find(sequence_[1]) == std::string_view::npos)
    return false;
  auto own = own_sequences_.lower_bound(sequence_);
  return own == own_sequences_.end() || !own->first.starts_with(sequence_);
}

bool KeyDecoder::WaitsForMore() const {
  if (!overlong_) {
    auto next = own_sequences_.upper_bound(sequence_);
    if (next != own_sequences_.end() && next->first.starts_with(sequence_))
      return true;
  }
  return !SequenceEnded(sequence_);
}

void KeyDecoder::Finish() {
  std::string text;
  if (!overlong_) {
    if (sequence_.size() == 1) {
      text = kEsc;
    } else if (keep_mouse_ && MouseReportOf(sequence_)) {
      text = sequence_;
    } else if (SequenceEnded(sequence_)) {
      text = CommonSequenceKey(sequence_);
    }
    if (text.empty()) {
      auto own = own_sequences_.find(sequence_);
      if (own != own_sequences_.end()) text = own->second;
    }
  }
  sequence_.clear();
  overlong_ = false;
  Emit(text);
}

void KeyDecoder::Emit(const std::string& text) {
  if (!text.empty()) keys_.push_back(text);
}

std::string CommonSequenceKey(const std::string& sequence) {
  const std::string_view s = sequence;
  if (s.size() < 3) return "";
  const char last = s.back();
  const std::string_view body = s.substr(2, s.size() - 3);
  if (s[1] == '[' && s[2] == '[') {
    // The Linux console's F1 to F5.
    const SequenceKey* key =
        s.size() == 4 ? FindForm(kConsoleForms, last) : nullptr;
    return key != nullptr ? *key->plain : "";
  }
  if (s[1] == '[') return ControlSequenceKey(body, last);
  if (s[1] == 'O') return SingleShiftKey(body, last);
  return "";
}

std::span<const TerminfoKey> TerminfoKeys() { return kTerminfoKeys; }

namespace {

// The words of `words` in lines of at most `columns`; nullopt when a word is
// longer than a line or the lines are more than `rows`.
std::optional<std::vector<std::string>> Wrapped(
    const std::vector<std::string>& words, int rows, int columns) {
  std::vector<std::string> lines;
  for (const std::string& word : words) {
    if (static_cast<int>(word.size()) > columns) return std::nullopt;
    if (!lines.empty() &&
        static_cast<int>(lines.back().size() + 1 + word.size()) <= columns) {
      lines.back() += ' ' + word;
    } else {
      lines.push_back(word);
    }
  }
  if (static_cast<int>(lines.size()) > rows) return std::nullopt;
  return lines;
}

}  // namespace

std::vector<std::string> SizeNotice(int rows, int columns, int least_rows,
                                    int least_columns) {
  const std::string now =
      std::to_string(columns) + " x " + std::to_string(rows) + ")";
  const std::string least =
      std::to_string(least_columns) + " x " + std::to_string(least_rows);
  const std::vector<std::vector<std::string>> forms = {
      {"Please", "make", "the", "terminal", "at", "least", least, "(now", now},
      {"At", "least", least, "(now", now},
      {least, "(now", now},
      {least},
  };
  for (const auto& words : forms) {
    if (auto lines = Wrapped(words, rows, columns)) return *lines;
  }
  // Smaller than any form: as much of the shortest as the cells hold.
  const std::string shortest =
      std::to_string(least_columns) + "x" + std::to_string(least_rows);
  std::vector<std::string> lines;
  for (std::size_t at = 0;
       at < shortest.size() && static_cast<int>(lines.size()) < rows;
       at += static_cast<std::size_t>(columns)) {
    lines.push_back(shortest.substr(at, static_cast<std::size_t>(columns)));
  }
  return lines;
}

void AppendUtf8(std::string& out, char32_t ch) {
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
}

char32_t ShownCharacter(char32_t ch) noexcept {
  if (ch < kControlPictures.size()) return kControlPictures[ch];
  return ch == 127 ? kDeletePicture : ch;
}

short TerminalColour(int pc_colour) noexcept {
  int low = ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
  return static_cast<short>((pc_colour & 8) | low);
}

std::optional<MouseReport> MouseReportOf(std::string_view key) {
  constexpr std::string_view kStart = "\x1b[<";
  if (!key.starts_with(kStart) || key.size() < kStart.size() + 6) return {};
  const char last = key.back();
  if (last != 'M' && last != 'm') return {};
  int numbers[3] = {0, 0, 0};
  std::size_t at = kStart.size();
  for (int i = 0; i < 3; ++i) {
    const std::size_t begin = at;
    while (at < key.size() - 1 && key[at] >= '0' && key[at] <= '9' &&
           at - begin < 5)
      numbers[i] = numbers[i] * 10 + (key[at++] - '0');
    if (at == begin) return {};
    const char separator = i < 2 ? ';' : last;
    if (key[at] != separator || (i == 2 && at != key.size() - 1)) return {};
    ++at;
  }
  if (numbers[1] < 1 || numbers[2] < 1) return {};
  return MouseReport{numbers[0], numbers[2] - 1, numbers[1] - 1, last == 'M'};
}
