#include "tests/support/screen_fixture.h"

#include "app/program_state.h"
#include "toolkit/console.h"

void ScreenTest::SetUp() {
  ResetProgramState();
  SetDevice(&device);
}

void ScreenTest::TearDown() { SetDevice(nullptr); }

std::string ScreenTest::Row(int row) { return ScreenRowText(row); }

std::string ScreenTest::Row(int row, int from, int to) {
  return ScreenRowText(row).substr(from - 1, to - from + 1);
}

std::string ScreenTest::RowTrimmed(int row) {
  std::string text = ScreenRowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
