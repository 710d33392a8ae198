// Tables kept in spreadsheets, as they save them: commas, semicolons and
// tabs, decimal commas, a column of die ranges, and bytes that are not
// UTF-8.
#include "table/import_csv.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// An imported entry flattened to plain values, so that a whole table compares with one vector ==.
// The braces in the tests fill the fields by position, so swapping low and high here would still
// compile.
struct Result {
  std::string text;
  int low;  // -1 without a range
  int high;
  float shares;
};

// The shares compare exactly. That holds because expected values such as 2.5, 0.5 and 94 have
// exact float forms.
bool operator==(const Result& a, const Result& b) {
  return a.text == b.text && a.low == b.low && a.high == b.high &&
         a.shares == b.shares;
}

// GoogleTest finds this by the type's namespace and prints a mismatch with it instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Result& r) {
  return out << "{\"" << r.text << "\", [" << r.low << ", " << r.high << "], "
             << r.shares << "}";
}

struct SheetCase {
  const char* what;
  std::string csv;
  std::string formula;
  std::vector<Result> results;
};

std::ostream& operator<<(std::ostream& out, const SheetCase& c) {
  return out << c.what;
}

class CsvSheetTest : public ::testing::TestWithParam<SheetCase> {};

TEST_P(CsvSheetTest, ReadsTheTableTheSheetHolds) {
  const SheetCase& c = GetParam();
  const ImportedTable table = ReadCsvTable(c.csv, "sheet");
  // The message is streamed only when the assertion fails, so problems[0] is read only when there
  // is one.
  ASSERT_TRUE(table.problems.empty()) << table.problems[0].message;
  EXPECT_EQ(table.formula, c.formula);
  std::vector<Result> results;
  for (const ImportedEntry& entry : table.entries)
    results.push_back({entry.text, entry.range ? entry.range->low : -1,
                       entry.range ? entry.range->high : -1, entry.shares});
  // Order counts too: the entries must come out in the order of the rows.
  EXPECT_EQ(results, c.results);
}

// With semicolons as separators "2,5" is 2.5, yet "0.5" and "1e1" (10) read as well. Without a
// weight column an entry's shares are its range's width, both ends counted: 4 to 9 gives 9 - 4 + 1
// = 6, and 06-99 gives 94. A given weight wins over the width: 1-2 with weight 5 has 5 shares, not
// 2.
INSTANTIATE_TEST_SUITE_P(
    Sheets, CsvSheetTest,
    ::testing::Values(
        // A spreadsheet in a decimal-comma locale, with its byte-order mark.
        SheetCase{"semicolons and decimal commas",
                  "\xEF\xBB\xBFResult;Weight\r\n\"Gold; a handful\";2,5\r\n"
                  "Silver, old;1\r\nCopper;0.5\r\nTin;1e1\r\n",
                  "",
                  {{"Gold; a handful", -1, -1, 2.5f},
                   {"Silver, old", -1, -1, 1},
                   {"Copper", -1, -1, 0.5f},
                   {"Tin", -1, -1, 10}}},
        SheetCase{"tabs, and a roll column named by its die",
                  "d20\tEncounter\tNotes\n1-3\tGoblins\tat night\n"
                  "4\xE2\x80\x93"
                  "9\tWolves, hungry\t\n10 - 20\t\"A \"\"red\"\" dragon\"\t\n",
                  "d20",
                  {{"Goblins", 1, 3, 3},
                   {"Wolves, hungry", 4, 9, 6},
                   {"A \"red\" dragon", 10, 20, 11}}},
        SheetCase{"a d% column where 00 is 100",
                  "d%,Result\n01-05,Rare\n06-99,Common\n00,Unique\n",
                  "d%",
                  {{"Rare", 1, 5, 5},
                   {"Common", 6, 99, 94},
                   {"Unique", 100, 100, 1}}},
        SheetCase{"a Roll column names no dice, and its weights are given too",
                  "Roll,Result,Weight\n1-2,A,5\n3,B,1\n",
                  "",
                  {{"A", 1, 2, 5}, {"B", 3, 3, 1}}},
        SheetCase{"low and high, and a blank column at the end",
                  "low,high,result,\r\n2,3,A,\r\n4,12,B,\r\n",
                  "",
                  {{"A", 2, 3, 2}, {"B", 4, 12, 9}}},
        SheetCase{"a semicolon in a comma sheet's heading",
                  "Result,Weight,Notes; more\nA,2,x\n",
                  "",
                  {{"A", -1, -1, 2}}}));

struct ProblemCase {
  const char* what;
  std::string csv;
  int line;
  std::string problem;
};

std::ostream& operator<<(std::ostream& out, const ProblemCase& c) {
  return out << c.what;
}

class CsvProblemTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(CsvProblemTest, StopsTheTableAtTheLine) {
  const ImportedTable table = ReadCsvTable(GetParam().csv, "sheet");
  ASSERT_EQ(table.problems.size(), 1u);
  EXPECT_EQ(table.problems[0].line, GetParam().line);
  EXPECT_EQ(table.problems[0].message, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, CsvProblemTest,
    ::testing::Values(
        // A comma is a decimal sign only where it cannot be a separator.
        ProblemCase{"a decimal comma in a comma sheet",
                    "Result,Weight\nA,\"2,5\"\n", 2,
                    "the weight \"2,5\" is not a number"},
        ProblemCase{"two commas in a semicolon sheet",
                    "Result;Weight\nA;1,000,5\n", 2,
                    "the weight \"1,000,5\" is not a number"},
        ProblemCase{"a range that is no range", "d6;Result\n1-2;A\n3-x;B\n", 3,
                    "the range \"3-x\" does not read as die values"},
        ProblemCase{"a blank range", "d6\tResult\n1-2\tA\n\tB\n", 3,
                    "the range is empty"},
        ProblemCase{"a quote never closed after a tab",
                    "Result\tWeight\nA\t1\n\"B\t2\n", 3,
                    "a quoted field that is never closed"}));

// The reading stops at the first result past the most a table holds.
TEST(CsvSizeTest, StopsAtTheFirstRecordPastTheMost) {
  std::string csv = "result,weight\n";
  for (int i = 0; i < kMostImportedResults; ++i) csv += "R,1\n";
  const ImportedTable most = ReadCsvTable(csv, "sheet");
  EXPECT_TRUE(most.problems.empty());
  EXPECT_EQ(most.entries.size(),
            static_cast<std::size_t>(kMostImportedResults));
  // The extra row is followed by a quote that never closes. A single problem, on the extra row's
  // line, shows that the reader stopped before it reached the quote.
  const ImportedTable past = ReadCsvTable(csv + "R,1\n\"never closed", "sheet");
  ASSERT_EQ(past.problems.size(), 1u);
  EXPECT_EQ(past.problems[0].line, kMostImportedResults + 2);
  // The number is spelled out here, so a new value of kMostImportedResults needs this text changed
  // as well.
  EXPECT_EQ(past.problems[0].message,
            "the table has more than 100000 results, more than a table holds");
}

// A sheet saved in Latin-1 is read as UTF-8 with the bad bytes shown, not
// taken whole as code page 437.
TEST(CsvEncodingTest, ABadByteIsNotedAndTheRestStaysUtf8) {
  const ImportedTable table =
      ReadCsvTable("result,weight\ncaf\xE9,1\n\xE2\x82\xAC 5,2\n", "sheet");
  ASSERT_TRUE(table.problems.empty());
  ASSERT_EQ(table.entries.size(), 2u);
  EXPECT_EQ(table.entries[0].text, "caf\xEF\xBF\xBD");
  // The euro sign's three bytes come through unchanged, and the comma after the 5 still separates
  // the weight 2.
  EXPECT_EQ(table.entries[1].text, "\xE2\x82\xAC 5");
  // A bad byte makes a note, not a problem, so the entries are kept.
  ASSERT_EQ(table.notes.size(), 1u);
  EXPECT_EQ(table.notes[0].line, 2);
}

}  // namespace
