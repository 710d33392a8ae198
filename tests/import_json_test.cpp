// Foundry VTT roll tables as its versions 10 to 13 export them: each
// result's own range and the table's formula kept in the file's order, the
// texts as Foundry shows them, and the problems that stop a table.
#include "table/import_json.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "table/json_value.h"

namespace {

// Reads a fixture whole. Binary mode keeps the line ends as they are on disk, so the bytes given
// to the reader are the file's own on each platform. A file that cannot be opened gives an empty
// string rather than an error here, and the failure then shows in the test's own checks.
std::string Fixture(const std::string& name) {
  std::ifstream in(
      std::string(DW_SOURCE_DIR) + "/tests/fixtures/foundry/" + name,
      std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The expected form of one entry. The shares are listed apart from the range because a Foundry
// result can hold both: a range of 2 to 20 with a weight of 1 has 1 share, not 19.
struct Result {
  std::string text;
  int low;
  int high;
  float shares;
};

// Exact float comparison, which suits the whole and half values used as shares in these tests.
bool operator==(const Result& a, const Result& b) {
  return a.text == b.text && a.low == b.low && a.high == b.high &&
         a.shares == b.shares;
}

// Printed by GoogleTest when two result lists differ, so that the text, range and shares can be
// read in the failure.
std::ostream& operator<<(std::ostream& out, const Result& r) {
  return out << "{\"" << r.text << "\", [" << r.low << ", " << r.high << "], "
             << r.shares << "}";
}

// Flattens the entries in their order, with -1 for both ends where there is no range. The export
// and weight tests compare this list in one step, so a missing, extra or moved result fails as
// well as a changed one.
std::vector<Result> ResultsOf(const ImportedTable& table) {
  std::vector<Result> results;
  for (const ImportedEntry& entry : table.entries)
    results.push_back({entry.text, entry.range ? entry.range->low : -1,
                       entry.range ? entry.range->high : -1, entry.shares});
  return results;
}

// What one fixture file must read as. The formula's line counts from 1 in that file, so adding or
// removing lines above the formula in a fixture means changing the number here.
struct ExportCase {
  const char* file;
  std::string title;
  std::string formula;
  int formula_line;
  std::vector<Result> results;
};

std::ostream& operator<<(std::ostream& out, const ExportCase& c) {
  return out << c.file;
}

class FoundryExportTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(FoundryExportTest, KeepsTheRangesAndFormulaAsWritten) {
  const ExportCase& c = GetParam();
  // The second argument is a title that no case expects, so a matching title must have come from
  // the file itself.
  const ImportedTable table = ReadFoundryTable(Fixture(c.file), "fallback");
  // The streamed message is evaluated only on failure, when problems has a first element.
  ASSERT_EQ(table.problems.size(), 0u) << table.problems[0].message;
  EXPECT_TRUE(table.notes.empty());
  EXPECT_EQ(table.title, c.title);
  EXPECT_EQ(table.formula, c.formula);
  EXPECT_EQ(table.formula_line, c.formula_line);
  EXPECT_EQ(ResultsOf(table), c.results);
}

// The ranges stay as the file has them, even where they do not fill the dice: the forest table
// leaves 7 without a result, and the tavern names end at 100 under a formula of 1d101. A result
// without text stays as an entry with an empty one, as the last rumour does, so its range is not
// lost. The shares are 1 throughout, whatever the width of the range.
INSTANTIATE_TEST_SUITE_P(
    Versions, FoundryExportTest,
    ::testing::Values(
        // The surge is 1 in 20, whatever the weights of 1 say.
        ExportCase{"v10_wild_magic.json",
                   "Wild Magic Surge",
                   "1d20",
                   37,
                   {{"A surge: roll on the table of effects.", 1, 1, 1},
                    {"Nothing happens.", 2, 20, 1}}},
        ExportCase{"v11_forest.json",
                   "Forest Encounters",
                   "1d8",
                   56,
                   {{"Goblins", 1, 3, 1},
                    {"Wolves", 4, 6, 1},
                    {"An ambush by a goblin boss", 8, 8, 1}}},
        ExportCase{"v12_market.json",
                   "Market Day",
                   "2d6",
                   73,
                   {{"Nothing worth the coin", 2, 3, 1},
                    {"Potion of Healing", 4, 6, 1},
                    {"A stall of fine blades & shields", 7, 9, 1},
                    {"A map to OldMill", 10, 11, 1},
                    {"A dragon egg", 12, 12, 1}}},
        ExportCase{"v12_names.json",
                   "Tavern Names",
                   "1d101",
                   33,
                   {{"The Prancing Pony", 1, 50, 1},
                    {"The Green Dragon", 51, 100, 1}}},
        ExportCase{
            "v13_rumours.json",
            "Village Rumours",
            "1d4",
            96,
            {{"The miller: He hides a goblin boss in his cellar.", 1, 1, 1},
             {"Old Vos", 2, 2, 1},
             {"A traveller needs a DC 15 Dexterity check to cross the "
              "ford.",
              3, 3, 1},
             {"", 4, 4, 1}}}));

// A plain TEST that runs once. The parameterised cases are registered under the "Versions/"
// prefix, so sharing the suite's name causes no clash, but a filter on "FoundryExportTest.*" picks
// this test alone.
TEST(FoundryExportTest, EachResultHasTheLineItStartsOn) {
  const ImportedTable table =
      ReadFoundryTable(Fixture("v11_forest.json"), "fallback");
  // Indexing a vector is unchecked, so the count has to be asserted before the entries are read.
  ASSERT_EQ(table.entries.size(), 3u);
  // The results start 15 lines apart in the fixture: 6, 21, 36. Editing the fixture above or
  // within a result moves these numbers.
  EXPECT_EQ(table.entries[0].line, 6);
  EXPECT_EQ(table.entries[1].line, 21);
  EXPECT_EQ(table.entries[2].line, 36);
}

// The texts of one result, as the versions write them.
struct TextCase {
  // Only a label: it names the case in the test output and never reaches the reader.
  const char* what;
  std::string fields;  // of one result, without its range
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const TextCase& c) {
  return out << c.what;
}

class ResultTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ResultTextTest, ReadsAsFoundryShowsIt) {
  // The fields are pasted in front of the range, so a case gives at least one member and no comma
  // at its end. The range is there because a result with neither weight nor range is a problem and
  // would stop the table before its text could be compared.
  const ImportedTable table = ReadFoundryTable(
      "{\"results\": [{" + GetParam().fields + ", \"range\": [1, 1]}]}", "T");
  ASSERT_TRUE(table.problems.empty()) << table.problems[0].message;
  ASSERT_EQ(table.entries.size(), 1u);
  EXPECT_EQ(table.entries[0].text, GetParam().text);
}

// A name and a description join with ": ", without a second colon if the name ends in one, and a
// description equal to the name is dropped. An enricher shows its label, or else the last part of
// its target: Actor.x9 gives x9. Some literals are split in two because a C++ hex escape takes
// every hex digit that follows: "\xA0" directly before "10 ft" would swallow the 1 and the 0. In
// the last case, composing too early would also turn the n of the escape "\n" into an n with a
// tilde.
INSTANTIATE_TEST_SUITE_P(
    Fields, ResultTextTest,
    ::testing::Values(
        TextCase{
            "a name and an HTML description",
            R"("name": "Trap", "description": "<p>A <em>pit</em>,&nbsp;10 ft</p>")",
            "Trap: A pit,\xC2\xA0"
            "10 ft"},
        TextCase{"a name that ends in a colon",
                 R"("name": "Trap:", "description": "a pit")", "Trap: a pit"},
        // As this program's own export writes a result: the same text in
        // every field.
        TextCase{"a description that repeats the name",
                 R"("text": "Fish &amp; chips", "name": "Fish  &  chips",
                    "description": "Fish  &amp;  chips")",
                 "Fish  &  chips"},
        TextCase{"a blank name gives way to the text",
                 R"("name": " ", "text": "<b>Gold</b>")", "Gold"},
        TextCase{"the text before the description",
                 R"("text": "Gold", "description": "Silver")", "Gold"},
        TextCase{"an enricher in a name", R"("name": "@Item[Rope.abc]{Rope}")",
                 "Rope"},
        TextCase{
            "enrichers of any word, with and without labels",
            R"("text": "@Damage[2d6 fire]{2d6 fire damage} and @Actor[Actor.x9]")",
            "2d6 fire damage and x9"},
        TextCase{
            "no text at all",
            R"("type": "text", "img": "x.webp")",
            "",
        },
        TextCase{"a decomposed letter is composed", R"("name": "Cafe\u0301")",
                 "Caf\xC3\xA9"},
        // Composed once the escapes are read: the escape's last letter and
        // the mark after it are no "\u000" and an "\xC4\x99".
        TextCase{"an escape before a combining mark",
                 "\"name\": \"a\\u000e\xCC\xA8"
                 "b\\n\xCC\x83\"",
                 "a\x0E\xCC\xA8"
                 "b\n\xCC\x83"}));

// When no result has a range, the weights are the odds; a result with a
// range and no weight has its range's width as its shares.
TEST(FoundryWeightTest, SharesAreTheWeightElseTheRangesWidth) {
  // C has no weight, so its shares are 6 - 3 + 1 = 4. A null weight counts as none, which gives D
  // the width 1. E's weight is a string and not a number, so it is passed over too: its shares are
  // 2, the width of 8 to 9, and not 3.
  const ImportedTable table = ReadFoundryTable(
      R"({"results": [{"text": "A", "weight": 2.5}, {"text": "B", "weight": 1},
        {"text": "C", "range": [3, 6]}, {"text": "D", "weight": null, "range": [7, 7]},
        {"text": "E", "weight": "3", "range": [8, 9]}]})",
      "T");
  ASSERT_TRUE(table.problems.empty()) << table.problems[0].message;
  // The order is part of the check, and A and B show that results without a range are taken when
  // they have a weight.
  EXPECT_EQ(ResultsOf(table), (std::vector<Result>{{"A", -1, -1, 2.5f},
                                                   {"B", -1, -1, 1},
                                                   {"C", 3, 6, 4},
                                                   {"D", 7, 7, 1},
                                                   {"E", 8, 9, 2}}));
}

struct ProblemCase {
  const char* what;
  // Written as a C++ string with its own "\n", because the place of the line breaks decides the
  // expected line.
  std::string json;
  int line;
  std::string problem;
};

std::ostream& operator<<(std::ostream& out, const ProblemCase& c) {
  return out << c.what;
}

class FoundryProblemTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(FoundryProblemTest, StopsTheTableAtTheLine) {
  const ImportedTable table = ReadFoundryTable(GetParam().json, "T");
  // A problem leaves no usable table: the caller gets no entries beside it.
  EXPECT_TRUE(table.entries.empty());
  // Asserted before the next lines index the problem.
  ASSERT_EQ(table.problems.size(), 1u);
  EXPECT_EQ(table.problems[0].line, GetParam().line);
  EXPECT_EQ(table.problems[0].message, GetParam().problem);
}

// Columns and results count from 1. In the malformed file the second line is two spaces, a brace,
// the six characters of "text" in quotes and a space, so the 1 found instead of a colon is at
// column 11. 3000000000 is a whole number but is past 2147483647, the largest 32-bit int, and
// 1e300 is a valid double far past the largest float, about 3.4e38. A result's problem carries the
// line on which the result starts.
INSTANTIATE_TEST_SUITE_P(
    Files, FoundryProblemTest,
    ::testing::Values(
        ProblemCase{"a malformed file", "{\"results\": [\n  {\"text\" 1}]}", 2,
                    "malformed JSON at column 11: expected \":\" after a "
                    "member name, found \"1\""},
        ProblemCase{"a range of one end", "{\"results\": [\n{\"range\": [1]}]}",
                    2,
                    "result 1: its range does not read as [low, high] in "
                    "whole numbers"},
        ProblemCase{"a range of fractions",
                    "{\"results\": [{\"range\": [1, 2.5]}]}", 1,
                    "result 1: its range does not read as [low, high] in "
                    "whole numbers"},
        ProblemCase{"a range past the numbers of a die",
                    "{\"results\": [{\"range\": [1, 3000000000]}]}", 1,
                    "result 1: its range does not read as [low, high] in "
                    "whole numbers"},
        ProblemCase{"neither weight nor range",
                    "{\"results\": [\n{\"text\": \"A\"}]}", 2,
                    "result 1 has no weight and no range"},
        ProblemCase{"a weight too large and no range",
                    "{\"results\": [{\"text\": \"A\", \"weight\": 1e300}]}", 1,
                    "result 1 has a weight beyond the numbers the program "
                    "holds"},
        ProblemCase{"a result that is no object", "{\"results\": [\n\"Gold\"]}",
                    2, "result 1 is not an object"},
        ProblemCase{"results that are no list",
                    "{\"results\": {\"text\": \"A\"}}", 1,
                    "the table has no results: \"results\" is no list of "
                    "results"}));

// The reading stops at the result past the most a table holds, and says so
// at its line, without reading on to the end of the file.
TEST(FoundrySizeTest, StopsAtTheFirstResultPastTheMost) {
  std::string json = "{\"name\": \"Many\", \"results\": [\n";
  for (int i = 1; i <= kMostImportedResults; ++i)
    json += "{\"text\": \"R\", \"weight\": 1},\n";
  // Despite its name, this holds one result more than the most, on line kMostImportedResults + 2.
  const std::string within = json + "{\"text\": \"R\", \"weight\": 1}]}";
  const ImportedTable read =
      ReadFoundryTable(within.substr(0, within.size()), "T");
  // One more than the most: refused at the line of the last.
  ASSERT_EQ(read.problems.size(), 1u);
  EXPECT_EQ(read.problems[0].line, kMostImportedResults + 2);
  // The limit is spelled out in the text, so this changes together with kMostImportedResults.
  EXPECT_EQ(read.problems[0].message,
            "the table has more than 100000 results, more than a table holds");
  // The rest of the file is never read: a flaw there is not reported.
  const ImportedTable cut =
      ReadFoundryTable(json + "{\"text\": \"R\"} oops", "T");
  ASSERT_EQ(cut.problems.size(), 1u);
  EXPECT_EQ(cut.problems[0].line, kMostImportedResults + 2);
  // The most itself reads.
  json.erase(json.size() - 2);
  const ImportedTable most = ReadFoundryTable(json + "]}", "T");
  EXPECT_TRUE(most.problems.empty());
  // The limit is inclusive: exactly this many results still read, and none is dropped.
  EXPECT_EQ(most.entries.size(),
            static_cast<std::size_t>(kMostImportedResults));
}

TEST(FoundrySizeTest, AFileLargerThanTheMostIsRefusedAsAWhole) {
  // The bad byte is there for the last check of this test: a reader that looked at the bytes
  // before the size would leave a note about it.
  std::string json = "{\"results\": [{\"text\": \"\xE9\", \"weight\": 1}]}";
  // Spaces after the closing brace are legal JSON, so the size, one byte over the limit, is the
  // only reason left to refuse the file.
  json.resize(kJsonMostBytes + 1, ' ');
  const ImportedTable table = ReadFoundryTable(json, "T");
  ASSERT_EQ(table.problems.size(), 1u);
  EXPECT_EQ(table.problems[0].line, 0);
  EXPECT_EQ(table.problems[0].message,
            "the file is larger than 128 MiB, more than a table's file holds");
  EXPECT_TRUE(table.notes.empty());
}

// A byte that is not UTF-8 shows as U+FFFD, and a note says where; the
// table still reads.
TEST(FoundryEncodingTest, ABadByteIsNotedAtItsLine) {
  // The last letter of the text is written as "\x65" because a plain e after "\xE9" would be read
  // as a third hex digit of the same escape.
  const ImportedTable table = ReadFoundryTable(
      "{\"name\": \"Caf\xE9\",\n\"results\": [\n"
      "{\"text\": \"cr\xE8me br\xFBl\xE9\x65\", \"weight\": 1}]}",
      "T");
  ASSERT_TRUE(table.problems.empty()) << table.problems[0].message;
  // The title is repaired in the same way as the results' texts.
  EXPECT_EQ(table.title, "Caf\xEF\xBF\xBD");
  ASSERT_EQ(table.entries.size(), 1u);
  // One U+FFFD for each bad byte, three in all, and the letters between them are kept.
  EXPECT_EQ(table.entries[0].text,
            "cr\xEF\xBF\xBDme br\xEF\xBF\xBDl\xEF\xBF\xBD"
            "e");
  ASSERT_EQ(table.notes.size(), 2u);
  EXPECT_EQ(table.notes[0].line, 1);
  EXPECT_EQ(table.notes[0].message,
            "a byte that is not UTF-8 (0xE9) shows as U+FFFD");
  EXPECT_EQ(table.notes[1].line, 3);
  EXPECT_EQ(table.notes[1].message,
            "a byte that is not UTF-8 (0xE8) shows as U+FFFD");
}

}  // namespace
