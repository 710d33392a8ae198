/*
 * Starts a screen test from a reset program with the fixture's script device installed, and clears
 * that pointer before the device is destroyed. The row helpers read the screen as UTF-8, counting
 * rows and columns from 1.
 */
#include "tests/support/screen_fixture.h"

#include "app/program_state.h"
#include "toolkit/console.h"
#include "toolkit/text.h"

void ScreenTest::SetUp() {
  ResetProgramState();
  SetDevice(&device);
}

void ScreenTest::TearDown() { SetDevice(nullptr); }

std::string ScreenTest::Row(int row) { return ScreenRowText(row); }

// Columns, not bytes: a character beyond ASCII is several bytes of UTF-8.
std::string ScreenTest::Row(int row, int from, int to) {
  std::string text;
  const auto& cells = ScreenModel()[static_cast<std::size_t>(row - 1)];
  for (int column = from; column <= to; ++column) {
    const char32_t ch = cells[static_cast<std::size_t>(column - 1)].ch;
    if (ch != kRightHalf) text += Utf8Of(ch);
  }
  return text;
}

std::string ScreenTest::RowTrimmed(int row) {
  std::string text = ScreenRowText(row);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
