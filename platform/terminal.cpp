#include "platform/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "platform/exit_hooks.h"
#include "platform/pc_keys.h"
#include "platform/terminal_keys.h"

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// What the signal handlers need to give the terminal back, prepared while
// the terminal is taken, so that they use only async-signal-safe calls.
volatile sig_atomic_t g_armed = 0;
int g_tty_fd = -1;
termios g_shell_mode{};
std::array<char, 512> g_restore{};
std::size_t g_restore_length = 0;
bool g_device_open = false;

// Signals that end the process and signals of a crash; all restore the
// terminal first.
constexpr std::array<int, 4> kEndSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                              SIGABRT};
// A stack overflow still gets the terminal back.
std::array<char, 64 * 1024> g_signal_stack;

void RestoreTerminalNow() noexcept {
  if (!g_armed) return;
  g_armed = 0;
  std::size_t done = 0;
  while (done < g_restore_length) {
    ssize_t written =
        write(g_tty_fd, g_restore.data() + done, g_restore_length - done);
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  tcsetattr(g_tty_fd, TCSANOW, &g_shell_mode);
}

void OnEndingSignal(int signal_number) {
  // What other modules must do before the process goes, then the terminal.
  RunExitHooksNow();
  RestoreTerminalNow();
  // SA_RESETHAND has put the default action back: the process ends by the
  // same signal, which its parent sees as the usual 128 + signal.
  raise(signal_number);
}

// A terminfo string without its padding marks ("$<5>"), which only the
// curses output routines understand.
std::string TerminfoString(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
    return "";
  }
  std::string text;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return std::strcmp(codeset, "UTF-8") == 0;
}

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// The colour pair of a PC foreground and background. Pair 0 is fixed as
// white on black, which is 7 on 0; 0 on 0 takes the number 7 in its place.
short PairNumber(int foreground, int background, int foregrounds) {
  int pair = background * foregrounds + foreground;
  if (pair == 7) return 0;
  return static_cast<short>(pair == 0 ? 7 : pair);
}

std::string Notice(int rows, int columns) {
  return "Please make the terminal at least 80 x 25 (now " +
         std::to_string(columns) + " x " + std::to_string(rows) + ")";
}

}  // namespace

struct TerminalDevice::State {
  FILE* tty = nullptr;
  SCREEN* screen = nullptr;
  bool open = false;
  // 0 without colour, 8 with bright foregrounds in bold, 16 with colours
  // 8 to 15 of their own.
  int foregrounds = 0;
  ScreenCells cells{};  // the model as last presented
  bool full_redraw = true;
  bool too_small = false;
  std::string pending;  // a key that WaitForKey left waiting
  std::map<int, std::string> extended_keys;
  std::array<struct sigaction, kEndSignals.size() + kCrashSignals.size()>
      previous_actions{};
  std::string previous_locale;

  void InstallSignalHandlers();
  void RemoveSignalHandlers();
  void PrepareRestore();
  void SetUpColours();
  void SetUpExtendedKeys();
  void CheckSize();
  void Redraw();
  void DrawCell(int row, int column, const std::array<Cell, kScreenColumns>& line);
  std::string ReadKey(int milliseconds);
  std::string Decode(int result, wint_t ch);
  [[noreturn]] void Interrupt();
  void HangUp();
};

void TerminalDevice::State::InstallSignalHandlers() {
  stack_t stack{};
  stack.ss_sp = g_signal_stack.data();
  stack.ss_size = g_signal_stack.size();
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  std::size_t slot = 0;
  for (int signal_number : kEndSignals) {
    struct sigaction& previous = previous_actions[slot++];
    sigaction(signal_number, nullptr, &previous);
    // A signal ignored at start (nohup, a background job) stays ignored.
    if (previous.sa_handler != SIG_IGN) {
      sigaction(signal_number, &action, nullptr);
    }
  }
  for (int signal_number : kCrashSignals) {
    sigaction(signal_number, &action, &previous_actions[slot++]);
  }
}

void TerminalDevice::State::RemoveSignalHandlers() {
  std::size_t slot = 0;
  for (int signal_number : kEndSignals) {
    sigaction(signal_number, &previous_actions[slot++], nullptr);
  }
  for (int signal_number : kCrashSignals) {
    sigaction(signal_number, &previous_actions[slot++], nullptr);
  }
}

// Attributes off, cursor shown, keypad off, normal screen: what endwin sends.
void TerminalDevice::State::PrepareRestore() {
  std::string text = TerminfoString("sgr0") + TerminfoString("cnorm") +
                     TerminfoString("rmkx") + TerminfoString("rmcup");
  g_restore_length = std::min(text.size(), g_restore.size());
  std::memcpy(g_restore.data(), text.data(), g_restore_length);
}

void TerminalDevice::State::SetUpColours() {
  if (!has_colors() || start_color() == ERR) return;
  foregrounds = COLORS >= 16 && COLOR_PAIRS >= 128 ? 16 : 8;
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < foregrounds; ++foreground) {
      short pair = PairNumber(foreground, background, foregrounds);
      if (pair == 0) continue;  // fixed as white on black
      init_pair(pair, TerminalColour(foreground), TerminalColour(background));
    }
  }
}

// Ctrl-Left and its kin have no fixed curses code: they come from the
// entry's extended names or, where the entry lacks them (TERM=screen under
// tmux), from the xterm sequences defined here under a free code.
void TerminalDevice::State::SetUpExtendedKeys() {
  int next_free = KEY_MAX + 1;
  for (const ExtendedKey& key : ExtendedKeys()) {
    int code = 0;
    std::string sequence = TerminfoString(key.name);
    if (!sequence.empty()) code = key_defined(sequence.c_str());
    if (code <= 0) code = key_defined(key.sequence);
    if (code <= 0) {
      while (char* bound = keybound(next_free, 0)) {
        std::free(bound);
        ++next_free;
      }
      code = next_free++;
      define_key(key.sequence, code);
    }
    extended_keys[code] = *key.text;
  }
}

void TerminalDevice::State::CheckSize() {
  int rows = 0;
  int columns = 0;
  getmaxyx(stdscr, rows, columns);
  too_small = rows < kScreenRows || columns < kScreenColumns;
}

// The cell's character as the terminal can show it: the control codes as
// their pictures (ShownCharacter), a character without width of its own (a
// combining mark, a joiner) over a blank, and one that the terminal cannot
// show, or shows wide where the model has it narrow, as U+FFFD. The right
// half of a wide character is drawn with its left half, or as a blank where
// the terminal shows that character narrow.
void TerminalDevice::State::DrawCell(int row, int column,
                                     const std::array<Cell, kScreenColumns>& line) {
  const Cell& cell = line[column];
  const bool wide = column + 1 < kScreenColumns && line[column + 1].ch == kRightHalf;
  wchar_t text[3] = {static_cast<wchar_t>(ShownCharacter(cell.ch)), L'\0', L'\0'};
  if (cell.ch == kRightHalf) {
    if (column > 0 && wcwidth(static_cast<wchar_t>(line[column - 1].ch)) == 2) return;
    text[0] = L' ';
  } else {
    const int width = wcwidth(text[0]);
    if (width == 0) {
      text[1] = text[0];
      text[0] = L' ';
    } else if (width < 0 || (width == 2 && !wide)) {
      text[0] = kReplacement;
    }
  }
  int foreground = cell.attr & 0x0F;
  int background = (cell.attr >> 4) & 0x07;
  attr_t attributes = (cell.attr & 0x80) ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (foregrounds == 0) {
    if (background != 0) attributes |= A_REVERSE;
    if (foreground & 8) attributes |= A_BOLD;
  } else {
    if (foregrounds == 8 && (foreground & 8)) {
      attributes |= A_BOLD;
      foreground &= 7;
    }
    pair = PairNumber(foreground, background, foregrounds);
  }
  cchar_t shown;
  setcchar(&shown, text, attributes, pair, nullptr);
  // The bottom-right cell of an exactly 80 x 25 terminal reports an error
  // for the cursor it cannot move on; the cell is drawn all the same.
  mvwadd_wch(stdscr, row, column, &shown);
}

// Everything again: after a resize, a command, or when the terminal has
// grown large enough.
void TerminalDevice::State::Redraw() {
  CheckSize();
  werase(stdscr);
  if (too_small) {
    int rows = 0;
    int columns = 0;
    getmaxyx(stdscr, rows, columns);
    mvwaddnstr(stdscr, 0, 0, Notice(rows, columns).c_str(), columns);
    full_redraw = true;
  } else {
    for (int row = 0; row < kScreenRows; ++row) {
      for (int column = 0; column < kScreenColumns; ++column) {
        DrawCell(row, column, cells[row]);
      }
    }
    full_redraw = false;
  }
  clearok(curscr, TRUE);
  wrefresh(stdscr);
}

void TerminalDevice::State::Interrupt() {
  RunExitHooksNow();
  RestoreTerminalNow();
  signal(SIGINT, SIG_DFL);
  raise(SIGINT);
  std::_Exit(128 + SIGINT);
}

// A terminal that has gone away returns at once from every read; without
// this the blocking wait would spin.
void TerminalDevice::State::HangUp() {
  pollfd descriptor{fileno(tty), POLLIN, 0};
  if (poll(&descriptor, 1, 0) == 1 &&
      (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    RunExitHooksNow();
    std::_Exit(128 + SIGHUP);
  }
}

std::string TerminalDevice::State::Decode(int result, wint_t ch) {
  if (result == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) {
      Redraw();
      return "";
    }
    auto found = extended_keys.find(static_cast<int>(ch));
    if (found != extended_keys.end()) return found->second;
    return PcKeyText(static_cast<int>(ch));
  }
  if (ch == 3) Interrupt();
  return PcCharText(static_cast<char32_t>(ch));
}

// The next key within `milliseconds` (negative: no limit), or "" when none
// came. Resizes and keys without a PC text are consumed on the way.
std::string TerminalDevice::State::ReadKey(int milliseconds) {
  if (!pending.empty()) return std::exchange(pending, "");
  auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
  for (;;) {
    wtimeout(stdscr, milliseconds < 0 ? -1 : MillisecondsUntil(deadline));
    wint_t ch = 0;
    int result = wget_wch(stdscr, &ch);
    if (result != ERR) {
      std::string key = Decode(result, ch);
      if (!key.empty()) return key;
    } else if (milliseconds < 0) {
      HangUp();
    }
    if (milliseconds >= 0 && MillisecondsUntil(deadline) == 0) return "";
  }
}

TerminalDevice::TerminalDevice(std::unique_ptr<State> state)
    : state_(std::move(state)) {}

TerminalDevice::~TerminalDevice() { Close(); }

std::unique_ptr<TerminalDevice> TerminalDevice::Open(std::string& error) {
  if (g_device_open) {
    error = "the terminal is already in use";
    return nullptr;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    error = "TERM is not set, so the terminal's type is unknown";
    return nullptr;
  }
  FILE* tty = std::fopen("/dev/tty", "r+e");
  if (tty == nullptr) {
    error = std::string("no terminal to run on (/dev/tty: ") +
            std::strerror(errno) + ")";
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->tty = tty;
  g_tty_fd = fileno(tty);
  tcgetattr(g_tty_fd, &g_shell_mode);

  // Only the character type: numbers must keep the C locale's form.
  state->previous_locale = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "");
  // The C locale would leave nothing but ASCII to draw with; today's
  // terminals take UTF-8.
  if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }

  // Our handlers are in place before curses looks, so curses installs none
  // of its own for these signals.
  state->InstallSignalHandlers();
  use_extended_names(TRUE);
  state->screen = newterm(type, tty, tty);
  if (state->screen == nullptr) {
    state->RemoveSignalHandlers();
    std::setlocale(LC_CTYPE, state->previous_locale.c_str());
    std::fclose(tty);
    error = std::string("unknown terminal type \"") + type + "\"";
    return nullptr;
  }
  state->open = true;
  g_device_open = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  typeahead(-1);
  leaveok(stdscr, TRUE);
  curs_set(0);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);
  state->SetUpColours();
  state->SetUpExtendedKeys();
  state->PrepareRestore();
  g_armed = 1;
  state->Redraw();
  return std::unique_ptr<TerminalDevice>(new TerminalDevice(std::move(state)));
}

void TerminalDevice::Close(const std::string& text_after) {
  State& state = *state_;
  if (!state.open) return;
  state.open = false;
  g_armed = 0;
  endwin();
  // Another character set than UTF-8 gets "?" for each character beyond
  // ASCII: a lead byte gives one, the bytes that continue it none.
  std::string text;
  bool utf8 = LocaleIsUtf8();
  for (unsigned char byte : text_after) {
    if (byte < 128 || utf8) {
      text += static_cast<char>(byte);
    } else if (byte >= 0xC0) {
      text += '?';
    }
  }
  std::fwrite(text.data(), 1, text.size(), state.tty);
  std::fflush(state.tty);
  delscreen(state.screen);
  state.RemoveSignalHandlers();
  std::fclose(state.tty);
  std::setlocale(LC_CTYPE, state.previous_locale.c_str());
  g_tty_fd = -1;
  g_device_open = false;
}

void TerminalDevice::Present(const ScreenCells& cells) {
  State& state = *state_;
  if (!state.open) return;
  if (state.too_small) {
    state.cells = cells;
    return;
  }
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = cells[row][column];
      if (state.full_redraw || !(cell == state.cells[row][column])) {
        state.DrawCell(row, column, cells[row]);
      }
    }
  }
  state.cells = cells;
  state.full_redraw = false;
  wrefresh(stdscr);
}

std::string TerminalDevice::PollKey() {
  if (!state_->open) return "";
  return state_->ReadKey(0);
}

std::string TerminalDevice::WaitKey() {
  if (!state_->open) return keys::kEnter;
  return state_->ReadKey(-1);
}

bool TerminalDevice::WaitForKey(int milliseconds) {
  State& state = *state_;
  if (!state.open) return false;
  if (state.pending.empty()) state.pending = state.ReadKey(milliseconds);
  return !state.pending.empty();
}

void TerminalDevice::Beep() {
  if (state_->open) beep();
}

void TerminalDevice::Suspend() {
  if (!state_->open) return;
  g_armed = 0;
  def_prog_mode();
  endwin();
}

void TerminalDevice::Resume() {
  State& state = *state_;
  if (!state.open) return;
  reset_prog_mode();
  curs_set(0);
  g_armed = 1;
  state.Redraw();
}

void TerminalDevice::DiscardKeys() {
  if (!state_->open) return;
  state_->pending.clear();
  flushinp();
}

bool StandardStreamsAreTerminal() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}
