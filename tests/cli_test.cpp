/*
 * Tests the roll, export and check subcommands by running them in process and comparing exit
 * status, standard output and standard error, along with the functions beneath them that split
 * lines, read a table, share out a die and search for ranges. Those functions are mostly tested by
 * suites that hand one case struct at a time to a single test body. The command line tests write
 * their tables to a scratch folder and pass the paths on. Some also run the interactive program's
 * reader or writers on the same file; these work on shared program state and numbered channels, so
 * the state is reset between the two runs.
 */
#include "app/cli.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli_options.h"
#include "app/core_model.h"
#include "app/generate.h"
#include "app/model.h"
#include "app/program_state.h"
#include "app/reader.h"
#include "app/table_files.h"
#include "platform/hostfs.h"
#include "table/die_ranges.h"
#include "table/parser.h"
#include "table/search.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/subcommand_run.h"
#include "toolkit/disk.h"
#include "toolkit/text_lines.h"
#include "toolkit/values.h"

namespace {

// ---- The line rules

struct LineCase {
  // The whole line goes in; the four members after it are what has to come out.
  std::string line;
  LineKind kind;
  // The text before the first opening brace, with the blank in front of the brace kept: "Copper
  // coins {70}" gives "Copper coins " here.
  std::string result;
  std::string share_text;
  // What NumberValue makes of share_text. Text that is no number gives 0 and the line is still an
  // entry, so refusing such an entry is left to a later step.
  float shares;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) {
  return out << "\"" << c.line << "\"";
}

class TableLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(TableLineTest, TakenApartByTheFirstBraces) {
  const TableLine line = SplitTableLine(GetParam().line);
  EXPECT_EQ(line.kind, GetParam().kind);
  EXPECT_EQ(line.result, GetParam().result);
  EXPECT_EQ(line.share_text, GetParam().share_text);
  EXPECT_EQ(NumberValue(line.share_text), GetParam().shares);
}

// The first pair of braces decides: "Gem {2} {3}" has 2 shares, and what follows the first closing
// brace is dropped. A line with no brace at all ends the table, as an empty one does. An opening
// brace that is never closed, or a closing one that comes first, as in "a}b{c}", is told apart
// from that end as braces out of order.
INSTANTIATE_TEST_SUITE_P(
    ReaderRules, TableLineTest,
    ::testing::Values(
        LineCase{"Copper coins {70}", LineKind::kEntry, "Copper coins ", "70",
                 70},
        LineCase{"{7}", LineKind::kEntry, "", "7", 7},
        LineCase{"Gem {}", LineKind::kEntry, "Gem ", "", 0},
        LineCase{"Gem {many}", LineKind::kEntry, "Gem ", "many", 0},
        LineCase{"Gem {2} {3}", LineKind::kEntry, "Gem ", "2", 2},
        LineCase{"Gem {1.5} rare", LineKind::kEntry, "Gem ", "1.5", 1.5f},
        LineCase{"Gem", LineKind::kEndOfTable, "", "", 0},
        LineCase{"", LineKind::kEndOfTable, "", "", 0},
        LineCase{"Gem {2", LineKind::kBracesOutOfOrder, "", "", 0},
        LineCase{"a}b{c}", LineKind::kBracesOutOfOrder, "", "", 0}));

// The bytes may hold code 0, so cases with one give the string's length; a plain literal would end
// at the first of them.
struct SplitCase {
  std::string bytes;
  std::vector<std::string> lines;
};

std::ostream& operator<<(std::ostream& out, const SplitCase& c) {
  // PrintToString writes control characters as escapes, which keeps the line ends visible in a
  // failure.
  return out << ::testing::PrintToString(c.bytes);
}

class SplitTextLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextLinesTest, AsTheDiskServicesReadThem) {
  EXPECT_EQ(SplitTextLines(GetParam().bytes), GetParam().lines);
}

// The split of a whole file in memory reads each line as the disk services'
// line input takes it, one byte at a time.
TEST_P(SplitTextLinesTest, AsTheLineInputRuleTakesThem) {
  // The three methods are what TakeLine needs of a source: whether a byte is left, what it is, and
  // a step past it. Peek does no check of its own and relies on More having been asked first.
  struct Source {
    std::string_view data;
    std::size_t at = 0;
    bool More() const { return at < data.size(); }
    char Peek() const { return data[at]; }
    void Next() { ++at; }
  } source{TextData(GetParam().bytes)};
  // A string is added before each call, so an empty line counts as a line too: "a\n\r\nb" gives
  // "a", "" and "b". Every call has to take at least one byte, or the loop would not end.
  std::vector<std::string> taken;
  while (source.More()) TakeLine(source, taken.emplace_back());
  EXPECT_EQ(SplitTextLines(GetParam().bytes), taken);
}

// CR, LF and CR LF each end one line, so "a\r\r\n" is "a" and an empty line. Code 0 is dropped
// from a line but still parts a CR from the LF after it: "a\r\0\nb" has three lines. A code 0
// alone after the last line end makes one more, empty line. Code 1A ends the text; its literal is
// split in two because the "b" after it would otherwise be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, SplitTextLinesTest,
    ::testing::Values(
        SplitCase{"", {}}, SplitCase{"a\r\nb\r\n", {"a", "b"}},
        SplitCase{"a\rb\nc", {"a", "b", "c"}},
        SplitCase{"a\n\r\nb", {"a", "", "b"}}, SplitCase{"a\r\r\n", {"a", ""}},
        SplitCase{"a\n\x1a"
                  "b\n",
                  {"a"}},
        SplitCase{std::string("x\0y\n\0", 5), {"xy", ""}},
        SplitCase{"last", {"last"}}, SplitCase{"a\rb\rc\r", {"a", "b", "c"}},
        SplitCase{"a\r", {"a"}},
        SplitCase{std::string("\0\0\nb", 4), {"", "b"}},
        SplitCase{std::string("a\0\r\nb\0", 6), {"a", "b"}},
        SplitCase{std::string("a\r\0\nb", 5), {"a", "", "b"}},
        SplitCase{std::string(40, 'x') + "\n" + std::string(9, 'y'),
                  {std::string(40, 'x'), std::string(9, 'y')}}));

// The title and the entries come back as UTF-8 whatever the file was in, so the same expected text
// serves for both encodings. The "e" after an accented byte is written \x65 because a plain "e"
// would be read as one more digit of the escape before it.
TEST(ReadSourceTableTest, EncodingsAndByteOrderMark) {
  const SourceTable utf8 =
      ReadSourceTable("\xEF\xBB\xBF\xC3\x89p\xC3\xA9\x65\r\nE\xCC\x81 {1}\r\n");
  EXPECT_EQ(utf8.encoding, Encoding::kUtf8);
  EXPECT_TRUE(utf8.byte_order_mark);
  EXPECT_FALSE(utf8.ascii);
  EXPECT_EQ(utf8.title, "Épée");
  // Composed when read: "E" and a combining acute are one "É".
  EXPECT_EQ(utf8.entries.at(0).result, "É");

  // The byte 90 cannot start a character in UTF-8, so this title line is enough to rule that
  // encoding out.
  const SourceTable cp437 = ReadSourceTable("\x90p\x82\x65\nA {1}\n");
  EXPECT_EQ(cp437.encoding, Encoding::kCp437);
  EXPECT_EQ(cp437.title, "Épée");

  // Told as the reader tells it, by the table's own lines: notes in code
  // page 437 after its end change nothing.
  const SourceTable notes =
      ReadSourceTable("Loot\n\xC3\x89p\xC3\xA9\x65 {1}\n\nK\xF6nig\n");
  EXPECT_EQ(notes.encoding, Encoding::kUtf8);
  EXPECT_EQ(notes.entries.at(0).result, "Épée");

  // Code 0 is dropped from the title line before its mark is seen.
  const SourceTable marked =
      ReadSourceTable(std::string("\0\xEF\xBB\xBFLoot\nA {1}\n", 15));
  // The length 15 given above counts the leading code 0, the three bytes of the mark, five of
  // "Loot" with its line end and six of the entry's line. Without it the literal would be taken as
  // an empty string.
  EXPECT_TRUE(marked.byte_order_mark);
  EXPECT_EQ(marked.title, "Loot");

  const SourceTable ascii = ReadSourceTable("Loot\nA {1}\n");
  EXPECT_TRUE(ascii.ascii);
  EXPECT_FALSE(ascii.byte_order_mark);
}

// ---- Ranges on a die of any size

struct WidthCase {
  // The widths are in the order of the shares and add up to sides.
  std::vector<float> shares;
  int sides;
  std::vector<int> widths;
};

std::ostream& operator<<(std::ostream& out, const WidthCase& c) {
  return out << ::testing::PrintToString(c.shares) << " on d" << c.sides;
}

class LargestRemainderTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(LargestRemainderTest, Widths) {
  EXPECT_EQ(LargestRemainderWidths(GetParam().shares, GetParam().sides),
            GetParam().widths);
}

// Each result first gets the whole part of its share of the die, then the values left over go to
// the largest remainders, the earlier result first among equals. For 1, 2, 3 on a d8 the parts are
// 1.33, 2.67 and 4, so the whole parts make 7 and the eighth value goes to the second: 1, 3, 4.
// For 3, 3, 1 on a d6 they are 2.57, 2.57 and 0.86, and the two values left go to the third and
// the first: 3, 2, 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, LargestRemainderTest,
    ::testing::Values(
        WidthCase{{70, 25, 5}, 20, {14, 5, 1}},
        WidthCase{{1, 1, 1}, 10, {4, 3, 3}},
        WidthCase{{1, 1, 1}, 20, {7, 7, 6}}, WidthCase{{1, 2, 3}, 6, {1, 2, 3}},
        WidthCase{{1, 2, 3}, 8, {1, 3, 4}}, WidthCase{{3, 3, 1}, 6, {3, 2, 1}},
        // Every result gets a value, taken from the widest beyond its share.
        WidthCase{{1000, 1}, 2, {1, 1}},
        WidthCase{{97, 1, 1, 1}, 4, {1, 1, 1, 1}},
        WidthCase{{0.5f, 9.5f}, 6, {1, 5}}));

// ---- The command line, in process

class CliTest : public ScreenTest {
 protected:
  void SetUp() override {
    // The screen is set up first. A fatal failure in SetUp keeps the test body from running, so no
    // test goes on without its scratch folder.
    ScreenTest::SetUp();
    ASSERT_FALSE(scratch_.path().empty());
  }
  void TearDown() override {
    // A reader or writer that stopped half way can leave its channel open. Channels outlive the
    // fixture, so they are closed here, before the screen goes, and the next test can open the
    // same numbers.
    CloseAllChannels();
    ScreenTest::TearDown();
  }

  std::string Table(const std::string& name, const std::string& text) const {
    return scratch_.Write(name, text);
  }

  // What the interactive program writes for a table file: the reader, the
  // passes of GenerateRanges without a key, and a writer onto a file channel.
  // Pre: the file has an 8.3 name.
  std::string Interactive(const std::filesystem::path& file,
                          void (*write)(int channel)) {
    // The reader and the passes work on state that the whole program shares; what an earlier run
    // left there would otherwise go into this table.
    ResetProgramState();
    // The reader takes a DOS path, so the folder is translated and the name added after a
    // backslash. The name itself is not translated, hence the need for a short one.
    ReadTableInput(hostfs::DosPathOf(file.parent_path().string()).path + "\\" +
                   file.filename().string());
    float modify = StartGeneration();
    // One call makes one pass; a table that is refused ends the loop as well and then fails the
    // check below.
    PassResult pass = PassResult::GoOn;
    while (pass == PassResult::GoOn) pass = RunPass(modify);
    EXPECT_EQ(pass, PassResult::Succeeded);
    // The writer knows its file by the channel number alone, so the number opened, the one written
    // to and the one closed have to be the same. The channel is closed before the file is read
    // back, so that nothing is still on its way. OUT.FIL is found under its lower-case name on the
    // host.
    OpenForOutput(hostfs::DosPathOf(scratch_.path()).path + "\\OUT.FIL", 1);
    write(1);
    CloseChannel(1);
    return scratch_.Read("out.fil");
  }

  // GoogleTest makes a new fixture for each test, so each one has a folder of its own, which lasts
  // until after TearDown.
  ScratchDirectory scratch_;
};

const std::string kExamples = DW_SOURCE_DIR "/examples";

TEST_F(CliTest, TxtAndHtmAreTheInteractiveWritersBytesForEveryExample) {
  // Counted so that an empty or misplaced examples folder cannot pass unnoticed. Adding a .tin
  // file to the examples means raising the number at the end of this test.
  int examples = 0;
  for (const auto& file : std::filesystem::directory_iterator(kExamples)) {
    if (file.path().extension() != ".tin") continue;
    ++examples;
    const std::string path = file.path().string();
    for (const auto& [format, write] :
         {std::pair{"txt", &WriteTextFile}, std::pair{"htm", &WriteHtmlFile}}) {
      // The interactive side runs first and leaves its table in the shared state. The reset after
      // it makes the command line read the file for itself; without it, a match could come from
      // what was left behind.
      const std::string expected = Interactive(file.path(), write);
      ResetProgramState();
      const Outcome exported = Dicewright({"export", path, "--format", format});
      EXPECT_EQ(exported.status, kExitSuccess) << path << ": " << exported.err;
      EXPECT_EQ(exported.err, "");
      EXPECT_EQ(exported.out, expected) << path << " as " << format;
    }
  }
  EXPECT_EQ(examples, 11);
}

TEST_F(CliTest, TxtAndHtmOfAUtf8TableAreTheInteractiveWritersBytes) {
  // The accented letters have a place in code page 437, the curly apostrophe and the last, wide
  // character have none, so the writers are compared on both kinds.
  const std::string path = Table(
      "swords.tin",
      "Schwerter\n\xC3\x89p\xC3\xA9\x65 {1}\nSchwert der K\xC3\xB6nige {2}\n"
      "Dragon\xE2\x80\x99s hoard {3}\n\xE5\x89\xA3 {4}\n");
  for (const auto& [format, write] :
       {std::pair{"txt", &WriteTextFile}, std::pair{"htm", &WriteHtmlFile}}) {
    const std::string expected = Interactive(path, write);
    ResetProgramState();
    EXPECT_EQ(Dicewright({"export", path, "--format", format}).out, expected)
        << format;
  }
}

TEST_F(CliTest, ALongResultIsWholeInTheNewFormatsAndCutInTxtAndHtm) {
  // The change from x to y falls exactly at column 65, where txt and htm cut. One column too few
  // fails the search for 65 x before the line end, and one too many shows a y.
  const std::string whole = std::string(65, 'x') + std::string(235, 'y');
  const std::string path =
      Table("long.tin", "Long\n" + whole + " {1}\nShort {1}\n");
  for (const char* format : {"md", "csv", "json", "html"}) {
    const Outcome exported = Dicewright({"export", path, "--format", format});
    EXPECT_NE(exported.out.find(whole), std::string::npos) << format;
  }
  // Two results of equal shares and 40 rolls: the fixed seed settles that the long one comes up,
  // so this does not depend on chance.
  const Outcome rolls = Dicewright({"roll", path, "-n", "40", "--seed", "3"});
  EXPECT_NE(rolls.out.find("  " + whole + "\n"), std::string::npos);
  for (const char* format : {"txt", "htm"}) {
    const Outcome exported = Dicewright({"export", path, "--format", format});
    EXPECT_NE(exported.out.find(std::string(65, 'x') + "\r\n"),
              std::string::npos)
        << format;
    EXPECT_EQ(exported.out.find('y'), std::string::npos) << format;
  }
}

TEST_F(CliTest, RollFrequenciesFitTheRanges) {
  const Outcome rolls = Dicewright(
      {"roll", kExamples + "/treasure.tin", "-n", "100000", "--seed", "1"});
  ASSERT_EQ(rolls.status, kExitSuccess) << rolls.err;
  // Indexed by the value itself, from 1 to 100; element 0 stays unused.
  std::array<int, 101> by_value{};
  std::map<std::string, int> by_result;
  std::istringstream lines(rolls.out);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    const std::size_t gap = line.find("  ");
    ASSERT_NE(gap, std::string::npos) << line;
    const int value = std::stoi(line.substr(0, gap));
    // Fatal, since the value is used below as an index into the array.
    ASSERT_TRUE(value >= 1 && value <= 100) << line;
    const std::string result = line.substr(gap + 2);
    // Each value lands in its own range.
    EXPECT_EQ(result, value <= 70   ? "Copper coins"
                      : value <= 95 ? "Silver coins"
                                    : "A gem");
    ++by_value[static_cast<std::size_t>(value)];
    ++by_result[result];
    ++count;
  }
  // The expected counts below assume exactly this many rolls, so the test stops here if there are
  // fewer. The seed is fixed, which makes both sums the same on each run: a failure means that the
  // drawing changed, not that the luck was bad.
  ASSERT_EQ(count, 100000);
  // Chi-square at the 0.001 level: 99 degrees of freedom over the values
  // (critical value 148.230), 2 over the three results (13.816).
  double values = 0;
  for (int value = 1; value <= 100; ++value) {
    // Each of the 100 values is expected 100000 / 100 = 1000 times. One that came up 1050 times
    // adds 50 * 50 / 1000 = 2.5 to the sum.
    const double off = by_value[static_cast<std::size_t>(value)] - 1000.0;
    values += off * off / 1000.0;
  }
  EXPECT_LT(values, 148.230);
  double results = 0;
  for (const auto& [result, expected] :
       {std::pair{"Copper coins", 70000.0}, std::pair{"Silver coins", 25000.0},
        std::pair{"A gem", 5000.0}}) {
    // The expected counts are 70, 25 and 5 percent of the rolls. A result that never came up is
    // looked up as 0 and adds its whole expected count, far above the limit.
    const double off = by_result[result] - expected;
    results += off * off / expected;
  }
  EXPECT_LT(results, 13.816);
}

// Pins the actual rolls of seed 1, so that a seed somebody noted keeps its meaning. A change to
// the generator, or to how many numbers a draw uses up, breaks this test even when the frequencies
// stay right.
TEST_F(CliTest, TheSameSeedRollsTheSame) {
  const std::string path = kExamples + "/treasure.tin";
  const Outcome first = Dicewright({"roll", path, "-n", "5", "--seed", "1"});
  EXPECT_EQ(
      first.out,
      "29  Copper coins\n63  Copper coins\n31  Copper coins\n47  Copper coins\n"
      "85  Silver coins\n");
  EXPECT_EQ(Dicewright({"roll", path, "--seed=1", "-n", "5"}).out, first.out);
  // Without -n there is one roll, the same as the first of five: the count does not affect the
  // draws.
  EXPECT_EQ(Dicewright({"roll", path, "--seed", "1"}).out,
            "29  Copper coins\n");
  EXPECT_EQ(Dicewright({"roll", path, "-n", "0"}).out, "");
}

TEST_F(CliTest, DieOfTwentyCoversItWithEachWidthNearItsShare) {
  const Outcome csv = Dicewright(
      {"export", kExamples + "/treasure.tin", "--die", "20", "-f", "csv"});
  // On 20 values the shares 70, 25 and 5 come out whole, 14, 5 and 1, so the ranges end on 14, 19
  // and 20 and the chances equal the shares.
  EXPECT_EQ(csv.out,
            "low,high,result,shares,chance\r\n"
            "1,14,Copper coins,70,70\r\n"
            "15,19,Silver coins,25,25\r\n"
            "20,20,A gem,5,5\r\n");
  const Outcome txt =
      Dicewright({"export", kExamples + "/treasure.tin", "--die", "20"});
  EXPECT_NE(txt.out.find(" d 20         Result\r\n"), std::string::npos);
  // A range of one value is printed as that value alone, not as "20 - 20".
  EXPECT_NE(txt.out.find(" 20           A gem"), std::string::npos);
}

TEST_F(CliTest, ADieSmallerThanTheTableIsRefused) {
  const Outcome refused =
      Dicewright({"export", kExamples + "/treasure.tin", "--die", "2"});
  // The 2 is a valid value for --die, so this is a failure of the table and not of the command
  // line; a 1 is refused as a usage error before any table matters.
  EXPECT_EQ(refused.status, kExitTableFailed);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(
      refused.err,
      "dicewright: " + kExamples +
          "/treasure.tin: --die 2 is smaller than the 3 results of the table; "
          "each result needs at least one value\n");
}

// Three equal shares make the search swing. Each + or - moves MODIFY by .0005: five steps up to
// .5025001, then three down to .501, where it settles. The texts hold every pass number and every
// printed digit, so reordering the float arithmetic, even in a way that is equal on paper, can
// break this test.
TEST_F(CliTest, TheOscillatingSearchSettlesWithMoreThenLessModify) {
  const std::string path = Table("three.tin", "Three\nA {1}\nB {1}\nC {1}\n");
  const Outcome md =
      Dicewright({"export", path, "--format", "md", "--verbose"});
  EXPECT_EQ(md.status, kExitSuccess);
  EXPECT_EQ(md.out,
            "# Three\n\n| d10 | Result |\n| ---: | --- |\n| 1-3 | A |\n| 4-6 | "
            "B |\n| 7-10 | C |\n");
  // Each step is its own line with this start. All of them go to standard error, so the table on
  // standard output can still be piped on.
  const std::string says = "dicewright: " + path + ": ";
  EXPECT_EQ(
      md.err,
      says +
          "the search for the ranges came back to a state it had been in; "
          "MODIFY is "
          "changed as the keys + and - change it\n" +
          says +
          "after pass 5 (TOP 9.999999, BIAS -.5) + makes MODIFY .5005\n" +
          says + "after pass 8 (TOP 11.5, BIAS -1.0005) + makes MODIFY .501\n" +
          says +
          "after pass 10 (TOP 11.5015, BIAS -1.0005) + makes MODIFY "
          ".5015001\n" +
          says +
          "after pass 12 (TOP 11.503, BIAS -1.0005) + makes MODIFY .5020001\n" +
          says +
          "after pass 14 (TOP 11.5045, BIAS -1.0005) + makes MODIFY "
          ".5025001\n" +
          says +
          "after pass 16 (TOP 11.506, BIAS -1.0005) - makes MODIFY .5020001\n" +
          says +
          "after pass 17 (TOP 9.9985, BIAS -.4984999) - makes MODIFY "
          ".5015001\n" +
          says +
          "after pass 18 (TOP 11.5045, BIAS -.9999999) - makes MODIFY .501\n" +
          says + "the ranges settled after 19 passes with MODIFY .501\n");
}

TEST_F(CliTest, ASwingingSearchIsToldInOneLineByEverySubcommand) {
  const std::string path = Table("three.tin", "Three\nA {1}\nB {1}\nC {1}\n");
  // The eight changes and nineteen passes are those that the verbose run of the same table lists
  // one by one.
  const std::string note =
      "dicewright: " + path +
      ": the search for the ranges swung; it settled after 19 passes with "
      "MODIFY .501, changed 8 times as the keys + and - change it (--verbose "
      "gives every step)\n";
  // The note must be the same wherever the ranges are searched for, with the table going to
  // standard output or to a file. It is a remark and no failure, so the status stays that of
  // success.
  const std::vector<std::vector<std::string>> commands = {
      {"export", path},
      {"export", path, "-f", "json", "-o", scratch_ / "three.json"},
      {"roll", path, "--seed", "1"},
      {"check", path}};
  for (const std::vector<std::string>& command : commands) {
    const Outcome run = Dicewright(command);
    EXPECT_EQ(run.status, kExitSuccess) << command[0];
    EXPECT_EQ(run.err, note) << command[0];
  }
  // Each step with -v as with --verbose; a search that never swings says
  // nothing.
  EXPECT_EQ(Dicewright({"check", "-v", path}).err,
            Dicewright({"check", "--verbose", path}).err);
  EXPECT_EQ(Dicewright({"check", "--verbose", kExamples + "/treasure.tin"}).err,
            "");
}

TEST(SearchRangesTest, GivesUpAtItsBound) {
  const std::vector<float> shares = {1, 1, 1};
  Totals totals = TotalsOf(shares);
  ChooseDie(totals);
  int changes = 0;
  // The last argument bounds the search, first the changes of MODIFY, then the passes. With no
  // change allowed it gives up after pass 5, the point where the same shares get their first
  // change in the verbose run above, and the callback is not called.
  const SearchResult result = SearchRanges(
      shares, totals, [&](const ModifyChange&) { ++changes; }, {0, 100000});
  EXPECT_FALSE(result.settled);
  EXPECT_EQ(result.passes, 5);
  EXPECT_EQ(changes, 0);

  // Here the passes run out: 12 are allowed and these shares need 19.
  EXPECT_FALSE(SearchRanges(shares, totals, [](const ModifyChange&) {}, {5, 12})
                   .settled);
}

TEST_F(CliTest, TheDieLimitNamesTheRarestEntry) {
  const std::string path =
      Table("rare.tin", "Rare\nCommon {50000000}\nUnique {1}\n");
  const Outcome refused = Dicewright({"export", path});
  EXPECT_EQ(refused.status, kExitTableFailed);
  EXPECT_EQ(
      refused.err,
      "dicewright: " + path +
          ":3: entry 2 (Unique) is too rare: 1 of 50000000 shares needs a die "
          "above d10000000, the largest on which every range is exact\n");
}

// A pipe with no writer, or anything else that is no regular file, is
// refused at once, as the interactive reader refuses it.
TEST_F(CliTest, APipeOrADirectoryIsRefusedAtOnce) {
  // Opening a pipe for reading waits for a writer, and none comes here. A reader that opened the
  // file before looking at its kind would hang this test instead of failing it.
  const std::string fifo = scratch_.path() + "/fifo.tin";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string directory = scratch_.path() + "/dir.tin";
  std::filesystem::create_directory(directory);
  for (const std::string& path : {fifo, directory}) {
    const Outcome refused = Dicewright({"export", path});
    EXPECT_EQ(refused.status, kExitTableFailed);
    EXPECT_EQ(refused.err,
              "dicewright: " + path + ": Path/File access error\n");
    EXPECT_EQ(refused.out, "");
  }
}

// The line limit of the disk services holds for both readers, on the same
// line; a long line after the table's end is never read by either.
TEST_F(CliTest, ALineBeyondTheStringLimitStopsBothReaders) {
  // Exactly as long as a line may be; each case puts it just inside the limit or beyond it.
  const std::string longest(kLongestLine, 'x');
  struct LongLineCase {
    std::string text;
    // The line both readers must stop at.
    int line;  // 0: both load it
  };
  // The first case goes over the limit by its braces, the second in the title. In the third the
  // long line has no braces and would end the table, but it has to be read to find that out, so it
  // fails. The fourth has that same line at exactly the limit and loads. In the fifth the blank
  // line has already ended the table and the long one is not reached.
  const LongLineCase cases[] = {
      {"Title\n" + longest + "{1}\nB {1}\n", 2},
      {longest + "x\nA {1}\n", 1},
      {"Title\nA {1}\n" + longest + "x\n", 3},
      {"Title\nA {1}\n" + longest + "\n", 0},
      {"Title\nA {1}\n\n" + longest + "x\n", 0},
  };
  for (const LongLineCase& c : cases) {
    const std::string path = Table("long.tin", c.text);
    const Outcome exported = Dicewright({"export", path});
    // The command line ran first; the interactive reader then starts from a clean state, as it
    // does in Interactive.
    ResetProgramState();
    int error = 0;
    int line = 0;
    try {
      ReadTableInput(hostfs::DosPathOf(scratch_.path()).path + "\\LONG.TIN");
    } catch (const RunTimeError& raised) {
      error = raised.number();
      // An error that carries no file gives -1, which matches no case, so it cannot pass as an
      // error on the right line.
      line = raised.file() ? raised.file()->line : -1;
    }
    // A reader that raised leaves before closing its file. Without this the next case would find
    // the channel still in use.
    CloseAllChannels();
    if (c.line == 0) {
      EXPECT_EQ(exported.status, kExitSuccess) << exported.err;
      EXPECT_EQ(error, 0);
      continue;
    }
    EXPECT_EQ(exported.status, kExitTableFailed);
    // Compared up to " holds", which covers the file, the line and the start of the message; the
    // wording after it is left free.
    EXPECT_EQ(exported.err.substr(0, exported.err.find(" holds")),
              "dicewright: " + path + ":" + std::to_string(c.line) + ": line " +
                  std::to_string(c.line));
    EXPECT_EQ(error, kOutOfStringSpace);
    EXPECT_EQ(line, c.line);
  }
}

// 75 equal shares: a sum rounds past 16, and the range that follows the
// one ending on 15 still starts at 16, in the file and in the rolls.
TEST_F(CliTest, EveryDieValueHasTheResultOfTheExport) {
  std::string text = "Even\n";
  for (int i = 1; i <= 75; ++i) text += "R" + std::to_string(i) + " {1}\n";
  const std::string path = Table("even.tin", text);
  const Outcome txt = Dicewright({"export", path});
  ASSERT_EQ(txt.status, kExitSuccess);
  EXPECT_NE(txt.out.find("\r\n 15           R12 "), std::string::npos);
  EXPECT_NE(txt.out.find("\r\n 16 - 17      R13 "), std::string::npos);

  const Outcome csv = Dicewright({"export", path, "--format", "csv"});
  // Filled from the CSV ranges, one entry for each value of the die, then used to look up every
  // roll.
  std::map<int, std::string> result_of;
  std::istringstream lines(csv.out);
  std::string row;
  // The first row holds the column names.
  std::getline(lines, row);
  int next = 1;
  while (std::getline(lines, row)) {
    const std::size_t comma = row.find(',');
    const std::size_t second = row.find(',', comma + 1);
    const int low = std::stoi(row.substr(0, comma));
    const int high = std::stoi(row.substr(comma + 1, second - comma - 1));
    // Each range has to start right after the one before it, which rules out both gaps and
    // overlaps. With the check on 101 after the loop, the ranges cover 1 to 100 exactly.
    EXPECT_EQ(low, next);
    for (int value = low; value <= high; ++value)
      result_of[value] =
          row.substr(second + 1, row.find(',', second + 1) - second - 1);
    next = high + 1;
  }
  EXPECT_EQ(next, 101);
  const Outcome rolls = Dicewright({"roll", path, "-n", "2000", "--seed", "7"});
  std::istringstream rolled(rolls.out);
  while (std::getline(rolled, row)) {
    const std::size_t gap = row.find("  ");
    // A rolled value outside the ranges is looked up as an empty string and so fails as well.
    EXPECT_EQ(result_of[std::stoi(row.substr(0, gap))], row.substr(gap + 2))
        << row;
  }
}

TEST_F(CliTest, SharesWhoseTotalOverflows) {
  // Either share fits a float, whose largest value is about 3.4e38; their sum, 6e38, does not.
  const std::string path = Table("huge.tin", "Huge\nA {3e38}\nB {3e38}\n");
  const Outcome refused = Dicewright({"export", path});
  EXPECT_EQ(refused.status, kExitTableFailed);
  EXPECT_EQ(refused.err,
            "dicewright: " + path +
                ": the shares add up to more than the program's numbers hold "
                "(Overflow)\n");
}

TEST_F(CliTest, CheckReportsProblemsEncodingDieAndChances) {
  const std::string path =
      Table("loot.tin", "Loot\nA {2}\nB, the \"best\" {1}\n\nC {4}\n");
  const Outcome check = Dicewright({"check", path});
  EXPECT_EQ(check.status, kExitSuccess);
  // The chances are those of the ranges on the die, not of the shares: 2 of 3 shares would be near
  // 67 percent, but 7 of 10 values are 70. The problem line comes on standard output, as part of
  // what check was asked for, and standard error stays empty.
  EXPECT_EQ(check.out, path +
                           ":4: line 4 is blank; the table ends here and 1 "
                           "more line is ignored\n"
                           "encoding: ASCII\n"
                           "title: Loot\n"
                           "results: 2\n"
                           "die: d10\n"
                           " 1-7  70%  A\n"
                           "8-10  30%  B, the \"best\"\n");
  EXPECT_EQ(check.err, "");
}

// What check says before "encoding:": its problem lines.
std::string ProblemLines(const std::string& out) {
  // When there is no such line the find gives npos and the whole output is returned, so a
  // comparison fails with the full text in view.
  return out.substr(0, out.find("encoding: "));
}

TEST_F(CliTest, CheckTellsTheResultsWiderThanTheirColumnsInOneLine) {
  std::string many = "Long ones\n";
  // The number after the 70 x makes each of the 74 results different, 71 or 72 columns wide and so
  // all beyond 65. The short one added below is the 75th.
  for (int i = 0; i < 74; ++i)
    many += std::string(70, 'x') + std::to_string(i) + " {1}\n";
  const std::string many_path = Table("many.tin", many + "short {1}\n");
  std::string swords;  // 33 wide characters: 66 columns in 33 characters
  for (int i = 0; i < 33; ++i) swords += "\xE5\x89\xA3";
  const std::string mixed_path =
      Table("mixed.tin", std::string(90, 'T') + "\nA {1}\n" + swords +
                             " {1}\nB {1}\n" + std::string(66, 'y') +
                             " {1}\n\nignored\n");
  const std::string one_path =
      Table("one.tin", "One\nA {1}\n" + std::string(66, 'z') + " {1}\n");
  const std::string summary =
      " results are wider than 65 columns, the first on this line; the "
      "screen, txt and htm show their first 65, the other formats all of "
      "them (--verbose lists each)\n";
  struct CheckCase {
    std::string path;
    std::string problems;
  };
  const CheckCase cases[] = {
      {many_path, many_path + ":2: 74 of 75" + summary},
      {mixed_path,
       mixed_path +
           ":1: the title is 90 columns wide; the screen, txt and htm show "
           "its first 80, the other formats all of it\n" +
           mixed_path + ":3: 2 of 4" + summary + mixed_path +
           ":6: line 6 is blank; the table ends here and 1 more line is "
           "ignored\n"},
      // A single one is named by its own note.
      {one_path, one_path +
                     ":3: the result of entry 2 (zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"
                     "zzzzzzzzzz...) is 66 columns wide; the screen, txt and "
                     "htm show its first 65, the other formats all of it\n"},
  };
  for (const CheckCase& c : cases) {
    const Outcome check = Dicewright({"check", c.path});
    EXPECT_EQ(check.status, kExitSuccess) << c.path;
    EXPECT_EQ(ProblemLines(check.out), c.problems);
  }

  // --verbose lists each on its line, in the order of the lines.
  const std::string listed =
      ProblemLines(Dicewright({"check", "--verbose", many_path}).out);
  std::istringstream lines(listed);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count)
    EXPECT_EQ(line.rfind(many_path + ":" + std::to_string(count + 2) +
                             ": the result of entry " +
                             std::to_string(count + 1) + " (",
                         0),
              0u)
        << line;
  // The short result is not listed.
  EXPECT_EQ(count, 74);
}

TEST_F(CliTest, CheckExitsOneWhenNothingGenerates) {
  // The blank line directly after the title ends the table before its first result. The entry with
  // 0 shares comes after that end and is not reported.
  const std::string path = Table("none.tin", "Loot\n\nA {2}\nB {0}\n");
  const Outcome check = Dicewright({"check", path});
  EXPECT_EQ(check.status, kExitTableFailed);
  EXPECT_EQ(check.out, path +
                           ":2: line 2 is blank; the table ends here and 2 "
                           "more lines are ignored\n" +
                           path +
                           ":2: the table has no results\n"
                           "encoding: ASCII\n"
                           "title: Loot\n"
                           "results: 0\n"
                           "die: none, the table does not generate\n");
}

// The table has two things to tell, an entry with 0 shares and a line ignored after the blank one.
// Only the first keeps it from generating, so export and roll stay silent about the second, which
// check would tell.
TEST_F(CliTest, ExportAndRollReportOnlyWhatStopsThem) {
  const std::string path = Table("bad.tin", "Loot\nA {2}\nB {0}\n\nignored\n");
  for (const char* command : {"export", "roll"}) {
    const Outcome refused = Dicewright({command, path});
    EXPECT_EQ(refused.status, kExitTableFailed);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(
        refused.err,
        "dicewright: " + path +
            ":3: entry 2 (B) has 0 shares; every result needs more than 0\n");
  }
}

TEST_F(CliTest, AFileThatCannotBeReadIsNamed) {
  const Outcome missing = Dicewright({"check", scratch_ / "none.tin"});
  EXPECT_EQ(missing.status, kExitTableFailed);
  EXPECT_EQ(missing.err,
            "dicewright: " + (scratch_ / "none.tin") + ": File not found\n");
}

struct UsageCase {
  // The subcommand comes first and has to be there, since the test takes the expected usage line
  // from it.
  std::vector<std::string> arguments;
  // Without the "dicewright: " that the test puts before it.
  std::string message;
};

std::ostream& operator<<(std::ostream& out, const UsageCase& c) {
  return out << ::testing::PrintToString(c.arguments);
}

class CliUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsageTest, ABadCommandLineExitsTwoWithTheUsage) {
  const Outcome bad = Dicewright(GetParam().arguments);
  EXPECT_EQ(bad.status, kExitUsage);
  EXPECT_EQ(bad.out, "");
  const std::string& command = GetParam().arguments.front();
  // The first line alone is held to the message; the usage below it is searched for as a line of
  // its own that names the same subcommand.
  EXPECT_EQ(bad.err.substr(0, bad.err.find('\n') + 1),
            "dicewright: " + GetParam().message + "\n");
  EXPECT_NE(bad.err.find("\nUsage: dicewright " + command + " TABLE.TIN"),
            std::string::npos);
}

// No table called t.tin is made here: these errors are found before a file is opened, or the
// message would be about the file. The numbers sit right at their limits: 1 and 10000001 around 2
// to 10000000, and 18446744073709551616, one more than 64 bits hold. In "-n -3" the -3 is taken as
// the value of -n and refused as a number, not as an unknown option.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsageTest,
    ::testing::Values(
        UsageCase{{"export"}, "no table named"},
        UsageCase{{"export", "t.tin", "--bogus"},
                  "unknown option \"--bogus\" for export"},
        UsageCase{{"roll", "t.tin", "-o", "x.md"},
                  "unknown option \"-o\" for roll"},
        UsageCase{{"check", "t.tin", "--unique"},
                  "unknown option \"--unique\" for check"},
        UsageCase{{"roll", "t.tin", "--die", "6", "--dice", "2d6"},
                  "--die and --dice each name the die; give one of them"},
        UsageCase{{"export", "t.tin", "--dice", "11d6"},
                  "--dice sums 1 to 10 dice of 2 to 100 sides, not \"11d6\""},
        UsageCase{{"roll", "t.tin", "--dice", "2x6"},
                  "--dice needs NdM (2d6, 3d6) or digit dice (d66), not "
                  "\"2x6\""},
        UsageCase{{"roll", "t.tin", "--unique=yes"}, "--unique takes no value"},
        UsageCase{{"roll", "-", "t.tin", "-"},
                  "standard input (\"-\") is read once a command"},
        UsageCase{{"export", "t.tin", "--format"}, "--format needs a value"},
        UsageCase{{"export", "t.tin", "--format", "pdf"},
                  "--format must be txt, htm, html, md, csv, json or tin, not "
                  "\"pdf\""},
        UsageCase{{"export", "t.tin", "--die", "1"},
                  "--die needs a whole number from 2 to 10000000, not \"1\""},
        UsageCase{
            {"export", "t.tin", "--die=10000001"},
            "--die needs a whole number from 2 to 10000000, not \"10000001\""},
        UsageCase{{"roll", "t.tin", "-n", "-3"},
                  "-n needs a whole number from 0 to 18446744073709551615, not "
                  "\"-3\""},
        UsageCase{
            {"roll", "t.tin", "--seed", "18446744073709551616"},
            "--seed needs a whole number from 0 to 18446744073709551615, not "
            "\"18446744073709551616\""},
        UsageCase{{"export", "a.tin", "b.tin"},
                  "one table at a time: \"b.tin\" is one too many"},
        UsageCase{{"export", "t.tin", "-o", "table.doc"},
                  "the name \"table.doc\" does not tell the format; give "
                  "--format (txt, htm, "
                  "html, md, csv, json or tin)"}));

TEST_F(CliTest, HelpOfASubcommand) {
  const Outcome help = Dicewright({"roll", "--help"});
  EXPECT_EQ(help.status, kExitSuccess);
  EXPECT_EQ(
      help.out.substr(0, help.out.find('\n')),
      "Usage: dicewright roll TABLE.TIN... [-n COUNT] [--seed S] [--unique] "
      "[--raw]");
  EXPECT_EQ(help.err, "");
}

// ---- Every option in the help and the usage

struct OptionNames {
  // The order matters: the first name is the one checked against "--help" and shown in failures.
  std::vector<std::string> names;  // the long one first
  std::string value;               // a valid one; "" for a flag
};

// The options a subcommand takes beyond --verbose and --help, which the test adds for each of
// them. Keep it in step with the list the program itself holds; the test compares the two in both
// directions.
struct HelpCase {
  std::string command;
  std::vector<OptionNames> options;
};

std::ostream& operator<<(std::ostream& out, const HelpCase& c) {
  return out << c.command;
}

const OptionNames kDie{{"--die"}, "6"};
const OptionNames kDice{{"--dice"}, "2d6"};
const OptionNames kFrom{{"--from"}, "tin"};
const OptionNames kVerbose{{"--verbose", "-v"}, ""};

class CliHelpTest : public ::testing::TestWithParam<HelpCase> {};

// The column where the help's option rows have their descriptions.
constexpr std::size_t kDescriptionColumn = 28;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_P(CliHelpTest, NamesEveryOptionInTheUsageAndOneRowEach) {
  const HelpCase& c = GetParam();
  const Outcome help = Dicewright({c.command, "--help"});
  ASSERT_EQ(help.status, kExitSuccess) << help.err;
  // Everything before the first blank line, so a usage that runs over several lines is taken
  // whole. The + 1 keeps the end of its last line.
  const std::string usage = help.out.substr(0, help.out.find("\n\n") + 1);
  ASSERT_EQ(usage.rfind("Usage: dicewright " + c.command + " TABLE.TIN", 0), 0u)
      << usage;
  // A command with no table gets the same usage text after its error message.
  const Outcome wrong = Dicewright({c.command});
  EXPECT_NE(wrong.err.find(usage), std::string::npos) << wrong.err;
  // The combined usage has the same text for each subcommand, but not behind "Usage: ", so the
  // comparison starts at the program's name.
  EXPECT_NE(kSubcommandUsage.find(usage.substr(usage.find("dicewright"))),
            std::string::npos)
      << kSubcommandUsage;

  // The option rows: "  --name VALUE, -n VALUE" and its description at
  // the same column in every subcommand, continued below it.
  std::map<std::string, int> described;
  for (const std::string& line : LinesOf(help.out)) {
    EXPECT_LE(line.size(), 80u) << line;
    if (line.rfind("  -", 0) != 0) continue;
    // Fatal, as the lines below index into the row at this column.
    ASSERT_GT(line.size(), kDescriptionColumn) << line;
    EXPECT_EQ(line.substr(kDescriptionColumn - 2, 2), "  ") << line;
    EXPECT_NE(line[kDescriptionColumn], ' ') << line;
    // The names are the words in front of the description that start with a dash. "--name VALUE,
    // -n VALUE" counts --name and -n, and skips the value words; the comma is taken off first, for
    // a name that comes right before it.
    std::istringstream names(line.substr(0, kDescriptionColumn));
    for (std::string word; names >> word;) {
      if (word.back() == ',') word.pop_back();
      if (word[0] == '-') ++described[word];
    }
  }
  std::vector<OptionNames> accepted = c.options;
  accepted.push_back(kVerbose);
  accepted.push_back({{"--help", "-h"}, ""});
  for (const OptionNames& option : accepted) {
    for (const std::string& name : option.names) {
      // Exactly one row: 0 means the help leaves the option out, 2 that it is described twice.
      EXPECT_EQ(described[name], 1) << name << " in\n" << help.out;
      // The command line takes it: --help then ends it before the table.
      std::vector<std::string> arguments{c.command, name};
      if (!option.value.empty()) arguments.push_back(option.value);
      arguments.push_back("--help");
      const Outcome taken = Dicewright(arguments);
      EXPECT_EQ(taken.status, kExitSuccess) << name << ": " << taken.err;
    }
    // The usage line does not have to name --help; every other option must be there.
    if (option.names.front() == "--help") continue;
    // One of the names is enough, so a usage that gives only "[-n COUNT]" covers --count too. The
    // name follows a bracket, or a bar where it is one of several choices.
    EXPECT_TRUE(
        std::any_of(option.names.begin(), option.names.end(),
                    [&](const std::string& name) {
                      return usage.find("[" + name) != std::string::npos ||
                             usage.find("| " + name) != std::string::npos;
                    }))
        << option.names.front() << " in\n"
        << usage;
  }
  // The other direction: an option added to the program but not to the cases here fails, so it
  // cannot go in without its help being tested.
  for (const std::string& name : cli::FindSubcommand(c.command)->options)
    EXPECT_NE(std::find_if(accepted.begin(), accepted.end(),
                           [&](const OptionNames& option) {
                             return option.names.front() == name ||
                                    option.names.back() == name;
                           }),
              accepted.end())
        << name << " is taken but not in the table here";
  // The names in the rows and the names in the table here have to be equally many. Each known name
  // was found once above, so a greater number means a row for an option that is not known here.
  EXPECT_EQ(described.size(), [&] {
    std::size_t names = 0;
    for (const OptionNames& option : accepted) names += option.names.size();
    return names;
  }()) << "a row names an option that the table here does not know";
}

// The last argument names each test after its subcommand, which works as long as the names are
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Subcommands, CliHelpTest,
    ::testing::Values(HelpCase{"export",
                               {{{"--format", "-f"}, "md"},
                                {{"--output", "-o"}, "table.md"},
                                kDie,
                                kDice,
                                kFrom}},
                      HelpCase{"roll",
                               {{{"--count", "-n"}, "3"},
                                {{"--seed"}, "1"},
                                {{"--unique"}, ""},
                                {{"--raw"}, ""},
                                kDie,
                                kDice,
                                kFrom}},
                      HelpCase{"check", {kDie, kDice, kFrom}}),
    [](const auto& test) { return test.param.command; });

TEST_F(CliTest, OutputFileTakesItsFormatFromItsName) {
  const std::string table = kExamples + "/weather.tin";
  // Each name goes with the first characters of the format it must lead to. W.HTML shows that the
  // case of the extension does not matter.
  for (const auto& [name, start] :
       {std::pair{"w.md", "# Weather"}, std::pair{"W.HTML", "<!DOCTYPE html>"},
        std::pair{"w.csv", "low,high,"}, std::pair{"w.json", "{\n  \"name\""},
        std::pair{"w.htm", "<HTML>"}, std::pair{"w.txt", "        "},
        std::pair{"w.markdown", "# Weather"}}) {
    const Outcome exported =
        Dicewright({"export", table, "-o", scratch_ / name});
    EXPECT_EQ(exported.status, kExitSuccess) << exported.err;
    EXPECT_EQ(exported.out, "");
    EXPECT_EQ(scratch_.Read(name).rfind(start, 0), 0u) << name;
  }
  // Standard output without a format, and "-" as the file, get txt.
  EXPECT_EQ(Dicewright({"export", table, "-o", "-"}).out,
            scratch_.Read("w.txt"));
  EXPECT_EQ(Dicewright({"export", table}).out, scratch_.Read("w.txt"));
}

TEST_F(CliTest, TheJsonShowsInEveryTabletopVersion) {
  const std::string fish =
      Table("fish.tin", "Fish & <Chips>\nCod & chips {1}\n");
  const Outcome exported = Dicewright({"export", fish, "-f", "json"});
  EXPECT_EQ(exported.status, kExitSuccess);
  EXPECT_NE(exported.out.find("\"name\": \"Fish & <Chips>\""),
            std::string::npos);
  // The ampersand is escaped in "text" and "description" but stays plain in "name", as it does in
  // the table's own name above.
  EXPECT_NE(exported.out.find("{\"type\": \"text\", \"text\": \"Cod &amp; "
                              "chips\", \"name\": \"Cod & chips\", "
                              "\"description\": \"Cod &amp; chips\","),
            std::string::npos)
      << exported.out;

  // An untitled table is named by its file, without the extension.
  for (const auto& [file, name] :
       {std::pair{"Tavern Names.tin", "Tavern Names"},
        std::pair{"old.loot.TIN", "old.loot"}, std::pair{"plain", "plain"}}) {
    // The title line of two blanks counts as no title. Only the last extension goes, in either
    // case: "old.loot.TIN" becomes "old.loot", and "plain" has none to lose.
    const std::string path = Table(file, "  \nA {1}\n");
    EXPECT_EQ(
        Dicewright({"export", path, "-f", "json"})
            .out.rfind(std::string("{\n  \"name\": \"") + name + "\",", 0),
        0u)
        << file;
  }
  // Standard input has no file name to give.
  EXPECT_EQ(Dicewright({"export", "-", "-f", "json"}, "  \nA {1}\n")
                .out.rfind("{\n  \"name\": \"Untitled table\",", 0),
            0u);
}

TEST_F(CliTest, AnOutputFileIsReplacedWholeOrNotAtAll) {
  const std::string table = kExamples + "/weather.tin";
  // Written with permissions that differ from the usual ones, so that the check below shows the
  // replaced file keeping those of the old one.
  const std::string old = scratch_.Write("old.md", "old contents", 0640);
  EXPECT_EQ(Dicewright({"export", table, "-o", old}).status, kExitSuccess);
  EXPECT_EQ(scratch_.Read("old.md").rfind("# Weather", 0), 0u);
  struct stat info {};
  ASSERT_EQ(stat(old.c_str(), &info), 0);
  // The mask drops the bits for the kind of file and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  const Outcome missing =
      Dicewright({"export", table, "-o", scratch_ / "no/such/dir.md"});
  EXPECT_EQ(missing.status, kExitTableFailed);
  EXPECT_EQ(missing.err, "dicewright: " + (scratch_ / "no/such/dir.md") +
                             ": Path not found; nothing was written\n");

  // Nothing of a failed export is left beside the target.
  const Outcome bad =
      Dicewright({"export", scratch_.Write("bad.tin", "Bad\n"), "-o", old});
  EXPECT_EQ(bad.status, kExitTableFailed);
  EXPECT_EQ(scratch_.Read("old.md").rfind("# Weather", 0), 0u);
  // The folder's whole contents are compared, so a temporary file left by either failed export
  // would show up as a third name.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bad.tin", "old.md"}));
}

TEST_F(CliTest, OutputNamesAsTheShellGivesThem) {
  const std::string table = kExamples + "/weather.tin";
  // The working directory belongs to the whole process. It is put back before the first check, so
  // a failure here cannot move the tests that follow.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(scratch_.path());
  const Outcome here = Dicewright({"export", table, "-o", "here.md"});
  std::filesystem::create_directory("a dir");
  const Outcome directory =
      Dicewright({"export", table, "-f", "md", "-o", "a dir"});
  // The link points to the file the first export made. The second export uses a d6 so that its
  // output can be told from the first: finding d6 in here.md shows that the file was rewritten,
  // and the link must still be a link.
  std::filesystem::create_symlink("here.md", "link.md");
  const Outcome through_link =
      Dicewright({"export", table, "-o", "link.md", "--die", "6"});
  std::filesystem::current_path(before);

  EXPECT_EQ(here.status, kExitSuccess) << here.err;
  EXPECT_EQ(directory.status, kExitTableFailed);
  EXPECT_EQ(directory.err,
            "dicewright: a dir: Path/File access error; nothing was written\n");
  // A link is followed to the file it names, which is replaced.
  EXPECT_EQ(through_link.status, kExitSuccess) << through_link.err;
  EXPECT_TRUE(std::filesystem::is_symlink(scratch_ / "link.md"));
  EXPECT_NE(scratch_.Read("here.md").find("| d6 | Result |"),
            std::string::npos);
}

TEST_F(CliTest, TheTableItselfIsNoOutput) {
  const std::string table = scratch_.Write("t.tin", "T\nA {1}\n");
  const Outcome refused =
      Dicewright({"export", table, "--format", "txt", "-o", table});
  // A usage error, found before anything is written: the table still has its old bytes.
  EXPECT_EQ(refused.status, kExitUsage);
  EXPECT_EQ(scratch_.Read("t.tin"), "T\nA {1}\n");
}

}  // namespace
