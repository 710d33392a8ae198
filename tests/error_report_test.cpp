#include "toolkit/error_report.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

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
  ShowErrorReport(RunTimeError(53, "READER"), ReportEnd::System, true);

  EXPECT_EQ(Row(10, 5, 15), "half a line");
  EXPECT_EQ(ReportLine(11),
            "File not found in module READER at address 88DF:0350");
  EXPECT_EQ(ReportLine(12), "");
  EXPECT_EQ(ReportLine(13), "Hit any key to return to system");
  EXPECT_EQ(CursorRow(), 14);
  EXPECT_EQ(device.KeysLeft(), 0u) << "the key answers the question";
  EXPECT_EQ(ClosingText(),
            "\r\nFile not found in module READER at address 88DF:0350\r\n")
      << "the report is written again once the terminal is restored";
}

TEST_F(ErrorReportTest, WithoutAUserAtTheTerminalNoKeyIsAwaited) {
  ShowErrorReport(RunTimeError(62, "READER"), ReportEnd::System, false);
  EXPECT_EQ(ReportLine(2),
            "Input past end of file in module READER at address 88DF:03E0");
  EXPECT_EQ(ReportLine(4), "");
}

// The program goes on, so nothing is left to write once the terminal is
// restored; and the menu's redraw would wipe the report, so it always waits.
TEST_F(ErrorReportTest, BackToTheMenuItSaysSoAndKeepsNoClosingText) {
  SetClosingText("");
  Keys({"x"});
  ShowErrorReport(RunTimeError(76, "DISK", FileContext{"C:\\NODIR\\A.TIN", ""}),
                  ReportEnd::Menu, false);
  EXPECT_EQ(ReportLine(2).rfind("Path not found in module DISK at address ", 0),
            0u);
  EXPECT_EQ(ReportLine(3), "file C:\\NODIR\\A.TIN");
  EXPECT_EQ(ReportLine(4), "");
  EXPECT_EQ(ReportLine(5), "Hit any key to return to the menu");
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(ClosingText(), "");
}

TEST_F(ErrorReportTest, TheFileLineIsAlsoWrittenAgainAtTheEnd) {
  const RunTimeError error(62, "DISK",
                           FileContext{"C:\\T\\W.TIN", "/t/w.tin", 2});
  ShowErrorReport(error, ReportEnd::System, false);
  EXPECT_EQ(ReportLine(3), "line 2 of C:\\T\\W.TIN (/t/w.tin)");
  EXPECT_TRUE(
      ClosingText().ends_with("\r\nline 2 of C:\\T\\W.TIN (/t/w.tin)\r\n"))
      << ClosingText();
}

struct FileLineCase {
  const char* name;
  FileContext file;
  std::string line;
};

std::ostream& operator<<(std::ostream& out, const FileLineCase& c) {
  return out << c.name;
}

class FileLine : public ::testing::TestWithParam<FileLineCase> {};

TEST_P(FileLine, FollowsTheMessageLine) {
  const std::string report =
      ErrorReportText(RunTimeError(53, "DISK", GetParam().file));
  const std::size_t second = report.find("\r\n", 2) + 2;
  EXPECT_EQ(report.substr(second), GetParam().line + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Report, FileLine,
    ::testing::Values(
        FileLineCase{"LineAndHostPath",
                     {"C:\\TABLES\\WAFEN.TIN", "/srv/tables/wafen.tin", 3},
                     "line 3 of C:\\TABLES\\WAFEN.TIN (/srv/tables/wafen.tin)"},
        FileLineCase{"NoLine",
                     {"D:\\OUT.TXT", "/srv/out.txt", 0},
                     "file D:\\OUT.TXT (/srv/out.txt)"},
        FileLineCase{
            "HostPathUnknown", {"NODIR\\X.TIN", "", 0}, "file NODIR\\X.TIN"},
        // A path given in host form names the file once only.
        FileLineCase{"HostPathTheSame",
                     {"/srv/x.tin", "/srv/x.tin", 1},
                     "line 1 of /srv/x.tin"},
        // A host name can hold any byte but "/" and 0: control codes would
        // act on the screen and on the terminal.
        FileLineCase{"ControlCodesInAHostName",
                     {"C:\\T\\A~1.TIN", "/t/a\x1b[2J\n\x7f.tin", 0},
                     "file C:\\T\\A~1.TIN (/t/a?[2J??.tin)"},
        // In UTF-8 the C1 codes are controls too; letters beyond ASCII, and
        // bytes that are no UTF-8, stay as they are.
        FileLineCase{"C1ControlsInAUtf8HostName",
                     {"C:\\T\\A~1.TIN",
                      "/t/\xC3\x89p\xC3\xA9"
                      "e\xC2\x9B"
                      "2J\x9B.tin",
                      0},
                     "file C:\\T\\A~1.TIN (/t/\xC3\x89p\xC3\xA9"
                     "e?2J\x9B.tin)"},
        // What is wrong in the line, on a line of its own; a share's text
        // in it is the table's, shown as safely as a host name.
        FileLineCase{"TheLinesFault",
                     {"C:\\T\\W.TIN", "/t/w.tin", 3, "",
                      "the share \"{\x1b[2J}\" cannot be read as a number"},
                     "line 3 of C:\\T\\W.TIN (/t/w.tin)\r\n"
                     "the share \"{?[2J}\" cannot be read as a number"},
        FileLineCase{"BidirectionalControlsInAHostName",
                     {"C:\\T\\A~1.TIN", "/t/a\u202Enit.exe\u2066.tin", 0},
                     "file C:\\T\\A~1.TIN (/t/a?nit.exe?.tin)"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ErrorReportText, WithoutAFileThereIsNoFileLine) {
  const std::string report = ErrorReportText(RunTimeError(11, "GENERATE"));
  EXPECT_EQ(report.find("\r\n", 2), report.size() - 2);
}

// An error raised with a message of its own reports that message; its number
// keeps the general one.
TEST(ErrorReportText, AMessageOfItsOwnReplacesTheNumbersMessage) {
  const std::string report = ErrorReportText(
      RunTimeError(5, "GENERATE", "Entry 2 (Gem) has 0 shares"));
  EXPECT_EQ(
      report.rfind(
          "\r\nEntry 2 (Gem) has 0 shares in module GENERATE at address ", 0),
      0u)
      << report;
  EXPECT_EQ(RunTimeError(5, "GENERATE").message(), "Illegal function call");
}

}  // namespace
