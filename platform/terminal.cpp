#include "platform/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "platform/exit_hooks.h"
#include "platform/frame_writer.h"
#include "platform/pc_keys.h"
#include "platform/terminal_keys.h"

namespace {

// What the signal handlers need to give the terminal back, prepared while
// the terminal is taken, so that they use only async-signal-safe calls.
volatile sig_atomic_t g_armed = 0;
int g_tty_fd = -1;
termios g_shell_mode{};
std::array<char, 512> g_restore{};
std::size_t g_restore_length = 0;
bool g_device_open = false;
// What a stop needs to take the terminal again when the program continues.
termios g_program_mode{};
std::array<char, 512> g_take_back{};
std::size_t g_take_back_length = 0;
volatile sig_atomic_t g_continued = 0;

// Signals that end the process and signals of a crash; all restore the
// terminal first.
constexpr std::array<int, 4> kEndSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                              SIGABRT};
// A stack overflow still gets the terminal back.
std::array<char, 64 * 1024> g_signal_stack;

void WriteNow(const char* text, std::size_t length) noexcept {
  std::size_t done = 0;
  while (done < length) {
    ssize_t written = write(g_tty_fd, text + done, length - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
}

void RestoreTerminalNow() noexcept {
  if (!g_armed) return;
  g_armed = 0;
  WriteNow(g_restore.data(), g_restore_length);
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

// A stop (kill -TSTP; Ctrl-Z is a key in raw mode) gives the terminal back
// as it was. On continuing, the program takes it again, and the next wait
// for a key, which the signal has interrupted, draws the screen anew.
void OnStopSignal(int) {
  const int saved_errno = errno;
  const bool taken = g_armed != 0;
  RestoreTerminalNow();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
  raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  if (taken) {
    tcsetattr(g_tty_fd, TCSANOW, &g_program_mode);
    WriteNow(g_take_back.data(), g_take_back_length);
    g_armed = 1;
    g_continued = 1;
  }
  errno = saved_errno;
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

std::string Notice(int rows, int columns) {
  return "Please make the terminal at least 80 x 25 (now " +
         std::to_string(columns) + " x " + std::to_string(rows) + ")";
}

}  // namespace

struct TerminalDevice::State {
  FILE* tty = nullptr;
  SCREEN* screen = nullptr;
  bool open = false;
  ScreenCells cells{};  // the model as last presented
  // Made once the terminal's entry is read.
  std::optional<FrameWriter> writer;
  bool too_small = false;
  std::string pending;  // a key that WaitForKey left waiting
  std::map<int, std::string> extended_keys;
  // The end signals, the stop signal, the crash signals.
  std::array<struct sigaction, kEndSignals.size() + 1 + kCrashSignals.size()>
      previous_actions{};
  std::string previous_locale;

  void InstallSignalHandlers();
  void RemoveSignalHandlers();
  void PrepareRestore();
  TerminalCapabilities Capabilities() const;
  void SetUpExtendedKeys();
  void Forget();
  void Show(const std::string& bytes);
  void Redraw(std::string before = "");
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
  // Not restarted: the wait for a key returns, to draw the screen anew.
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  struct sigaction& previous = previous_actions[slot++];
  sigaction(SIGTSTP, nullptr, &previous);
  if (previous.sa_handler != SIG_IGN) sigaction(SIGTSTP, &stop, nullptr);
  for (int signal_number : kCrashSignals) {
    sigaction(signal_number, &action, &previous_actions[slot++]);
  }
}

void TerminalDevice::State::RemoveSignalHandlers() {
  std::size_t slot = 0;
  for (int signal_number : kEndSignals) {
    sigaction(signal_number, &previous_actions[slot++], nullptr);
  }
  sigaction(SIGTSTP, &previous_actions[slot++], nullptr);
  for (int signal_number : kCrashSignals) {
    sigaction(signal_number, &previous_actions[slot++], nullptr);
  }
}

// Attributes off, cursor shown, keypad off, normal screen: what endwin sends.
// Taken back: the program's screen, keypad on, cursor hidden, and the modes
// of now.
void TerminalDevice::State::PrepareRestore() {
  std::string text = TerminfoString("sgr0") + TerminfoString("cnorm") +
                     TerminfoString("rmkx") + TerminfoString("rmcup");
  g_restore_length = std::min(text.size(), g_restore.size());
  std::memcpy(g_restore.data(), text.data(), g_restore_length);
  text = TerminfoString("smcup") + TerminfoString("smkx") +
         TerminfoString("civis");
  g_take_back_length = std::min(text.size(), g_take_back.size());
  std::memcpy(g_take_back.data(), text.data(), g_take_back_length);
  tcgetattr(g_tty_fd, &g_program_mode);
}

TerminalCapabilities TerminalDevice::State::Capabilities() const {
  TerminalCapabilities terminal;
  terminal.clear_screen = TerminfoString("clear");
  terminal.cursor_address = TerminfoString("cup");
  terminal.normal = TerminfoString("sgr0");
  terminal.default_colours = TerminfoString("op");
  terminal.foreground = TerminfoString("setaf");
  terminal.background = TerminfoString("setab");
  terminal.bold = TerminfoString("bold");
  terminal.blink = TerminfoString("blink");
  terminal.reverse = TerminfoString("rev");
  terminal.clear_to_line_end = TerminfoString("el");
  terminal.wrap_off = TerminfoString("rmam");
  terminal.wrap_on = TerminfoString("smam");
  terminal.erases_in_colour = tigetflag("bce") > 0;
  terminal.wraps = tigetflag("am") > 0;
  terminal.wraps_late = tigetflag("xenl") > 0;
  const int colours = tigetnum("colors");
  if (colours >= 8 && !terminal.foreground.empty() &&
      !terminal.background.empty()) {
    terminal.foregrounds = colours >= 16 ? 16 : 8;
  }
  terminal.utf8 = LocaleIsUtf8();
  return terminal;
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

// A new size, and nothing known of what the terminal shows. Curses' own
// copy of the screen is left untouched, so that its key reads never draw it.
void TerminalDevice::State::Forget() {
  int rows = 0;
  int columns = 0;
  getmaxyx(stdscr, rows, columns);
  too_small = rows < kScreenRows || columns < kScreenColumns;
  writer->Forget(rows, columns);
  untouchwin(stdscr);
}

void TerminalDevice::State::Show(const std::string& bytes) {
  WriteNow(bytes.data(), bytes.size());
}

// Everything again, after `before`: after a resize, a command, a stop, or
// when the terminal has grown large enough.
void TerminalDevice::State::Redraw(std::string before) {
  Forget();
  if (too_small) {
    int rows = 0;
    int columns = 0;
    getmaxyx(stdscr, rows, columns);
    before += writer->Message(Notice(rows, columns).substr(0, columns));
  } else {
    before += writer->Frame(cells);
  }
  Show(before);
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
    if (g_continued) {
      g_continued = 0;
      Redraw();
    }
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
  auto give_up = [&](const char* why) {
    state->RemoveSignalHandlers();
    std::setlocale(LC_CTYPE, state->previous_locale.c_str());
    std::fclose(tty);
    error = std::string(why) + " \"" + type + "\"";
    return nullptr;
  };
  if (state->screen == nullptr) return give_up("unknown terminal type");
  // Every frame places its text with the cursor (TERM=dumb cannot).
  if (TerminfoString("cup").empty()) {
    endwin();
    delscreen(state->screen);
    return give_up("no cursor addressing on terminal type");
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
  state->SetUpExtendedKeys();
  state->PrepareRestore();
  state->writer.emplace(state->Capabilities());
  g_armed = 1;
  // The first frame clears the screen as it draws; only a notice is due now.
  state->Forget();
  if (state->too_small) state->Redraw();
  return std::unique_ptr<TerminalDevice>(new TerminalDevice(std::move(state)));
}

void TerminalDevice::Close(const std::string& text_after) {
  State& state = *state_;
  if (!state.open) return;
  state.open = false;
  g_armed = 0;
  endwin();
  std::string text;
  bool utf8 = LocaleIsUtf8();
  for (unsigned char byte : text_after) {
    if (byte >= 128 && utf8) {
      AppendUtf8(text, Cp437ToUnicode(byte));
    } else {
      text += static_cast<char>(byte);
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
  state.cells = cells;
  if (!state.too_small) state.Show(state.writer->Frame(cells));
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
  // Curses would switch to the program's screen at its next refresh, which
  // the frames never ask for.
  state.Redraw(TerminfoString("smcup"));
}

void TerminalDevice::DiscardKeys() {
  if (!state_->open) return;
  state_->pending.clear();
  flushinp();
}

bool StandardStreamsAreTerminal() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}
