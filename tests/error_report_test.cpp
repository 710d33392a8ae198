#include "toolkit/error_report.h"

#include <gtest/gtest.h>

#include "tests/support/screen_fixture.h"
#include "toolkit/console.h"

namespace {

class ErrorReportTest : public ScreenTest {
 protected:
  // The report's first line, as the screen shows it.
  static std::string ReportLine(int row) { return RowTrimmed(row); }
};

TEST_F(ErrorReportTest, StartsAtTheCursorWithALineEndAndAsksForAKey) {
  MoveCursor(10, 5);
  Print("half a line", Ending::None);
  Keys({"x"});
  ShowErrorReport(RunTimeError(53, "READER"), true);

  EXPECT_EQ(Row(10, 5, 15), "half a line");
  EXPECT_EQ(ReportLine(11), "File not found in module READER at address 88DF:0350");
  EXPECT_EQ(ReportLine(12), "");
  EXPECT_EQ(ReportLine(13), "Hit any key to return to system");
  EXPECT_EQ(CursorRow(), 14);
  EXPECT_EQ(device.KeysLeft(), 0u) << "the key answers the question";
  EXPECT_EQ(ClosingText(), "\r\nFile not found in module READER at address 88DF:0350\r\n")
      << "the report is written again once the terminal is restored";
}

TEST_F(ErrorReportTest, WithoutAUserAtTheTerminalNoKeyIsAwaited) {
  ShowErrorReport(RunTimeError(62, "READER"), false);
  EXPECT_EQ(ReportLine(2), "Input past end of file in module READER at address 88DF:03E0");
  EXPECT_EQ(ReportLine(4), "");
}

}  // namespace
