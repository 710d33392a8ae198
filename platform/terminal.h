// The real console: the screen model shown on the controlling terminal,
// each frame written in one piece from the terminal's terminfo entry, and
// the bytes the terminal sends decoded here into PC key texts.
//
// The terminal is restored on every way out: Close (or the destructor),
// and SIGINT, SIGTERM, SIGHUP, SIGQUIT and the crash signals, which restore
// it and then end the process by the same signal. Ctrl-C is the terminal's
// own interrupt, so it ends the program as SIGINT does even in the middle of
// a long load (where SIGINT was ignored at start, it is a key); a terminal
// that has gone ends it as SIGHUP does. Ctrl-Z arrives as a byte (or
// SIGTSTP): it gives the terminal back and stops the process; when it goes
// on, the screen is drawn again.
#pragma once

#include <memory>
#include <string>

#include "platform/cell_grid.h"
#include "platform/device.h"

// How a program uses the terminal: the least size its screen needs, and,
// for a screen of the terminal's own size, clicks and new sizes as keys.
struct TerminalUse {
  int least_rows = kScreenRows;
  int least_columns = kScreenColumns;
  bool mouse = false;        // clicks reported (MouseClickOf reads them)
  bool resize_keys = false;  // a new size large enough gives kResizedKey
  // False draws without colours, as the NO_COLOR convention asks: a
  // background shows as reverse video, a bright foreground as bold.
  bool colour = true;
};

// The key that tells that the terminal has a new size, large enough: the
// screen is to be drawn again at Rows() x Columns(). No PC key has this
// scan code.
inline const std::string kResizedKey{'\0', '\xFF'};

class TerminalDevice final : public Device {
 public:
  // Takes over the controlling terminal (/dev/tty, so that redirected
  // standard input or output do not matter). Only one can be open. Without
  // a usable terminal (none, a type unknown or unable to move the cursor):
  // nullptr, and `error` holds a one-line reason.
  static std::unique_ptr<TerminalDevice> Open(std::string& error,
                                              TerminalUse use = {});
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void Present(const ScreenCells& cells) override;
  // A screen of the terminal's size; one of another size (a resize not yet
  // answered) is kept but not shown.
  void Present(CellGrid grid);
  int Rows() const;
  int Columns() const;
  std::string PollKey() override;
  std::string WaitKey() override;
  bool WaitForKey(int milliseconds) override;
  void Beep() override;
  void Suspend() override;
  void Resume() override;
  void DiscardKeys() override;

  // Gives the terminal back as it was (normal screen, cooked mode, cursor
  // shown), then writes text_after (UTF-8, CR LF line ends) on it,
  // so that a report shown at the end can still be read. Later calls, and
  // every other operation after it, do nothing.
  void Close(const std::string& text_after = "");

 private:
  struct State;
  explicit TerminalDevice(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// True when standard input and standard output are both a terminal.
bool StandardStreamsAreTerminal();
