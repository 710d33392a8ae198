#include "platform/ending_signals.h"

#include <signal.h>

#include <initializer_list>

#include "platform/exit_hooks.h"

namespace {

void OnEndingSignal(int signal_number) {
  RunExitHooksNow();
  // SA_RESETHAND has put the default action back: the parent sees the
  // usual end by this signal.
  raise(signal_number);
}

}  // namespace

void RunExitHooksOnEndingSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction previous {};
    sigaction(signal_number, nullptr, &previous);
    // A signal ignored at start (nohup, a background job) stays ignored.
    if (previous.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
  }
}
