#include "platform/exit_hooks.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <cstdlib>

namespace {

// A fixed array that a signal handler can read: a slot is filled before the
// count that makes it visible grows.
std::array<ExitHook, kMaxExitHooks> g_hooks{};
volatile sig_atomic_t g_hook_count = 0;

void OnEndingSignal(int signal_number) {
  RunExitHooksNow();
  // SA_RESETHAND has put the default action back: the parent sees the
  // usual end by this signal.
  raise(signal_number);
}

}  // namespace

void AddExitHook(ExitHook hook) noexcept {
  for (int i = 0; i < g_hook_count; ++i)
    if (g_hooks[static_cast<std::size_t>(i)] == hook) return;
  // More hooks than slots is a mistake in the program, found at its first run.
  if (g_hook_count == kMaxExitHooks) std::abort();
  g_hooks[static_cast<std::size_t>(g_hook_count)] = hook;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_hook_count = g_hook_count + 1;
}

void RunExitHooksNow() noexcept {
  const int count = g_hook_count;
  for (int i = 0; i < count; ++i) g_hooks[static_cast<std::size_t>(i)]();
}

void RunExitHooksOnEndingSignals() noexcept {
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kEndingSignals) {
    struct sigaction previous {};
    sigaction(signal_number, nullptr, &previous);
    // A signal ignored at start (nohup, a background job) stays ignored.
    if (previous.sa_handler != SIG_IGN)
      sigaction(signal_number, &action, nullptr);
  }
}

EndingSignalsHeld::EndingSignalsHeld() noexcept {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal_number : kEndingSignals) sigaddset(&ending, signal_number);
  sigprocmask(SIG_BLOCK, &ending, &previous_);
}

// A held signal whose handler ends the process runs here, before the mask
// call returns.
EndingSignalsHeld::~EndingSignalsHeld() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}
