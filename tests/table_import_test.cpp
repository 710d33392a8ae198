// Tables kept by other tools, read through the command line as a user
// runs it: against their table-input twins, through every format and back,
// and with the problems that stop them.
#include "table/table_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/generate.h"
#include "app/model.h"
#include "app/program_state.h"
#include "app/reader.h"
#include "app/table_files.h"
#include "platform/hostfs.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/subcommand_run.h"
#include "toolkit/disk.h"
#include "toolkit/run_error.h"

namespace {

// Base of the suites below. GoogleTest builds a new fixture object for each test, so each one has
// its own scratch directory and file names such as broken.json or odd.json can recur from test to
// test without meeting.
class ImportTest : public ScreenTest {
 protected:
  // Channels are closed here, not only at the end of a test, because a failed assertion or an
  // exception can leave a test between opening and closing one. scratch_ is destroyed after
  // TearDown, so the channels are closed before its directory is removed.
  void TearDown() override {
    CloseAllChannels();
    ScreenTest::TearDown();
  }

  // Exports a table as csv through the command line and returns standard output. The options in
  // `more` follow the fixed arguments, for example --die 12 or --from csv. A failed export is
  // reported with EXPECT because the ASSERT macros need a function returning void; the caller then
  // goes on with whatever was written.
  std::string Csv(const std::string& path, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"export", path, "--format", "csv"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const Outcome exported = Dicewright(arguments);
    EXPECT_EQ(exported.status, kExitSuccess) << path << ": " << exported.err;
    return exported.out;
  }

  // Declared in the fixture, so it outlives the test body and TearDown, and its files go when the
  // fixture object is destroyed.
  ScratchDirectory scratch_;
};

// ---- The same table in every shape

constexpr const char* kTwin =
    "Fish and foes\n"
    "Cod & chips {2}\n"
    "Wolves {3}\n"
    "A dragon {1}\n"
    "Caf\xC3\xA9 cr\xC3\xA8me {4}\n";

// The name is the file name the contents are written under, and its extension is what tells the
// command line which format to read.
struct TwinCase {
  const char* name;
  std::string contents;
};

// GoogleTest prints a failing parameter through this operator, so a failure shows the short file
// name and not the whole contents.
std::ostream& operator<<(std::ostream& out, const TwinCase& c) {
  return out << c.name;
}

// Adds the parameter to the fixture, so the test body keeps Csv and scratch_.
class TwinTest : public ImportTest,
                 public ::testing::WithParamInterface<TwinCase> {};

TEST_P(TwinTest, ReadsAsTheTableInputFileWithTheSameTexts) {
  // The table-input file gives shares only: 2 + 3 + 1 + 4 = 10, so on a d10 each share is one face
  // and the ranges are 1-2, 3-5, 6 and 7-10, with chances of 20, 30, 10 and 40 percent.
  const std::string twin = Csv(scratch_.Write("twin.tin", kTwin));
  // The twin is first checked against literal text. Without this, two exports that were wrong in
  // the same way, or both empty, would pass the comparison below.
  EXPECT_EQ(twin,
            "low,high,result,shares,chance\r\n1,2,Cod & chips,2,20\r\n"
            "3,5,Wolves,3,30\r\n6,6,A dragon,1,10\r\n"
            "7,10,Caf\xC3\xA9 cr\xC3\xA8me,4,40\r\n");
  // Only texts, ranges, shares and chances are compared: the csv carries no title, so a wrong
  // title in one of the shapes would not show here.
  EXPECT_EQ(Csv(scratch_.Write(GetParam().name, GetParam().contents)), twin);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TwinTest,
    ::testing::Values(
        // Version 11: numeric types, the text as HTML, a document's name.
        TwinCase{"v11.json",
                 R"({"name": "Fish and foes", "formula": "1d10",
 "results": [
  {"_id": "r1", "type": 0, "text": "<p>Cod &amp; chips</p>", "img": "x.svg",
   "weight": 2, "range": [1, 2], "drawn": false, "flags": {}},
  {"_id": "r2", "type": 1, "text": "Wolves", "documentCollection": "Actor",
   "documentId": "abc", "weight": 3, "range": [3, 5], "drawn": false},
  {"_id": "r3", "type": 0, "text": "A <strong>dragon</strong>", "weight": 1,
   "range": [6, 6], "drawn": true},
  {"_id": "r4", "type": 2, "text": "Caf\u00e9 cr&egrave;me",
   "documentCollection": "world.items", "weight": 4, "range": [7, 10]}
 ],
 "_stats": {"coreVersion": "11.315"}})"},
        // Version 12: types by name, a weight missing.
        TwinCase{"v12.json",
                 R"({"name": "Fish and foes", "results": [
  {"type": "text", "text": "Cod &amp; chips", "weight": 2, "range": [1, 2]},
  {"type": "document", "text": "Wolves", "weight": 3, "range": [3, 5]},
  {"type": "text", "text": "<p>A dragon</p>", "range": [6, 6]},
  {"type": "pack", "text": "Cafe\u0301 cr\u00e8me", "weight": 4, "range": [7, 10]}
 ]})"},
        // Version 13: the name, or only an HTML description.
        TwinCase{"v13.json",
                 R"({"name": "Fish and foes", "results": [
  {"type": "text", "name": "Cod & chips", "description": "", "weight": 2, "range": [1, 2]},
  {"type": "document", "name": "Wolves", "documentUuid": "Actor.abc", "weight": 3, "range": [3, 5]},
  {"type": "text", "name": "  ", "description": "<p>A <em>dragon</em></p>", "weight": 1, "range": [6, 6]},
  {"type": "text", "name": "Caf\u00e9 cr\u00e8me", "text": "ignored", "weight": 4, "range": [7, 10]}
 ]})"},
        TwinCase{"notes.md",
                 "Some notes.\n\n## Fish and foes ##\n\n"
                 "| d10 | Result |\n|:---:|---|\n| 1-2 | Cod &amp; chips |\n"
                 "| 3-5 | Wolves |\n| 6 | A dragon |\n"
                 "| 7\xE2\x80\x93"
                 "0 | Caf&eacute; cr\xC3\xA8me |\n\nAfter.\n"},
        // As Obsidian keeps it: front matter, an example in a fence, an
        // underlined heading and cells marked up.
        TwinCase{"obsidian.md",
                 "---\ntitle: x\n---\n```\n| d2 | Decoy |\n|---|---|\n"
                 "| 1-2 | No |\n```\nFish and *foes*\n=============\n\n"
                 "| d10 | Result |\n|---|---|\n| 1-2 | **Cod** &amp; chips |\n"
                 "| 3-5 | [[Beasts\\|Wolves]] |\n| 6 | [A dragon](x.md) |\n"
                 "| 7-10 | ==Caf\xC3\xA9== `cr\xC3\xA8me` |\n"},
        TwinCase{"weights.markdown",
                 "# Fish and foes\n\nName | Weight\n--- | ---\n"
                 "Cod \\& chips | 2\nWolves | 3\nA dragon | 1\n"
                 "Caf\xC3\xA9 cr\xC3\xA8me | 4\n"},
        TwinCase{"sheet.csv",
                 "\xEF\xBB\xBFResult,Weight\r\n\"Cod & chips\",2\r\n"
                 "Wolves,3\r\n\r\nA dragon,1\r\nCaf\xC3\xA9 cr\xC3\xA8me,4"},
        TwinCase{"ranges.csv",
                 "low,high,text\r1,2,Cod & chips\r3,5,Wolves\r6,6,A dragon\r"
                 "7,10,Caf\xC3\xA9 cr\xC3\xA8me\r"}));

// The die comes from the column header d6, and the ranges are kept as written instead of being
// laid on another die.
TEST_F(ImportTest, TheSixGoblinsOfAMarkdownD6KeepTheirD6) {
  const std::string md = scratch_.Write(
      "d6.md",
      "# Encounters\n\n| d6 | Result |\n| --- | --- |\n| 1-2 | Goblins |\n"
      "| 3-5 | Wolves |\n| 6 | A dragon |\n");
  // The chance is the width over the six faces: 2/6 is 33.333333, 3/6 is 50 and 1/6 is 16.666667.
  EXPECT_EQ(Csv(md),
            "low,high,result,shares,chance\r\n1,2,Goblins,2,33.333333\r\n"
            "3,5,Wolves,3,50\r\n6,6,A dragon,1,16.666667\r\n");
  // --die lays them anew by their widths, as their table-input twin.
  const std::string tin = scratch_.Write(
      "d6.tin", "Encounters\nGoblins {2}\nWolves {3}\nA dragon {1}\n");
  // Widths of 2, 3 and 1 become shares, and 12 faces divide among them as 4, 6 and 2 without
  // rounding. Both files therefore have to give the same csv.
  EXPECT_EQ(Csv(md, {"--die", "12"}), Csv(tin, {"--die", "12"}));
}

// ---- Round trips

// The csv a table of its own ranges reads back as: each row's shares are its
// range's width. The last two fields of a row are numbers.
std::string WidthsAsShares(const std::string& csv) {
  // Expects rows that each end in "\r\n" and texts without such a break inside, since rows are
  // split on it before quotes are considered. Empty input gives an empty result: the failed search
  // plus 2 wraps round to 1, which is past the end, so the loop never starts.
  std::string result;
  // The header row is copied unchanged, with its line end; `at` is then the start of the first
  // data row.
  std::size_t at = csv.find("\r\n") + 2;
  result = csv.substr(0, at);
  while (at < csv.size()) {
    const std::size_t end = csv.find("\r\n", at);
    const std::string row = csv.substr(at, end - at);
    // The last two fields are found from the right because a quoted result may hold commas of its
    // own, as "a | pipe, ..." does in a test below. Counting commas from the left would cut such a
    // text in two.
    const std::size_t chance = row.rfind(',');
    const std::size_t shares = row.rfind(',', chance - 1);
    // From the left, the first comma ends the low value. Both low and high are plain numbers that
    // come before the text, so they can be found this way.
    const std::size_t first = row.find(',');
    const long low = std::stol(row.substr(0, first));
    // The substring runs on to the end of the row, but std::stol stops at the comma after the
    // number, so the high value needs no end of its own.
    const long high = std::stol(row.substr(first + 1));
    // Everything up to the comma before the shares is kept, the shares are replaced and the chance
    // is kept with its leading comma. For "1,7,Copper coins,70,70" the width is 7 - 1 + 1 = 7,
    // giving "1,7,Copper coins,7,70".
    result += row.substr(0, shares + 1) + std::to_string(high - low + 1) +
              row.substr(chance) + "\r\n";
    // Steps over the two characters of the line end to the next row.
    at = end + 2;
  }
  return result;
}

// DW_SOURCE_DIR has to be a macro for a string literal, because it is joined to "/examples" by
// placing the two literals side by side.
const std::string kExamples = DW_SOURCE_DIR "/examples";

// The tables come from the examples directory, so a .tin file added there is tested without a
// change here.
TEST_F(ImportTest, EveryExampleReadsBackThroughEveryFormat) {
  int examples = 0;
  for (const auto& file : std::filesystem::directory_iterator(kExamples)) {
    // Files with another extension are passed over and not counted.
    if (file.path().extension() != ".tin") continue;
    ++examples;
    const std::string path = file.path().string();
    // csv, md and json read back to the same ranges and texts, each width
    // then a result's shares; tin to the same table.
    for (const char* format : {"csv", "md", "json", "tin"}) {
      // The first export is both the file to be read back and, for md and json, the expected text
      // of the second.
      const Outcome first = Dicewright({"export", path, "--format", format});
      // ASSERT ends the whole test here, so the remaining formats and examples are not tried after
      // a failed export.
      ASSERT_EQ(first.status, kExitSuccess) << path << ": " << first.err;
      // The extension is the format's name, so the copy is read as that format without --from. The
      // next example writes over the same copy.
      const std::string copy =
          scratch_.Write(std::string("copy.") + format, first.out);
      // A tin copy is exported as csv, not as tin again, so that the ranges it leads to are
      // compared and not just its lines.
      const char* again = format == std::string("tin") ? "csv" : format;
      // Three expectations: csv repeats the shares column, which changes to the widths on reading
      // back, so it is adjusted first; md and json must come back byte for byte; a tin copy must
      // give the csv of the example itself.
      const std::string expected = format == std::string("csv")
                                       ? WidthsAsShares(first.out)
                                   : again == format ? first.out
                                                     : Csv(path);
      const Outcome second = Dicewright({"export", copy, "--format", again});
      EXPECT_EQ(second.status, kExitSuccess) << path << ": " << second.err;
      EXPECT_EQ(second.out, expected) << path << " through " << format;
    }
  }
  // Guards against a test that passes without having compared anything, when the directory holds
  // no .tin file.
  EXPECT_GT(examples, 0);
}

// Each line of the file holds characters that mean something in one of the formats: pipes, tags,
// entities, quotes, backslashes, emphasis, a heading sign, a formula sign, and blanks at the start
// or in a row. A writer has to escape them and the matching reader has to undo exactly that.
TEST_F(ImportTest, TextsThatMarkupWouldChangeComeBack) {
  // The shares run from 1 to 6, so no two results have the same share and a swapped or lost row
  // changes the output.
  const std::string tin = scratch_.Write("odd.tin",
                                         "A | B & <C> *D*\n"
                                         "=1+1 {1}\n"
                                         "a | pipe, \"quoted\" \\ back {2}\n"
                                         " leading  blanks {3}\n"
                                         "<b>not bold</b> &amp; {4}\n"
                                         "# not a heading `code` [link] {5}\n"
                                         "==not marked== {6}\n");
  for (const char* format : {"csv", "md", "json"}) {
    const Outcome first = Dicewright({"export", tin, "--format", format});
    // The copies stay in the directory after the loop: odd.md is read again below, while odd.json
    // is replaced by the hand-written one.
    const std::string copy =
        scratch_.Write(std::string("odd.") + format, first.out);
    // The copy is exported in the format it was read from, so the two texts can be compared
    // directly; csv alone needs its shares turned into widths first.
    EXPECT_EQ(
        Dicewright({"export", copy, "--format", format}).out,
        format == std::string("csv") ? WidthsAsShares(first.out) : first.out)
        << format;
  }
  // Markdown's heading comes back too.
  EXPECT_EQ(Dicewright({"check", scratch_ / "odd.md"}).out,
            Dicewright({"check", tin}).out);
  // A JSON that carries the plain name beside the HTML text is read by its
  // name, exactly.
  const std::string json =
      scratch_.Write("odd.json",
                     R"({"name": "A | B & <C> *D*", "results": [
 {"type": "text", "name": "=1+1", "text": "=1+1", "weight": 1},
 {"type": "text", "name": "a | pipe, \"quoted\" \\ back", "text": "x", "weight": 2},
 {"type": "text", "name": " leading  blanks", "text": "x", "weight": 3},
 {"type": "text", "name": "<b>not bold</b> &amp;",
  "text": "&lt;b&gt;not bold&lt;/b&gt; &amp;amp;", "weight": 4},
 {"type": "text", "name": "# not a heading `code` [link]", "text": "x", "weight": 5},
 {"type": "text", "name": "==not marked==", "text": "x", "weight": 6}]})");
  // Where an entry has both fields the name has to win: four of the entries have just "x" as their
  // text, and the name with tags and an entity has to be taken literally, not as HTML.
  EXPECT_EQ(Dicewright({"check", json}).out, Dicewright({"check", tin}).out);
}

// The four texts differ by as little as one leading apostrophe. If reading a csv dropped one too
// many or one too few, "'=1+1" and "=1+1" would become the same text, "'tis" would lose its own,
// or "''-1" would come back as "'-1".
TEST_F(ImportTest, AnApostropheBeforeAFormulaSignComesBackFromCsv) {
  const std::string tin = scratch_.Write(
      "marks.tin", "Marks\n'=1+1 {1}\n=1+1 {1}\n'tis {1}\n''-1 {1}\n");
  // The csv is written to a file and read again, so the export and the import are both exercised.
  const std::string csv = scratch_.Write("marks.csv", Csv(tin));
  // Each result has a share of 1 in the original, but the copy takes its shares from the range
  // widths, so the expected csv is adjusted in the same way.
  EXPECT_EQ(Csv(csv), WidthsAsShares(Csv(tin)));
}

TEST_F(ImportTest, ADieOfTwentyComesBackFromMarkdown) {
  // The die is given explicitly, so the ranges written to Markdown are on a d20 whatever die the
  // example would otherwise get.
  const Outcome d20 = Dicewright(
      {"export", kExamples + "/treasure.tin", "-f", "md", "--die", "20"});
  ASSERT_EQ(d20.status, kExitSuccess) << d20.err;
  const std::string md = scratch_.Write("d20.md", d20.out);
  // Each width on the d20 is now a result's share: on a d20 again, the same
  // ranges.
  EXPECT_EQ(Dicewright({"export", md, "-f", "md", "--die", "20"}).out, d20.out);
}

// ---- Reading another tool's file by its name or by --from

TEST_F(ImportTest, FromReadsTheFormatUnderAnyName) {
  // The extension is .TXT although the contents are csv, so the name cannot lead to the right
  // reader and --from has to.
  const std::string sheet =
      scratch_.Write("LOOT.TXT", "result,weight\nCopper coins,70\nA gem,30\n");
  // 70 and 30 shares on a d10 are 7 and 3 faces, hence 1-7 and 8-10. The shares column keeps the
  // weights as given because this file has no ranges.
  EXPECT_EQ(Csv(sheet, {"--from", "csv"}),
            "low,high,result,shares,chance\r\n1,7,Copper coins,70,70\r\n"
            "8,10,A gem,30,30\r\n");
  // Without it, the name says a table-input file, which this is not.
  EXPECT_EQ(Dicewright({"check", sheet}).status, kExitTableFailed);
  // --from tin reads a table-input file named like another format.
  const std::string tin = scratch_.Write("table.json", "T\nA {1}\nB {1}\n");
  // The roll only has to succeed, which shows that --from outranks the .json extension; the seed
  // keeps the run repeatable.
  EXPECT_EQ(Dicewright({"roll", tin, "--from", "tin", "--seed", "1"}).status,
            kExitSuccess);
  // An unknown format is a usage error with its own exit status, distinct from that of a table
  // that cannot be read.
  const Outcome bad = Dicewright({"check", tin, "--from", "xls"});
  EXPECT_EQ(bad.status, kExitUsage);
  // Only the first line is compared, so text that follows the message does not matter.
  EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')),
            "dicewright: --from must be json, csv, md or tin, not \"xls\"");
}

// ---- Problems, on their lines

struct ProblemCase {
  // The name is used as the file name, so its extension chooses the reader that has to find the
  // problem.
  const char* name;
  std::string contents;
  // Where a table has several problems, the later lines are written out in full with PATH in place
  // of the file's path, which is known only once the test runs.
  std::string error;  // after "dicewright: " and the path
};

std::ostream& operator<<(std::ostream& out, const ProblemCase& c) {
  return out << c.name;
}

class ImportProblemTest : public ImportTest,
                          public ::testing::WithParamInterface<ProblemCase> {};

// Runs the same broken file through two commands, which must both stop with the table's own exit
// status and print the same messages.
TEST_P(ImportProblemTest, StopsTheTableNamingTheLine) {
  const std::string path = scratch_.Write(GetParam().name, GetParam().contents);
  std::string error = GetParam().error;
  // Each search begins again at the front of the string, so the loop ends only if the path put in
  // does not itself contain "PATH".
  for (std::size_t at = error.find("PATH"); at != std::string::npos;
       at = error.find("PATH"))
    error.replace(at, 4, path);
  // The file is checked under export and roll because both must refuse it before giving any output
  // of their own.
  for (const char* command : {"export", "roll"}) {
    const Outcome outcome = Dicewright({command, path});
    EXPECT_EQ(outcome.status, kExitTableFailed) << command;
    EXPECT_EQ(outcome.out, "") << command;
    EXPECT_EQ(outcome.err, "dicewright: " + path + error + "\n") << command;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImportProblemTest,
    ::testing::Values(
        ProblemCase{"broken.json",
                    "{\n  \"name\": \"Broken\",\n  \"results\": [\n"
                    "    {\"text\": \"A\" \"weight\": 1}\n  ]\n}\n",
                    ":4: malformed JSON at column 18: expected \",\" or "
                    "\"}\", found \"\"\""},
        ProblemCase{"empty.json", "{\"name\": \"E\", \"results\": []}",
                    ":1: the table has no results: \"results\" is no list of "
                    "results"},
        ProblemCase{"list.json", "[1, 2]",
                    ":1: the JSON holds no roll table: it is not an object"},
        ProblemCase{"zero.json",
                    "{\"results\": [\n{\"text\": \"A\", \"weight\": 1},\n"
                    "{\"text\": \"Nothing\", \"weight\": 0}]}",
                    ":3: entry 2 (Nothing) has a weight of 0; every result "
                    "needs a weight above 0"},
        ProblemCase{"minus.json",
                    "{\"results\": [{\"text\": \"A\", \"weight\": -2}]}",
                    ":1: entry 1 (A) has a weight of -2; every result needs "
                    "a weight above 0"},
        ProblemCase{"noweight.json",
                    "{\"results\": [\n{\"text\": \"A\", \"range\": [5, 3]},\n"
                    "{\"text\": \"B\", \"weight\": \"3\"}]}",
                    ":2: result 1: its range [5, 3] ends below its start\n"
                    "dicewright: PATH:3: result 2 has a weight that is not a "
                    "number"},
        ProblemCase{"range.md",
                    "| d6 | Result |\n|---|---|\n| 1-2 | A |\n| 3-x | B |\n"
                    "| 6-4 | C |\n",
                    ":4: the range \"3-x\" does not read as die values\n"
                    "dicewright: PATH:5: the range \"6-4\" ends below its "
                    "start"},
        ProblemCase{"weight.md",
                    "| Result | Weight |\n|---|---|\n| A | 2 |\n| B | lots |\n",
                    ":4: the weight \"lots\" is not a number"},
        ProblemCase{"prose.md", "# Title\n\nNo table | here.\n",
                    ": the file holds no pipe table (a header row, then a "
                    "row such as \"| --- | --- |\")"},
        ProblemCase{"header.md", "| d6 | Result |\n|---|---|\n\n| 1 | A |\n",
                    ":1: the table has no results: no row follows its "
                    "header"},
        ProblemCase{"columns.csv", "name,count\nA,1\n",
                    ":1: the header names no \"result\" or \"text\" column"},
        ProblemCase{"noshares.csv", "result,low\nA,1\n",
                    ":1: the header names no \"shares\" or \"weight\" column, "
                    "nor \"low\" and \"high\", nor a die column such as "
                    "\"d20\" or \"Roll\""},
        ProblemCase{"quote.csv", "result,shares\nA,1\n\"B\n\nC,2\n",
                    ":3: a quoted field that is never closed"},
        ProblemCase{"after.csv", "result,shares\n\"B\"x,2\n",
                    ":2: text after the closing quote of a field; a quote "
                    "inside a quoted field is written twice"},
        ProblemCase{"header.csv", "result,shares\r\n",
                    ":1: the table has no results: the file ends after its "
                    "header"},
        ProblemCase{"lowhigh.csv", "low,high,result\n1,2,A\n5,3,B\n",
                    ":3: the range \"5-3\" ends below its start"}));

// The same problems through check, which reports them on standard output.
TEST_F(ImportTest, CheckReportsAnImportedTablesProblems) {
  const std::string path = scratch_.Write(
      "broken.json", "{\n\"name\": \"B\",\n\"results\": [\n{,}\n]}\n");
  const Outcome check = Dicewright({"check", path});
  EXPECT_EQ(check.status, kExitTableFailed);
  // Here the line starts with the path itself, without the "dicewright: " that the other commands
  // put before it. Only the first line of the report is compared.
  EXPECT_EQ(check.out.substr(0, check.out.find('\n')),
            path +
                ":4: malformed JSON at column 2: expected a member name in "
                "quotes, found \",\"");
}

// ---- Writing a table-input file

TEST_F(ImportTest, TinFromJsonIsATableTheInteractiveProgramLoads) {
  // The ranges 1-2, 3-3 and 4-9 have widths 2, 1 and 6. The weight of 1.5 does not agree with its
  // range of one face, and the range decides: that result gets a share of 1.
  const std::string json =
      scratch_.Write("foundry.json",
                     R"({"name": "Fish and foes", "results": [
  {"type": 0, "text": "<p>Cod &amp; chips</p>", "weight": 2, "range": [1, 2]},
  {"type": "text", "name": "Caf\u00e9", "weight": 1.5, "range": [3, 3]},
  {"type": "text", "description": "<p>A dragon</p>", "range": [4, 9]}]})");
  // No --format is given; the .tin extension of the output file selects it.
  const Outcome tin = Dicewright({"export", json, "-o", scratch_ / "fish.tin"});
  ASSERT_EQ(tin.status, kExitSuccess) << tin.err;
  // The ranges are the odds: each width is a result's shares, and the
  // interactive program lays them on its own die.
  EXPECT_EQ(tin.err, "dicewright: " + json +
                         ": a table-input file keeps each range's width as "
                         "the result's shares; the interactive program lays "
                         "them anew, on d10 (the ranges here are on d9)\n");
  // The shares add up to 9, as on the d9 of the JSON, and the lines end in CRLF. The HTML entity
  // is back to a plain "&".
  EXPECT_EQ(scratch_.Read("fish.tin"),
            "Fish and foes\r\nCod & chips {2}\r\nCaf\xC3\xA9 {1}\r\n"
            "A dragon {6}\r\n");

  // The interactive reader loads it, and its generation writes what the
  // command line writes for the JSON laid on that die.
  ResetProgramState();
  // The reader takes a DOS path, so the host directory is translated first and the file is named
  // in capitals, although it was written as fish.tin.
  ReadTableInput(hostfs::DosPathOf(scratch_.path()).path + "\\FISH.TIN");
  // The value from StartGeneration is handed to each pass, so it has to be called after the table
  // is loaded and before the first RunPass.
  float modify = StartGeneration();
  PassResult pass = PassResult::GoOn;
  while (pass == PassResult::GoOn) pass = RunPass(modify);
  // The text file below is made from the generated ranges, so the test stops here if the passes
  // ended in any other way than success.
  ASSERT_EQ(pass, PassResult::Succeeded);
  // The channel number 1 ties the opening, writing and closing together; all three calls must use
  // the same one.
  OpenForOutput(hostfs::DosPathOf(scratch_.path()).path + "\\OUT.TXT", 1);
  WriteTextFile(1);
  // Closed before the file is read back, so that the comparison sees finished output.
  CloseChannel(1);
  // The model is shared by the whole program, so it is reset before the command line runs; its
  // output then cannot draw on the table just generated.
  ResetProgramState();
  // --die 10 is needed because the interactive program lays the nine shares on a d10; on the d9 of
  // the JSON's own ranges the two files would differ.
  EXPECT_EQ(Dicewright({"export", json, "--format", "txt", "--die", "10"}).out,
            scratch_.Read("out.txt"));
}

struct RefusedCase {
  // Placed unchanged between the quotes of a JSON string, so its escapes are JSON's: the C++ text
  // "two\\nlines" reaches the reader as an escape and only there becomes a line break.
  std::string text;
  // Starts with the text as the message shows it, followed by the bracket that closes it, because
  // the test supplies just the opening "entry 2 (".
  std::string reason;
};

// PrintToString puts the text in quotes and escapes it, so a failure report stays on one line.
std::ostream& operator<<(std::ostream& out, const RefusedCase& c) {
  return out << ::testing::PrintToString(c.text);
}

// Uses its own parameter type, since these cases supply one result's text and not a whole file.
class TinRefusalTest : public ImportTest,
                       public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(TinRefusalTest, ATextNoLineCanHoldIsRefusedByName) {
  const std::string json =
      scratch_.Write("odd.json",
                     "{\"name\": \"Odd\", \"results\": [\n"
                     "{\"name\": \"Fine\", \"weight\": 1},\n"
                     "{\"name\": \"" +
                         GetParam().text + "\", \"weight\": 2}]}");
  // The target exists beforehand, so the test can tell an untouched file from one that was opened
  // and left empty.
  const std::string old = scratch_.Write("odd.tin", "old contents");
  const Outcome refused = Dicewright({"export", json, "-o", old});
  EXPECT_EQ(refused.status, kExitTableFailed);
  EXPECT_EQ(refused.err, "dicewright: " + json + ":3: entry 2 (" +
                             GetParam().reason + "; nothing was written\n");
  // The refusal has to come before the output file is opened for writing, or the old contents
  // would be lost.
  EXPECT_EQ(scratch_.Read("odd.tin"), "old contents");
}

// The message names the text with its control characters as pictures.
INSTANTIATE_TEST_SUITE_P(
    Texts, TinRefusalTest,
    ::testing::Values(
        RefusedCase{"{weird}",
                    "{weird}) holds \"{\", which a line of a table-input "
                    "file cannot hold beside its share"},
        RefusedCase{"half}",
                    "half}) holds \"}\", which a line of a table-input file "
                    "cannot hold beside its share"},
        RefusedCase{
            "two\\nlines",
            "two\xE2\x90\x8Alines) holds a line break, which would end its "
            "line of the table-input file"},
        RefusedCase{"end\\u001aof file",
                    "end\xE2\x90\x9A"
                    "of file) holds a control character (code 26) "
                    "that the table-input file's line rules do not keep"}));

TEST_F(ImportTest, TinKeepsWideTextsWholeAndSaysSo) {
  // 66 columns is one more than the interactive program shows. The second result adds an "x" after
  // them, so the two are alike in their first 65 columns and differ only in the part that would be
  // cut.
  const std::string wide = std::string(66, 'w');
  const std::string csv = scratch_.Write(
      "wide.csv", "result,shares\n" + wide + ",1\n" + wide + "x,1\nShort,1\n");
  // Three results of one share each on a d3 take one face each, so every share in the output is 1.
  const Outcome tin = Dicewright({"export", csv, "-f", "tin", "--die", "3"});
  EXPECT_EQ(tin.status, kExitSuccess);
  // A csv has no title of its own, so the file's name without its extension becomes the first
  // line.
  EXPECT_EQ(tin.out,
            "wide\r\n" + wide + " {1}\r\n" + wide + "x {1}\r\nShort {1}\r\n");
  // The whole of standard error is compared, so the width message must be the only one; it warns,
  // and the exit status is still success.
  EXPECT_EQ(tin.err, "dicewright: " + csv +
                         ": 2 results are wider than 65 columns; the file "
                         "keeps them whole, and the interactive program shows "
                         "their first 65\n");
}

// ---- Standard input, by its first lines

struct GuessCase {
  // Used as the test's name, so it may hold only letters, digits and underscores, unlike the file
  // names in the other case types.
  const char* name;
  std::string input;
  TableFormat format;
};

std::ostream& operator<<(std::ostream& out, const GuessCase& c) {
  return out << c.name;
}

class GuessTest : public ImportTest,
                  public ::testing::WithParamInterface<GuessCase> {};

// Checks the guess itself first and then a complete run, where "-" stands for standard input and
// no --from is given.
TEST_P(GuessTest, StandardInputReadsAsItsFormatWithoutFrom) {
  EXPECT_EQ(GuessTableFormat(GetParam().input), GetParam().format);
  const Outcome check = Dicewright({"check", "-"}, GetParam().input);
  EXPECT_EQ(check.status, kExitSuccess) << check.out;
  // Every input has two results for this line. The line end is part of the search, so that a count
  // such as 20 would not match.
  EXPECT_NE(check.out.find("results: 2\n"), std::string::npos) << check.out;
}

// Several inputs hold signs of another format: the Markdown one has a comma in its prose before
// the table, and the table-input one has a comma in its title and a pipe in a result. Neither may
// mislead the guess. The JSON one starts with a byte order mark and blanks, which have to be
// skipped.
INSTANTIATE_TEST_SUITE_P(
    Inputs, GuessTest,
    ::testing::Values(
        GuessCase{"Json",
                  "\xEF\xBB\xBF\n  {\"name\": \"T\", \"results\": [{\"text\": "
                  "\"A\", \"weight\": 1}, {\"text\": \"B\", \"weight\": 2}]}",
                  TableFormat::kJson},
        GuessCase{"Markdown",
                  "# Loot\n\nSome words, and more.\n\n| d6 | Result |\n"
                  "|:--|---|\n| 1-3 | A |\n| 4-6 | B |\n",
                  TableFormat::kMd},
        GuessCase{"MarkdownWithoutOuterPipes",
                  "Result | Weight\n--- | ---\nA | 1\nB | 2\n",
                  TableFormat::kMd},
        GuessCase{"Csv", "\"Result\",Weight\r\nA,1\r\nB,2\r\n",
                  TableFormat::kCsv},
        GuessCase{"TableInput", "Loot, and more\nA {1}\nB | x {2}\n",
                  TableFormat::kTin}),
    [](const ::testing::TestParamInfo<GuessCase>& info) {
      // Without a name function GoogleTest would number the cases; this puts the format into the
      // test's name.
      return std::string(info.param.name);
    });

TEST_F(ImportTest, AWrongGuessSaysThatFromNamesTheFormat) {
  // The fields are separated by semicolons, so the text does not look like a csv and falls to the
  // table-input reader, which fails on it.
  const Outcome check = Dicewright({"check", "-"}, "name;count\nA;1\n");
  EXPECT_EQ(check.status, kExitTableFailed);
  EXPECT_NE(check.out.find("standard input: standard input was read as a "
                           "table-input file, by its first lines; --from "
                           "json, csv, md or tin names its format\n"),
            std::string::npos)
      << check.out;
  // Named, it is never guessed.
  const Outcome from =
      Dicewright({"check", "-", "--from", "csv"}, "name;count\nA;1\n");
  // The hint about --from belongs to a guessed format only, so it must be gone once the format is
  // named. Whether the table then loads is not checked here.
  EXPECT_EQ(from.out.find("--from"), std::string::npos) << from.out;
}

// ---- Warnings that do not stop a table

TEST_F(ImportTest, ABlankResultAndTheReadersNotesAreWarnings) {
  // Built by hand, so that a reader's note and a blank entry can be tested together without a file
  // that produces both. The last number of each entry is its line: 2 for "A" and 3 for the blank
  // one.
  ImportedTable imported;
  imported.title = "Blanks";
  imported.entries = {{"A", std::nullopt, 1, 2}, {"  ", std::nullopt, 1, 3}};
  imported.notes = {{2, "a byte that is not UTF-8, shown as U+FFFD"}};
  const SourceTable table = FromImported(imported);
  // Problems alone do not stop a table; it still loads because neither of these two is fatal.
  EXPECT_TRUE(table.Loads());
  // ASSERT, because the lines below index into the list.
  ASSERT_EQ(table.problems.size(), 2u);
  EXPECT_EQ(table.problems[0].message,
            "a byte that is not UTF-8, shown as U+FFFD");
  // The reader's note comes first and the blank entry second, each with its line.
  EXPECT_EQ(table.problems[1].line, 3);
  EXPECT_EQ(table.problems[1].message, "entry 2 is blank");
  EXPECT_FALSE(table.problems[1].fatal);

  const std::string csv =
      scratch_.Write("blank.csv", "result,weight\nA,1\n,1\n");
  const Outcome check = Dicewright({"check", csv});
  EXPECT_EQ(check.status, kExitSuccess);
  EXPECT_EQ(check.out.substr(0, check.out.find('\n')),
            csv + ":3: entry 2 is blank");
}

// ---- The interactive program given another tool's file

TEST_F(ImportTest, TheInteractiveProgramLoadsAnotherFormatAsItsTin) {
  // The ranges have widths 3, 6 and 11 on a d20, and the file has no title.
  scratch_.Write("d20.csv",
                 "low,high,result\n1,3,Rare\n4,9,Common\n10,20,Usual\n");
  ResetProgramState();
  // The extension decides here too: the interactive reader takes the .CSV file through the same
  // call that loads a .TIN.
  ReadTableInput(hostfs::DosPathOf(scratch_.path()).path + "\\D20.CSV");
  EXPECT_EQ(TableLoaded, 1);
  // Loaded but not generated: the table is in the state that a table-input file leaves, with the
  // ranges still to be laid from the shares.
  EXPECT_EQ(TableGenerated, 0);
  EXPECT_EQ(TableHeader.records, 3);
  // The title is taken from the file's name, in the lower case it has on the host and not as it
  // was typed in the DOS path.
  EXPECT_EQ(TableHeader.title.Trimmed(), "d20");
  // EntryTable is used from index 1, so this is the second result.
  EXPECT_EQ(EntryTable[2].result.Trimmed(), "Common");
  // The range 4-9 covers 9 - 4 + 1 = 6 values, which become the shares.
  EXPECT_EQ(EntryTable[2].shares, 6);
  // The origin is kept beside the model and records the other format and that the file gave
  // ranges.
  EXPECT_EQ(LastLoadOrigin().format, "CSV");
  EXPECT_TRUE(LastLoadOrigin().ranged);

  // A table-input file read after it is no other format's.
  scratch_.Write("plain.tin", "Plain\nA {1}\n");
  // A later load has to replace the origin, or a plain table-input file would still be taken for a
  // csv.
  ReadTableInput(hostfs::DosPathOf(scratch_.path()).path + "\\PLAIN.TIN");
  EXPECT_EQ(LastLoadOrigin().format, "");
  // The model and the origin are global and outlive the fixture, so the loaded table is not left
  // behind.
  ResetProgramState();
}

struct LoadRefusalCase {
  // The name serves as file name, as the last part of the DOS path and, up to its dot, as the
  // test's name.
  const char* name;
  std::string contents;
  std::string why;  // before the export command
  // Empty when the file itself can be exported as it stands, as with too many results. Otherwise
  // it says that the file has to be mended before the export command will work.
  std::string remedy;
};

std::ostream& operator<<(std::ostream& out, const LoadRefusalCase& c) {
  return out << c.name;
}

class LoadRefusalTest : public ImportTest,
                        public ::testing::WithParamInterface<LoadRefusalCase> {
};

// Loads one good table, tries the refused one, and then checks both the message and that the good
// table is still there.
TEST_P(LoadRefusalTest, RefusesNamingTheExportThatWritesItsTin) {
  const std::string host = scratch_.Write(GetParam().name, GetParam().contents);
  scratch_.Write("kept.tin", "Kept\nA {1}\n");
  ResetProgramState();
  const std::string folder = hostfs::DosPathOf(scratch_.path()).path;
  // Puts a known table into the model first; without it, nothing could show that a refused load
  // leaves the model alone.
  ReadTableInput(folder + "\\KEPT.TIN");
  // Caught by hand instead of with EXPECT_THROW, because the problem text inside the error is what
  // has to be checked.
  try {
    ReadTableInput(folder + "\\" + GetParam().name);
    // Reached only if the load did not throw; otherwise the test would pass without checking
    // anything.
    ADD_FAILURE() << "loaded";
  } catch (const RunTimeError& error) {
    ASSERT_TRUE(error.file());
    // The suggested output file is the same host path with .TIN in place of the extension, found
    // from the last dot.
    const std::string tin = host.substr(0, host.rfind('.')) + ".TIN";
    // The message is put together from the cause, the remedy and a complete export command. With
    // an empty remedy it ends in " to cut", since an oversized table exports as it is and is then
    // shortened in the new file.
    EXPECT_EQ(error.file()->problem,
              GetParam().why + GetParam().remedy + "dicewright export " + host +
                  " --format tin -o " + tin +
                  " writes it as a table-input file" +
                  (GetParam().remedy.empty() ? " to cut" : ""));
  }
  // The table loaded before stays.
  EXPECT_EQ(TableHeader.title.Trimmed(), "Kept");
  // The origin must still be that of the table-input file, not that of the refused one.
  EXPECT_EQ(LastLoadOrigin().format, "");
  ResetProgramState();
}

// Makes a csv of distinct results, R0, R1 and so on, each with a weight of 1. Called with 201, it
// goes just one past the limit of 200 that the message names.
std::string ManyResults(int results) {
  std::string csv = "result,weight\n";
  for (int i = 0; i < results; ++i) csv += "R" + std::to_string(i) + ",1\n";
  return csv;
}

// In holes.csv the highest range ends at 6, so the die is a d6 and the values 3 and 4 belong to no
// result. brace.md is a valid table of its own format, but its text could not be written as a
// table-input line, so the interactive program refuses it as well.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadRefusalTest,
    ::testing::Values(
        LoadRefusalCase{"many.csv", ManyResults(201),
                        "it has 201 results, and a table holds at most 200; ",
                        ""},
        LoadRefusalCase{
            "broken.json", "{\"results\": [\n{,}]}",
            "line 2: malformed JSON at column 2: expected a member name in "
            "quotes, found \",\"",
            "; once that is mended, "},
        LoadRefusalCase{"holes.csv", "low,high,result\n1,2,A\n5,6,B\n",
                        "line 3: no result holds 3-4 of the d6, and a roll of "
                        "them would find none; give each value a result, or "
                        "lay the results anew by their widths with --die or "
                        "--dice",
                        "; once that is mended, "},
        LoadRefusalCase{"brace.md", "| Result |\n|---|\n| {x} |\n",
                        "result 1 holds \"{\", which a line of a table-input "
                        "file cannot hold beside its share",
                        "; once that is mended, "}),
    [](const ::testing::TestParamInfo<LoadRefusalCase>& info) {
      // Test names may not contain a dot, so "many.csv" becomes "many". The names therefore have
      // to differ before the dot, not just in their extensions.
      std::string name = info.param.name;
      return name.substr(0, name.find('.'));
    });

}  // namespace
