// The terminal seen as the PC sees it: the characters a terminal sends
// become PC key texts, the control codes get their pictures for drawing, PC
// colours become the terminal's, and a terminal too small for the screen gets
// a notice that fits it. Pure, so that all of it is tested without a terminal.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The PC key text of a typed character: ASCII and control bytes as they are
// (LF and CR both Enter, 127 Backspace, code 0 as Ctrl-@), other characters
// as their UTF-8; "" for the C1 control codes and for what is no character.
std::string PcCharText(char32_t typed);

// Turns the characters that a terminal sends into PC keys, one character at
// a time, with the time it was read. An escape sequence is taken whole: the
// common forms of the cursor, editing and function keys give their PC keys
// whatever the terminal's type, and a sequence without a PC key (Alt-x, a
// Shift-F1, a mouse report, one never seen) gives no key at all, never its
// characters. A sequence ends when more than `escape_delay` passes without
// a character: a lone Esc is then the Esc key. With a delay of 0, the
// characters that come at the same moment still make one sequence.
//
// What a terminal sends of its own accord is taken whole and gives no key:
// mouse reports (X10's ESC [ M and three characters, the SGR and urxvt
// forms) and terminal strings (OSC, DCS, APC, PM and SOS, with ESC or their
// C1 introducers), which end at BEL or ST. A string whose end is lost ends
// once the terminal has been silent for kStringPause, or the escape delay
// where that is longer, so that what the user types next is keys again.
class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  // Long enough that a long answer (a clipboard's contents) sent in pieces
  // stays one string, short enough that no key typed after it is lost.
  static constexpr std::chrono::milliseconds kStringPause{100};

  explicit KeyDecoder(std::chrono::milliseconds escape_delay);

  // A sequence that the terminal's own description gives for a key. It adds
  // to the common forms and never changes what one of them means.
  void AddSequence(const std::string& sequence, const std::string& text);

  // Mouse reports in the SGR form (ESC [ < button ; column ; row M or m)
  // become keys of their own, the report's characters, for a program that
  // asked for them.
  void KeepMouseReports() { keep_mouse_ = true; }

  void Feed(char32_t typed, Clock::time_point now);
  // Ends a sequence whose next character is overdue at `now`.
  void Tick(Clock::time_point now);
  // The moment after which Tick ends the sequence begun; none while no
  // sequence is begun.
  std::optional<Clock::time_point> Deadline() const;

  bool HasKey() const { return !keys_.empty(); }
  std::string TakeKey();
  // Forgets the keys not taken and the sequence begun.
  void Clear();

 private:
  bool WaitsForMore() const;
  std::chrono::milliseconds StringPause() const;
  bool StartsString() const;
  bool FeedString(char32_t typed);
  void Finish();
  void Emit(const std::string& text);

  std::chrono::milliseconds escape_delay_;
  std::map<std::string, std::string> own_sequences_;
  bool keep_mouse_ = false;
  std::string sequence_;  // ESC and what followed it so far
  bool overlong_ = false;
  int report_left_ = 0;         // characters of an X10 mouse report to come
  bool in_string_ = false;      // within a terminal string
  bool string_escape_ = false;  // an ESC in one: ST if a "\" follows
  Clock::time_point last_{};
  std::deque<std::string> keys_;
};

// The PC key text of an escape sequence in one of the common forms; "" for
// one that names no PC key. Pre: `sequence` starts with ESC and is complete.
std::string CommonSequenceKey(const std::string& sequence);

// Keys that a terminal's description names, and the PC keys they are.
struct TerminfoKey {
  const char* name;         // terminfo capability, e.g. "khome"
  const std::string* text;  // its PC key text (platform/pc_keys.h)
};
std::span<const TerminfoKey> TerminfoKeys();

// The lines that ask for a larger terminal, each at most `columns` wide and
// no more than `rows` of them: the full request where it fits, a shorter
// one where it does not. Pre: rows and columns are at least 1.
std::vector<std::string> SizeNotice(int rows, int columns, int least_rows = 25,
                                    int least_columns = 80);

// A press or release of a mouse button, at a cell counted from 0.
struct MouseReport {
  int button = 0;  // 0 left, 1 middle, 2 right; 64 and 65 the wheel
  int row = 0;
  int column = 0;
  bool press = true;
};
// The report of a key that a decoder keeping mouse reports gave; none for
// another key.
std::optional<MouseReport> MouseReportOf(std::string_view key);

// What a cell's character shows as: the code page 437 pictures of the
// control codes 1 to 31 and 127, a blank for code 0, any other character as
// itself.
char32_t ShownCharacter(char32_t ch) noexcept;

// Appends the code point's UTF-8. Pre: a code point, not a surrogate.
void AppendUtf8(std::string& out, char32_t ch);

// The terminal's number of a PC colour (0 to 15). The PC orders its colour
// bits blue, green, red; the terminal red, green, blue. Brightness (8) stays.
short TerminalColour(int pc_colour) noexcept;
