// The terminal's entry as the terminfo library reads it: a type compiled
// into a directory of the test's own, named by TERMINFO as a user names one,
// with its extended capabilities; and the parameters put into the strings
// the frames are built from.
#include "platform/terminfo_entry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class TerminfoEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dwtiXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    const std::string source = directory_ + "/dw-test.src";
    std::FILE* file = std::fopen(source.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(
        "dw-test|a terminal of the tests,\n"
        "\tam, colors#16, cup=\\E[%i%p1%d;%p2%dH, bel@,\n"
        "\tkLFT5=\\E[1;5D, kHOM5=\\E[9;9~, use=xterm-256color,\n",
        file);
    std::fclose(file);
    const std::string compile =
        "tic -x -o " + directory_ + " " + source + " >/dev/null 2>&1";
    if (std::system(compile.c_str()) != 0)
      GTEST_SKIP() << "no tic to compile a terminal type (ncurses-bin)";
    setenv("TERMINFO", directory_.c_str(), 1);
    fd_ = open("/dev/null", O_RDWR);
  }

  void TearDown() override {
    FreeTerminfoEntry();
    unsetenv("TERMINFO");
    if (fd_ >= 0) close(fd_);
    std::system(("rm -rf " + directory_).c_str());
  }

  std::string directory_;
  int fd_ = -1;
};

TEST_F(TerminfoEntryTest, ReadsTheTypeThatTerminfoNames) {
  ASSERT_TRUE(LoadTerminfoEntry("dw-test", fd_));
  EXPECT_EQ(TerminfoCapability("cup"), "\033[%i%p1%d;%p2%dH");
  // Extended names, which the key tables use, and those taken from xterm.
  EXPECT_EQ(TerminfoCapability("kLFT5"), "\033[1;5D");
  EXPECT_EQ(TerminfoCapability("kHOM5"), "\033[9;9~");
  EXPECT_EQ(TerminfoCapability("smcup"), "\033[?1049h\033[22;0;0t");
  // Cancelled, absent, or the name of no string.
  EXPECT_EQ(TerminfoCapability("bel"), std::nullopt);
  EXPECT_EQ(TerminfoCapability("pfkey"), std::nullopt);
  EXPECT_EQ(TerminfoCapability("colors"), std::nullopt);
  EXPECT_EQ(TerminfoNumber("colors"), 16);
  EXPECT_EQ(TerminfoNumber("cup"), -1);
  EXPECT_TRUE(TerminfoFlag("am"));
  EXPECT_FALSE(TerminfoFlag("hz"));
}

TEST_F(TerminfoEntryTest, AnUnknownTypeLeavesNoEntry) {
  ASSERT_TRUE(LoadTerminfoEntry("dw-test", fd_));
  for (const char* type : {"dw-none", "../dw-test", ""}) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(LoadTerminfoEntry(type, fd_));
    EXPECT_EQ(TerminfoCapability("cup"), std::nullopt);
    EXPECT_EQ(TerminfoNumber("colors"), -1);
    EXPECT_FALSE(TerminfoFlag("am"));
  }
}

struct ParameterCase {
  const char* capability;
  int first;
  int second;
  const char* text;
};

// The moves and colours that the frames are built from, in xterm's forms.
TEST(TerminfoParameters, PutsInTheNumbers) {
  const char* const kSetaf =
      "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  const ParameterCase cases[] = {
      {"\033[%i%p1%d;%p2%dH", 0, 0, "\033[1;1H"},
      {"\033[%i%p1%d;%p2%dH", 24, 79, "\033[25;80H"},
      {kSetaf, 1, 0, "\033[31m"},
      {kSetaf, 12, 0, "\033[94m"},
      {kSetaf, 100, 0, "\033[38;5;100m"},
      {"\033[%i%p1%d;%p2%dr", 0, 24, "\033[1;25r"},
      {"\033[m", 3, 4, "\033[m"},
      {"", 1, 2, ""},
  };
  for (const ParameterCase& c : cases) {
    SCOPED_TRACE(c.capability);
    EXPECT_EQ(WithTerminfoParameters(c.capability, c.first, c.second), c.text);
  }
}

}  // namespace
