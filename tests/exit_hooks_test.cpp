#include "platform/exit_hooks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ran;
void First() noexcept { ran += "first "; }
void Second() noexcept { ran += "second "; }

TEST(ExitHooks, RunInTheOrderAddedAndEachOnce) {
  ran.clear();
  RunExitHooksNow();
  EXPECT_EQ(ran, "");
  AddExitHook(First);
  AddExitHook(Second);
  AddExitHook(First);
  RunExitHooksNow();
  EXPECT_EQ(ran, "first second ");
  RunExitHooksNow();
  EXPECT_EQ(ran, "first second first second ")
      << "a hook stays for a later run";
}

volatile sig_atomic_t g_handled = 0;
void Record(int signal_number) { g_handled = signal_number; }

// Each ending signal sent during a hold waits for its end, then is handled
// at once; a hold within another keeps them back until the outer one ends.
TEST(EndingSignalsHeld, HoldsEachEndingSignalUntilTheHoldEnds) {
  for (int signal_number : kEndingSignals) {
    struct sigaction record {};
    record.sa_handler = Record;
    sigemptyset(&record.sa_mask);
    struct sigaction previous {};
    sigaction(signal_number, &record, &previous);
    g_handled = 0;
    {
      const EndingSignalsHeld outer;
      {
        const EndingSignalsHeld inner;
        raise(signal_number);
        EXPECT_EQ(g_handled, 0) << "signal " << signal_number;
      }
      EXPECT_EQ(g_handled, 0) << "signal " << signal_number;
    }
    EXPECT_EQ(g_handled, signal_number);
    sigaction(signal_number, &previous, nullptr);
  }
  sigset_t now;
  sigprocmask(SIG_BLOCK, nullptr, &now);
  for (int signal_number : kEndingSignals)
    EXPECT_FALSE(sigismember(&now, signal_number)) << signal_number;
}

}  // namespace
