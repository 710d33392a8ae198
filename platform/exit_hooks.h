// Work that must be done however the process ends, a signal included: the
// terminal's signal handlers run these hooks before the process goes. A
// module registers its hook before the state the hook cleans up exists, so
// the terminal needs to know nothing of what the hooks do.
#pragma once

using ExitHook = void (*)() noexcept;

// Adds a hook; one added before is not added again. Not for a signal
// handler. Pre: fewer than kMaxExitHooks hooks are registered.
inline constexpr int kMaxExitHooks = 4;
void AddExitHook(ExitHook hook) noexcept;

// Runs the hooks in the order they were added. Async-signal-safe, as every
// hook must be.
void RunExitHooksNow() noexcept;
