#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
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
#include <cwchar>
#include <optional>
#include <utility>

#include "platform/exit_hooks.h"
#include "platform/frame_writer.h"
#include "platform/pc_keys.h"
#include "platform/terminal_keys.h"
#include "platform/terminfo_entry.h"

namespace {

// What the signal handlers need to give the terminal back, prepared while
// the terminal is taken, so that they use only async-signal-safe calls.
volatile sig_atomic_t g_armed = 0;
int g_tty_fd = -1;
termios g_shell_mode{};
std::array<char, 512> g_restore{};
std::size_t g_restore_length = 0;
bool g_device_open = false;

// Besides the ending signals (platform/exit_hooks.h), the signals of a
// crash; all restore the terminal first.
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                              SIGABRT};
// Signals that the device answers at its next key read, outside the
// handlers: a new size, a stop asked for from outside (kill -TSTP), a continue.
constexpr std::array<int, 3> kControlSignals = {SIGWINCH, SIGTSTP, SIGCONT};
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_stop_asked = 0;
volatile sig_atomic_t g_continued = 0;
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

// Takes the default action of the signal, with it unblocked, and returns
// when the process goes on (a stop) or not at all (an end).
void RaiseWithDefaultAction(int signal_number) noexcept {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  struct sigaction installed {};
  sigaction(signal_number, &fallback, &installed);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigset_t previous;
  sigprocmask(SIG_UNBLOCK, &only, &previous);
  raise(signal_number);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  sigaction(signal_number, &installed, nullptr);
}

// The program ends as it does by the signal, even where the signal is
// ignored: a lost terminal as SIGHUP, Ctrl-C as SIGINT.
[[noreturn]] void EndAsSignal(int signal_number) {
  RunExitHooksNow();
  RestoreTerminalNow();
  RaiseWithDefaultAction(signal_number);
  std::_Exit(128 + signal_number);
}

void OnControlSignal(int signal_number) {
  if (signal_number == SIGWINCH) {
    g_resized = 1;
  } else if (signal_number == SIGCONT) {
    g_continued = 1;
  } else if (g_armed) {
    g_stop_asked = 1;
  } else {
    // A command has the terminal: the process stops with it at once.
    const int saved_errno = errno;
    RaiseWithDefaultAction(SIGTSTP);
    errno = saved_errno;
  }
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

// The user's ESCDELAY in milliseconds, as curses programs read it.
std::chrono::milliseconds EscapeDelay() {
  constexpr std::chrono::milliseconds kDefault{25};
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return kDefault;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 0 || value > 10000) return kDefault;
  return std::chrono::milliseconds(value);
}

int MillisecondsUntilAfter(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Reads the terminal's entry, the one time the program does. Why the
// terminal type cannot show the screen, or "". Without cursor addressing
// (TERM=dumb) every cell would land wherever the last one left the cursor.
std::string ReadTerminalEntry(const char* type, int fd) {
  if (!LoadTerminfoEntry(type, fd)) {
    return std::string("unknown terminal type \"") + type + "\"";
  }
  if (TerminfoString("cup").empty()) {
    FreeTerminfoEntry();
    return std::string("the terminal type \"") + type +
           "\" cannot place the cursor";
  }
  return "";
}

// The modes of a full-screen program, from the shell's: keys as they are
// typed (Ctrl-Q, Ctrl-S, Ctrl-Z and Enter included), no echo. Ctrl-C is
// the terminal's interrupt, so that it ends the program even while no key
// is read (a long load); where SIGINT was ignored at start it is a key,
// which ends the program when read.
termios ProgramMode(const termios& shell, bool interrupt) {
  termios mode = shell;
  mode.c_lflag &= ~(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  mode.c_iflag &= ~(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  if (interrupt) {
    mode.c_lflag |= ISIG;
    mode.c_cc[VINTR] = keys::kCtrlC[0];
    mode.c_cc[VQUIT] = _POSIX_VDISABLE;
    mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  }
  return mode;
}

// xterm's mouse reports of presses and releases, in the SGR form that
// tmux, screen and every current terminal give for any column.
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1000l";

}  // namespace

struct TerminalDevice::State {
  TerminalUse use;
  CellGrid grid;  // the screen of the terminal's size; no rows until used
  bool size_told = true;  // the last new size has gone out as a key
  FILE* tty = nullptr;
  termios program_mode{};
  int rows = kScreenRows;  // the terminal's size
  int columns = kScreenColumns;
  bool open = false;
  ScreenCells cells{};  // the model as last presented
  // Made once the terminal's entry is read.
  std::optional<FrameWriter> writer;
  bool too_small = false;
  bool keys_known = false;  // the entry's key sequences, read at the first byte
  std::string pending;      // a key that WaitForKey left waiting
  std::string lead;         // what goes out before the first frame
  KeyDecoder decoder{EscapeDelay()};
  std::mbstate_t multibyte{};  // a typed character begun in the bytes read
  bool can_stop = false;       // SIGTSTP was not ignored at start
  std::array<struct sigaction, kEndingSignals.size() + kCrashSignals.size() +
                                   kControlSignals.size()>
      previous_actions{};
  std::string previous_locale;

  void InstallSignalHandlers();
  void RemoveSignalHandlers();
  void PrepareRestore();
  std::string Restore() const;
  TerminalCapabilities Capabilities() const;
  void SetUpKeys();
  void ReadSize();
  void Forget();
  void Show(const std::string& bytes);
  void Redraw(std::string before = "");
  void HandOver();
  void TakeBack();
  void TakeNewSize();
  void AnswerSignals();
  void StopProcess();
  void ReadInput(short events);
  std::string ReadKey(int milliseconds);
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
  for (int signal_number : kEndingSignals) {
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
  struct sigaction control {};
  control.sa_handler = OnControlSignal;
  control.sa_flags = SA_RESTART;
  sigemptyset(&control.sa_mask);
  for (int signal_number : kControlSignals) {
    struct sigaction& previous = previous_actions[slot++];
    sigaction(signal_number, nullptr, &previous);
    // Where the shell has no job control it ignores SIGTSTP for us: then
    // Ctrl-Z stops nothing, as nothing could resume the process.
    if (previous.sa_handler != SIG_IGN) {
      sigaction(signal_number, &control, nullptr);
      if (signal_number == SIGTSTP) can_stop = true;
    }
  }
}

void TerminalDevice::State::RemoveSignalHandlers() {
  std::size_t slot = 0;
  for (int signal_number : kEndingSignals) {
    sigaction(signal_number, &previous_actions[slot++], nullptr);
  }
  for (int signal_number : kCrashSignals) {
    sigaction(signal_number, &previous_actions[slot++], nullptr);
  }
  for (int signal_number : kControlSignals) {
    sigaction(signal_number, &previous_actions[slot++], nullptr);
  }
}

// Attributes off, cursor shown, keypad off, normal screen: what a
// full-screen program sends on its way out.
void TerminalDevice::State::PrepareRestore() {
  std::string text = (use.mouse ? kMouseOff : "") + TerminfoString("sgr0") +
                     TerminfoString("cnorm") + TerminfoString("rmkx") +
                     TerminfoString("rmcup");
  g_restore_length = std::min(text.size(), g_restore.size());
  std::memcpy(g_restore.data(), text.data(), g_restore_length);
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
  terminal.erases_in_colour = TerminfoFlag("bce");
  terminal.wraps = TerminfoFlag("am");
  terminal.wraps_late = TerminfoFlag("xenl");
  const int colours = TerminfoNumber("colors");
  if (use.colour && colours >= 8 && !terminal.foreground.empty() &&
      !terminal.background.empty()) {
    terminal.foregrounds = colours >= 16 ? 16 : 8;
  }
  terminal.utf8 = LocaleIsUtf8();
  return terminal;
}

// Keys are read as bytes and decoded here, not by curses: its keypad mode
// knows only the sequences of the terminal's entry, and gives the others
// to the program a character at a time. The entry's own sequences are
// known besides the common forms.
void TerminalDevice::State::SetUpKeys() {
  keys_known = true;
  for (const TerminfoKey& key : TerminfoKeys()) {
    decoder.AddSequence(TerminfoString(key.name), *key.text);
  }
}

// Besides the restore, the cursor goes to the last row first, where the
// shell's next lines follow on a terminal without a screen of its own for
// programs.
std::string TerminalDevice::State::Restore() const {
  return TerminfoString("cup", rows - 1, 0) +
         std::string(g_restore.data(), g_restore_length);
}

// The size the terminal says it has; the entry's where it says none.
void TerminalDevice::State::ReadSize() {
  winsize size{};
  if (ioctl(fileno(tty), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
      size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
    return;
  }
  // Then as the terminfo library tells it: LINES and COLUMNS, else the
  // entry's, else 24 by 80.
  const auto told = [](const char* variable, const char* capability,
                       int otherwise) {
    if (const char* text = std::getenv(variable); text != nullptr) {
      const int value = std::atoi(text);
      if (value > 0) return value;
    }
    const int number = TerminfoNumber(capability);
    return number > 0 ? number : otherwise;
  };
  rows = told("LINES", "lines", 24);
  columns = told("COLUMNS", "cols", 80);
}

// A new size, and nothing known of what the terminal shows.
void TerminalDevice::State::Forget() {
  too_small = rows < use.least_rows || columns < use.least_columns;
  writer->Forget(rows, columns);
}

// A frame goes out whole: an ending signal waits for its last byte, so that
// the handler's restore sequence never lands inside one of its sequences.
void TerminalDevice::State::Show(const std::string& bytes) {
  const EndingSignalsHeld held;
  if (!lead.empty()) {
    // In the same write as the first frame.
    const std::string both = std::exchange(lead, "") + bytes;
    WriteNow(both.data(), both.size());
    return;
  }
  WriteNow(bytes.data(), bytes.size());
}

// Everything again, after `before`: after a resize, a command, a stop, or
// when the terminal has grown large enough.
void TerminalDevice::State::Redraw(std::string before) {
  Forget();
  if (too_small) {
    before += writer->Message(
        SizeNotice(rows, columns, use.least_rows, use.least_columns));
  } else if (grid.rows == 0) {
    before += writer->Frame(cells);
  } else if (grid.rows == rows && grid.columns == columns) {
    before += writer->Frame(grid);
  }
  Show(before);
}

// Gives the terminal to someone else: a command, or the shell while the
// process is stopped.
void TerminalDevice::State::HandOver() {
  g_armed = 0;
  Show(Restore());
  tcsetattr(fileno(tty), TCSADRAIN, &g_shell_mode);
}

void TerminalDevice::State::TakeBack() {
  tcsetattr(fileno(tty), TCSADRAIN, &program_mode);
  g_armed = 1;
  g_continued = 0;
  // The terminal may have changed its size meanwhile.
  if (g_resized) TakeNewSize();
  Redraw(TerminfoString("smcup") + TerminfoString("civis") +
         (use.mouse ? kMouseOn : ""));
}

void TerminalDevice::State::TakeNewSize() {
  g_resized = 0;
  ReadSize();
  size_told = false;
}

// Ctrl-Z, as in other full-screen programs: the shell's screen and modes
// while the process is stopped, the screen drawn again when it goes on.
// Whatever was running goes on where it was. In a process group that no
// shell controls the stop signal is discarded, and the screen comes back
// at once.
void TerminalDevice::State::StopProcess() {
  if (!can_stop) return;
  HandOver();
  RaiseWithDefaultAction(SIGTSTP);
  TakeBack();
}

// A stop and a continue take the new size with the terminal, so that the
// screen is drawn once.
void TerminalDevice::State::AnswerSignals() {
  if (g_stop_asked) {
    g_stop_asked = 0;
    StopProcess();
  }
  // Stopped by someone else (SIGSTOP): the shell may have changed the
  // modes and drawn on the screen meanwhile.
  if (g_continued) TakeBack();
  if (g_resized) {
    TakeNewSize();
    Redraw();
  }
}

// A terminal that has gone (end of file, EIO, a hang-up) ends the program as
// SIGHUP does, even where SIGHUP is ignored: nothing could be shown or typed
// any more, and the generation's passes would run on unseen.
void TerminalDevice::State::ReadInput(short events) {
  if (events & POLLIN) {
    std::array<char, 256> bytes{};
    const ssize_t count = read(fileno(tty), bytes.data(), bytes.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (count <= 0) EndAsSignal(SIGHUP);
    const auto now = std::chrono::steady_clock::now();
    if (!keys_known) SetUpKeys();
    for (ssize_t i = 0; i < count; ++i) {
      wchar_t typed = 0;
      const std::size_t used = std::mbrtowc(&typed, &bytes[i], 1, &multibyte);
      if (used == static_cast<std::size_t>(-2)) continue;
      if (used == static_cast<std::size_t>(-1)) {
        multibyte = std::mbstate_t{};
        continue;
      }
      decoder.Feed(static_cast<char32_t>(typed), now);
    }
    return;
  }
  if (events & (POLLHUP | POLLERR | POLLNVAL)) EndAsSignal(SIGHUP);
}

// The next key within `milliseconds` (negative: no limit), or "" when none
// came. Sequences without a PC key, and keys typed while the terminal is
// too small to show the screen, are consumed on the way.
std::string TerminalDevice::State::ReadKey(int milliseconds) {
  if (!pending.empty()) return std::exchange(pending, "");
  auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
  for (;;) {
    AnswerSignals();
    if (use.resize_keys && !size_told && !too_small) {
      size_told = true;
      return kResizedKey;
    }
    while (decoder.HasKey()) {
      const std::string key = decoder.TakeKey();
      if (key == keys::kCtrlC) EndAsSignal(SIGINT);
      if (key == keys::kCtrlZ) {
        StopProcess();
      } else if (!too_small) {
        return key;
      }
    }
    int wait = milliseconds < 0 ? -1 : MillisecondsUntil(deadline);
    if (auto sequence_end = decoder.Deadline()) {
      const int left = MillisecondsUntilAfter(*sequence_end);
      wait = wait < 0 ? left : std::min(wait, left);
    }
    pollfd descriptor{fileno(tty), POLLIN, 0};
    const int ready = poll(&descriptor, 1, wait);
    if (ready > 0) {
      ReadInput(descriptor.revents);
      continue;
    }
    if (ready < 0) {
      if (errno != EINTR && errno != EAGAIN) EndAsSignal(SIGHUP);
      continue;
    }
    decoder.Tick(std::chrono::steady_clock::now());
    if (!decoder.HasKey() && milliseconds >= 0 &&
        MillisecondsUntil(deadline) == 0) {
      return "";
    }
  }
}

TerminalDevice::TerminalDevice(std::unique_ptr<State> state)
    : state_(std::move(state)) {}

TerminalDevice::~TerminalDevice() { Close(); }

std::unique_ptr<TerminalDevice> TerminalDevice::Open(std::string& error,
                                                     TerminalUse use) {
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
  // Default-initialised: every member has its own initialiser, and the
  // frame writer's room is left for the writer to fill.
  std::unique_ptr<State> state(new State);
  state->tty = tty;
  state->use = use;
  if (use.mouse) state->decoder.KeepMouseReports();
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

  // The entry is read before the terminal is taken, so that a terminal
  // refused is left untouched. The frames are built from it directly: no
  // curses screen is set up, as none would ever be drawn.
  error = ReadTerminalEntry(type, g_tty_fd);
  if (!error.empty()) {
    std::setlocale(LC_CTYPE, state->previous_locale.c_str());
    std::fclose(tty);
    return nullptr;
  }
  state->InstallSignalHandlers();
  state->open = true;
  g_device_open = true;
  // SIGINT's action before the handlers, kept in the first slot.
  static_assert(kEndingSignals[0] == SIGINT);
  state->program_mode = ProgramMode(
      g_shell_mode, state->previous_actions[0].sa_handler != SIG_IGN);
  tcsetattr(g_tty_fd, TCSADRAIN, &state->program_mode);
  state->ReadSize();
  state->PrepareRestore();
  state->writer.emplace(state->Capabilities());
  g_armed = 1;
  // The program's own screen, the whole of it for scrolling, attributes
  // off as the frames expect them, the cursor hidden; the first frame clears
  // the screen as it draws, so only a notice is due now.
  state->lead = TerminfoString("smcup") +
                TerminfoString("csr", 0, state->rows - 1) +
                TerminfoString("sgr0") + TerminfoString("civis") +
                (use.mouse ? kMouseOn : "");
  state->Forget();
  if (state->too_small) state->Redraw();
  return std::unique_ptr<TerminalDevice>(new TerminalDevice(std::move(state)));
}

void TerminalDevice::Close(const std::string& text_after) {
  State& state = *state_;
  if (!state.open) return;
  state.open = false;
  g_armed = 0;
  state.Show(state.Restore());
  tcsetattr(g_tty_fd, TCSADRAIN, &g_shell_mode);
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
  FreeTerminfoEntry();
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

void TerminalDevice::Present(CellGrid grid) {
  State& state = *state_;
  if (!state.open) return;
  state.grid = std::move(grid);
  if (!state.too_small && state.grid.rows == state.rows &&
      state.grid.columns == state.columns)
    state.Show(state.writer->Frame(state.grid));
}

int TerminalDevice::Rows() const { return state_->rows; }

int TerminalDevice::Columns() const { return state_->columns; }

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
  if (!state_->open) return;
  const std::string bell = TerminfoString("bel");
  state_->Show(bell.empty() ? "\a" : bell);
}

void TerminalDevice::Suspend() {
  if (state_->open) state_->HandOver();
}

void TerminalDevice::Resume() {
  if (state_->open) state_->TakeBack();
}

void TerminalDevice::DiscardKeys() {
  State& state = *state_;
  if (!state.open) return;
  state.pending.clear();
  state.decoder.Clear();
  state.multibyte = std::mbstate_t{};
  tcflush(fileno(state.tty), TCIFLUSH);
}

bool StandardStreamsAreTerminal() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}
