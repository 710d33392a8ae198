// Work that must be done however the process ends, a signal included: the
// terminal's signal handlers, or those of RunExitHooksOnEndingSignals in a
// run without the terminal, run these hooks before the process goes. A
// module registers its hook before the state the hook cleans up exists, so
// the terminal needs to know nothing of what the hooks do.
#pragma once

#include <signal.h>

#include <array>

using ExitHook = void (*)() noexcept;

// The signals that end a process; their handlers run the hooks.
inline constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP,
                                                      SIGQUIT};

// Adds a hook; one added before is not added again. Not for a signal
// handler. Pre: fewer than kMaxExitHooks hooks are registered.
inline constexpr int kMaxExitHooks = 4;
void AddExitHook(ExitHook hook) noexcept;

// Runs the hooks in the order they were added. Async-signal-safe, as every
// hook must be.
void RunExitHooksNow() noexcept;

// For a run without the terminal (the command line's subcommands), whose
// handlers would otherwise be missing: each ending signal, unless ignored at
// start, runs the hooks and then ends the process by the same signal.
void RunExitHooksOnEndingSignals() noexcept;

// Holds the ending signals back while it lives, so that work a handler must
// not cut into runs whole: a frame on its way to the terminal, into whose
// middle the restore sequence would otherwise land. A signal that comes
// meanwhile is handled as soon as the hold ends.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() noexcept;
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};
