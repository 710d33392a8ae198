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

#include "platform/device.h"

class TerminalDevice final : public Device {
 public:
  // Takes over the controlling terminal (/dev/tty, so that redirected
  // standard input or output do not matter). Only one can be open. Without
  // a usable terminal (none, a type unknown or unable to move the cursor):
  // nullptr, and `error` holds a one-line reason.
  static std::unique_ptr<TerminalDevice> Open(std::string& error);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void Present(const ScreenCells& cells) override;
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
