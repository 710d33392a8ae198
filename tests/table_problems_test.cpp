// The parser's problems, one table of small files for both readers: every
// problem that check reports on its line, and the run-time error with which
// the interactive reader stops at the first of them, or the table it loads.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/model.h"
#include "app/reader.h"
#include "platform/hostfs.h"
#include "table/parser.h"
#include "tests/support/scratch_directory.h"
#include "toolkit/disk.h"
#include "toolkit/run_error.h"

namespace {

// How the interactive reader stops: 0 when it loads the table.
struct Stop {
  int error = 0;
  std::string module;
  int line = 0;
};

// One file and what both readers must make of it; the three tests below all run on each case. A
// fatal problem does not mean that the interactive reader stops: with shares of {0} and {-2} check
// finds fatal problems, yet the stop keeps its default and the table must load with its 4 entries.
struct ProblemCase {
  const char* what;
  // The raw content of the file, which may hold a Ctrl-Z or invalid UTF-8. A hex escape takes in
  // every hex digit that follows it, so the Ctrl-Z case splits its literal before the "A", which
  // would otherwise become part of the escape. The line past the string limit counts 1 + 32768 + 3
  // = 32772 bytes.
  std::string bytes;
  std::vector<TableProblem> problems;
  std::size_t entries;
  Stop stop = {};
};

// GoogleTest prints the parameter through this when it names a failing case; without it the output
// would be a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const ProblemCase& c) {
  return out << c.what;
}

// Repeats a whole string, which std::string(count, char) cannot do for a character of several
// bytes such as a combining mark. A count of 0 gives an empty string.
std::string Copies(int count, const std::string& text) {
  std::string copies;
  for (int i = 0; i < count; ++i) copies += text;
  return copies;
}

std::string Lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

class TableProblemsTest : public ::testing::TestWithParam<ProblemCase> {
 protected:
  // The reader's result lands in globals such as TableLoaded, so each case begins from a reset
  // model. A failed ASSERT in SetUp keeps the test body from running, so no case goes on without a
  // directory to write to.
  void SetUp() override {
    ResetModel();
    ASSERT_FALSE(scratch_.path().empty());
  }
  // GoogleTest calls this after a failed case as well, and before scratch_ is destroyed, so
  // channels still open after a stopped read do not reach the next case.
  void TearDown() override { CloseAllChannels(); }
  ScratchDirectory scratch_;
};

TEST_P(TableProblemsTest, CheckReportsEachProblemOnItsLine) {
  const SourceTable table = ReadSourceTable(GetParam().bytes);
  // The sizes must agree before the loop, which indexes the expected list by the position in the
  // reported one; a longer report would read past its end.
  ASSERT_EQ(table.problems.size(), GetParam().problems.size());
  for (std::size_t i = 0; i < table.problems.size(); ++i) {
    EXPECT_EQ(table.problems[i].line, GetParam().problems[i].line);
    EXPECT_EQ(table.problems[i].message, GetParam().problems[i].message);
    EXPECT_EQ(table.problems[i].fatal, GetParam().problems[i].fatal);
  }
  EXPECT_EQ(table.entries.size(), GetParam().entries);
}

// A read for the fatal problems alone gives exactly those of a full read,
// in their order, with the same stop and the same entries.
TEST_P(TableProblemsTest, AReadForTheFatalOnesLeavesOutOnlyTheWarnings) {
  const SourceTable all = ReadSourceTable(GetParam().bytes);
  const SourceTable fatal = ReadSourceTable(GetParam().bytes, Problems::kFatal);
  // Pointers into the parameter, which outlives the test body, so nothing is copied. Filtering
  // keeps the order, so expected[i] pairs with the i-th problem of the fatal-only read.
  std::vector<const TableProblem*> expected;
  for (const TableProblem& problem : GetParam().problems)
    if (problem.fatal) expected.push_back(&problem);
  ASSERT_EQ(fatal.problems.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(fatal.problems[i].line, expected[i]->line);
    EXPECT_EQ(fatal.problems[i].message, expected[i]->message);
  }
  EXPECT_EQ(fatal.Loads(), all.Loads());
  // An ASSERT, because the block below dereferences both stops after testing only that of the full
  // read.
  ASSERT_EQ(fatal.stop.has_value(), all.stop.has_value());
  if (all.stop) {
    EXPECT_EQ(fatal.stop->error, all.stop->error);
    EXPECT_EQ(fatal.stop->line, all.stop->line);
    EXPECT_EQ(fatal.stop->message, all.stop->message);
  }
  ASSERT_EQ(fatal.entries.size(), all.entries.size());
  for (std::size_t i = 0; i < all.entries.size(); ++i) {
    EXPECT_EQ(fatal.entries[i].result, all.entries[i].result);
    EXPECT_EQ(fatal.entries[i].shares, all.entries[i].shares);
  }
  EXPECT_EQ(fatal.title, all.title);
  EXPECT_EQ(fatal.encoding, all.encoding);
}

// The reader's report names the line and says what check says of it; a
// table it loads has the entries check counts.
TEST_P(TableProblemsTest, TheReaderStopsAtTheFirstFault) {
  const ProblemCase& c = GetParam();
  // Written in lower case and asked for in upper case below, behind the DOS form of the directory,
  // so the test also covers finding a host file by its DOS name.
  scratch_.Write("table.tin", c.bytes);
  const std::string path =
      hostfs::DosPathOf(scratch_.path()).path + "\\TABLE.TIN";
  try {
    // A return without an exception goes on to the checks after the catch, which want the default
    // stop. An exception of another type is not caught here and fails the test.
    ReadTableInput(path);
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), c.stop.error);
    EXPECT_EQ(error.module(), c.stop.module);
    ASSERT_TRUE(error.file());
    EXPECT_EQ(error.file()->dos_path, path);
    EXPECT_EQ(error.file()->line, c.stop.line);
    bool said_by_check = false;
    for (const TableProblem& problem : c.problems)
      said_by_check =
          said_by_check ||
          (problem.fatal && problem.message == error.file()->problem);
    EXPECT_TRUE(said_by_check) << error.file()->problem;
    EXPECT_EQ(TableLoaded, 0);
    return;
  }
  EXPECT_EQ(c.stop.error, 0) << "the table loaded";
  EXPECT_EQ(TableLoaded, 1);
  EXPECT_EQ(TableHeader.records, static_cast<float>(c.entries));
}

// Each case becomes three tests, one per TEST_P above. Widths are counted in columns, not bytes:
// 33 wide characters of three bytes take 66 columns and pass the limit of 65, while 40 letters of
// two bytes take 40 columns and raise nothing.
INSTANTIATE_TEST_SUITE_P(
    Files, TableProblemsTest,
    ::testing::Values(
        ProblemCase{"clean", "Treasure\nCopper coins {70}\nA gem {5}\n", {}, 2},
        ProblemCase{"blank line in the middle",
                    "Loot\nA {2}\n\nB {3}\nC {4}\nnote\n",
                    {{3,
                      "line 3 is blank; the table ends here and 3 more lines "
                      "are ignored",
                      false}},
                    1},
        ProblemCase{"a last line without braces",
                    "Loot\nA {2}\nsee page 4",
                    {{3,
                      "line 3 has no share in braces; the table ends here and "
                      "the line is "
                      "ignored",
                      false}},
                    1},
        ProblemCase{"a run of more than 30 marks, noted where it is",
                    "Loot\nq" + Copies(31, "\xCC\x81") + " {1}\nq" +
                        Copies(30, "\xCC\x81") + " {1}\n",
                    {{2,
                      "a run of more than 30 combining marks is read with a "
                      "combining grapheme joiner (U+034F) after each 30, "
                      "which keeps the marks in their order",
                      false}},
                    2},
        ProblemCase{"blank lines at the end lose nothing",
                    "Loot\nA {2}\n\n  \n",
                    {},
                    1},
        ProblemCase{
            "nothing generates",
            "Loot\n\nA {2}\n",
            {{2,
              "line 2 is blank; the table ends here and 1 more line is ignored",
              false},
             {2, "the table has no results", true}},
            0},
        ProblemCase{"an empty file",
                    "",
                    {{1,
                      "the file is empty; its first line is the title, and "
                      "each line after it "
                      "a result with its share in braces",
                      true}},
                    0,
                    {62, "DISK", 1}},
        ProblemCase{
            "a title alone",
            "Loot\r\n",
            {{1, "the table has no results: the file ends after its title",
              true}},
            0,
            {62, "DISK", 2}},
        ProblemCase{
            "shares the generation refuses",
            "Loot\nDragon hoard {0}\nGem {many}\n{-2}\nRing {.5}\n",
            {{2,
              "entry 1 (Dragon hoard) has 0 shares; every result needs more "
              "than 0",
              true},
             {3,
              "entry 2 (Gem) has no number in its braces (\"{many}\"); every "
              "result "
              "needs more than 0 shares",
              true},
             {4, "entry 3 has -2 shares; every result needs more than 0",
              true}},
            4},
        ProblemCase{
            "a share beyond the singles",
            "Loot\nA {1e99}\nB {1}\n",
            {{2, "the share \"{1e99}\" cannot be read as a number (Overflow)",
              true}},
            1,
            {6, "VALUES", 2}},
        ProblemCase{"braces out of order",
                    "Loot\nA {1}\nB 2}{\n",
                    {{3,
                      "the share's \"{\" has no \"}\" after it; the table "
                      "cannot be read",
                      true}},
                    1,
                    {5, "READER", 3}},
        ProblemCase{"one result too many",
                    "Loot\n" + Lines(203, "A {1}"),
                    {{202,
                      "a table holds at most 200 results; this is result 201, "
                      "and 2 more follow",
                      true}},
                    200,
                    {200, "READER", 202}},
        ProblemCase{"long texts are kept whole",
                    std::string(90, 'T') + "\n" + std::string(66, 'R') +
                        " {1}\n" + std::string(65, 'S') + "  {1}\n",
                    {{1,
                      "the title is 90 columns wide; the screen, txt and htm "
                      "show its first 80, "
                      "the other formats all of it",
                      false},
                     {2,
                      "the result of entry 1 (" + std::string(40, 'R') +
                          "...) is 66 columns wide; the screen, txt and htm "
                          "show its first 65, "
                          "the other formats all of it",
                      false}},
                    2},
        ProblemCase{"a wide character takes two columns",
                    "Blades\n" + Copies(33, "\xE5\x89\xA3") + " {1}\n" +
                        Copies(40, "\xC3\x89") + " {1}\n",
                    {{2,
                      "the result of entry 1 (" + Copies(33, "\xE5\x89\xA3") +
                          ") is 66 columns wide; the screen, txt and htm show "
                          "its first 65, the "
                          "other formats all of it",
                      false}},
                    2},
        ProblemCase{
            "invalid UTF-8",
            "Loot\nA {1}\nK\xf6nige {1}\n",
            {{3, "invalid UTF-8 (byte 0xF6); the file is read as code page 437",
              false}},
            2},
        // What the reader meets first stops it: it reads the table's lines
        // before it takes them apart, and a title needs a line after it.
        ProblemCase{"a line past the string limit after a fault",
                    "Loot\nA {1\nx" + std::string(32768, ' ') + "{1}\n",
                    {{2,
                      "the share's \"{\" has no \"}\" after it; the table "
                      "cannot be read",
                      true},
                     {3,
                      "line 3 holds 32772 bytes; a line holds at most 32767 "
                      "(Out of string space)",
                      true}},
                    1,
                    {14, "DISK", 3}},
        ProblemCase{
            "a Ctrl-Z after the title",
            "Loot\r\n\x1a"
            "A {1}\r\n",
            {{1, "the table has no results: the file ends after its title",
              true}},
            0,
            {62, "DISK", 2}},
        ProblemCase{"no \"}\" on line 3, good lines after it",
                    "Waffen\nSchwert {3}\nAxt {2\nBogen {1}\n",
                    {{3,
                      "the share's \"{\" has no \"}\" after it; the table "
                      "cannot be read",
                      true}},
                    2,
                    {5, "READER", 3}}));

}  // namespace
