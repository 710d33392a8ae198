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

}  // namespace
