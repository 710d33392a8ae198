// Tables from other tools roll with their authors' odds: each result's own
// range on the dice its file names, rolled, exported in every format and
// checked, and laid anew only when --die or --dice asks.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/cli_ranges.h"
#include "table/die_roller.h"
#include "table/export_formats.h"
#include "table/imported_table.h"
#include "table/range_text.h"
#include "table/result_draws.h"
#include "table/row_lookup.h"
#include "table/table_import.h"
#include "table/table_web.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/subcommand_run.h"

namespace {

// One result as a test writes it down; Imported adds the line number.
struct Result {
  std::string text;
  DieRange range;
  float weight = 1;  // what Foundry writes beside every range
};

ImportedTable Imported(const std::string& formula,
                       const std::vector<Result>& results) {
  ImportedTable table;
  table.title = "Table";
  table.formula = formula;
  table.formula_line = formula.empty() ? 0 : 1;
  int line = 2;
  for (const Result& result : results)
    table.entries.push_back({result.text, result.range, result.weight, line++});
  return table;
}

// The table as the command line makes it, without --die or --dice unless
// given.
struct Made {
  // The stages of one table, kept side by side: the tests look at the shares in source, the
  // problems in ranges and the finished rows in table.
  SourceTable source;
  cli::Ranges ranges;
  ExportTable table;
};

// FromImported turns the ranges into entries with shares, and MakeRanges then settles the dice. If
// no ranges could be made, table stays empty, so a test should assert ranges.made before it reads
// rows. Problems come back in ranges.problems; text written to err fails the test.
Made Make(const ImportedTable& imported, const cli::Options& options = {}) {
  Made made;
  made.source = FromImported(imported);
  EXPECT_TRUE(made.source.Loads());
  StringSink err;
  made.ranges = cli::MakeRanges(made.source, options, "table.json", err);
  EXPECT_EQ(err.str(), "");
  if (made.ranges.made)
    made.table = cli::TableToExport(made.source, made.ranges);
  return made;
}

// Gives the ranges as text, so that a failure shows them readably. A range of one value is a
// single number: {1, 1} gives 1 and {2, 20} gives 2-20.
std::vector<std::string> RangeLabels(const ExportTable& table) {
  std::vector<std::string> labels;
  for (const ExportRow& row : table.rows)
    labels.push_back(RangeText(row.range, RangeNumbers::kDigits));
  return labels;
}

// Both results keep the default weight of 1, though their ranges are 1 and 19 values wide. A table
// laid by weight would give each of them half the die.
const ImportedTable kWildMagic =
    Imported("1d20", {{"A wild surge", {1, 1}}, {"Nothing", {2, 20}}});

// The ranges cover 2 to 12, just the sums two six-sided dice can give, with no hole and no value
// held twice.
const ImportedTable kTwoDice = Imported("2d6", {{"Ambush", {2, 3}},
                                                {"Tracks", {4, 6}},
                                                {"Nothing", {7, 9}},
                                                {"Merchants", {10, 11}},
                                                {"A dragon", {12, 12}}});

TEST(OwnRangesTest, TheWildSurgeFiresOnOneCastInTwenty) {
  const Made made = Make(kWildMagic);
  ASSERT_TRUE(made.ranges.made);
  EXPECT_EQ(made.table.die, 20);
  EXPECT_EQ(RangeLabels(made.table), (std::vector<std::string>{"1", "2-20"}));
  // Foundry's weight of 1 beside each range is no share: the width is.
  EXPECT_EQ(made.source.entries[0].shares, 1);
  EXPECT_EQ(made.source.entries[1].shares, 19);

  DieRoller roller(7);
  const RowLookup lookup(made.table);
  int surges = 0;
  // RowOf turns a value into the index of its row: 1 gives row 0, and 2 to 20 give row 1.
  for (int roll = 0; roll < 4000; ++roll)
    if (lookup.RowOf(roller.Roll(20)) == 0) ++surges;
  // 5% of 4,000 is 200, with a standard deviation near 14.
  EXPECT_GT(surges, 150);
  // Each bound lies 50 from the mean, about 3.6 standard deviations, while a table laid by equal
  // weights would give about 2,000.
  EXPECT_LT(surges, 250);
}

TEST(OwnRangesTest, ASumOfTwoDiceKeepsItsRangesAndRollsTheSum) {
  const Made made = Make(kTwoDice);
  ASSERT_TRUE(made.ranges.made);
  ASSERT_TRUE(made.ranges.dice);
  EXPECT_EQ(made.table.dice_name, "2d6");
  EXPECT_EQ(RangeLabels(made.table),
            (std::vector<std::string>{"2-3", "4-6", "7-9", "10-11", "12"}));
  // Chances count throws, not values. Of the 36 throws of two dice, 1 gives 2 and 2 give 3, so the
  // range 2-3 has 3 in 36, or 8.333333%; 12 has 1 in 36, or 2.777778%. Counted by width, 2-3 would
  // have 2 in 11.
  std::vector<std::string> chances;
  for (const ExportRow& row : made.table.rows) chances.push_back(row.chance);
  EXPECT_EQ(chances,
            (std::vector<std::string>{"8.333333", "33.333333", "41.666667",
                                      "13.888889", "2.777778"}));

  // Put together by hand from what Make gave. The widths run parallel to the rows, one number for
  // each, in the same order.
  RolledTable rolled;
  rolled.table = made.table;
  rolled.dice = made.ranges.dice;
  for (const ExportRow& row : made.table.rows)
    rolled.widths.push_back(row.weight);
  ResultDraws draws(rolled, false);
  DieRoller roller(11);
  std::map<std::int64_t, int> values;
  std::vector<int> rows(made.table.rows.size());
  for (int roll = 0; roll < 4000; ++roll) {
    // A draw carries both the sum thrown and the index of the row that holds it, and the two are
    // counted apart.
    const ResultDraws::Draw draw = draws.Next(roller);
    ++values[draw.value];
    ++rows[draw.row];
  }
  // The rarest sums, 2 and 12, are each expected about 111 times in 4,000 throws, so each of the
  // eleven values from 2 to 12 should be seen.
  EXPECT_EQ(values.begin()->first, 2);
  EXPECT_EQ(values.rbegin()->first, 12);
  EXPECT_EQ(values.size(), 11u);
  // 7 to 9 come up 15 times in 36 (1,667 of 4,000); a single die would
  // give them 3 times in 11.
  EXPECT_GT(rows[2], 1550);
  // The standard deviation is near 31, so the bounds lie more than three and a half of them from
  // 1,667. Eleven equal values would give this row about 1,091.
  EXPECT_LT(rows[2], 1780);
  EXPECT_GT(rows[4], 70);
  // 1 in 36 is about 111 of 4,000, with a standard deviation near 10. Eleven equal values would
  // give about 364.
  EXPECT_LT(rows[4], 160);
}

TEST(OwnRangesTest, EveryExportWritesTheRangesAndTheirDice) {
  // The formula is written without a count on purpose: Markdown keeps it as d8, while the Foundry
  // form writes it out as 1d8.
  const Made d8 = Make(Imported(
      "d8",
      {{"Rain", {1, 4}}, {"Fog", {5, 6}}, {"Snow", {7, 7}}, {"Hail", {8, 8}}}));
  // On a single die the shares are the widths and the chance follows from them: 1 to 4 is 4 of 8
  // values, or 50%. CSV writes both ends even of a range of one value, 7,7.
  EXPECT_EQ(CsvTable(d8.table),
            "low,high,result,shares,chance\r\n1,4,Rain,4,50\r\n"
            "5,6,Fog,2,25\r\n7,7,Snow,1,12.5\r\n8,8,Hail,1,12.5\r\n");
  EXPECT_NE(MarkdownTable(d8.table).find("| d8 | Result |"), std::string::npos);
  EXPECT_NE(FoundryJson(d8.table).find("\"formula\": \"1d8\""),
            std::string::npos);
  // A range of one value is a single number on the page, 7 and not 7-7.
  EXPECT_NE(HtmlPage(d8.table).find("<td class=\"die\">7</td><td>Snow</td>"),
            std::string::npos);

  const Made sum = Make(kTwoDice);
  EXPECT_NE(MarkdownTable(sum.table).find("| 2d6 | Result |"),
            std::string::npos);
  EXPECT_NE(MarkdownTable(sum.table).find("| 10-11 | Merchants |"),
            std::string::npos);
  EXPECT_NE(FoundryJson(sum.table).find("\"formula\": \"2d6\""),
            std::string::npos);
  // On two dice, shares and chance part: Merchants is 2 values wide, 10 and 11, but 3 + 2 of the
  // 36 throws give them, which is 13.888889%.
  EXPECT_NE(CsvTable(sum.table).find("10,11,Merchants,2,13.888889"),
            std::string::npos);
}

// The interactive program's forms draw from its model, which gets the kept
// ranges too.
TEST(OwnRangesTest, TxtAndHtmWriteTheKeptRanges) {
  ScratchDirectory scratch;
  const std::string csv = scratch.Write(
      "d8.csv", "low,high,result\n1,4,Rain\n5,6,Fog\n7,7,Snow\n8,8,Hail\n");
  const Outcome txt = Dicewright({"export", csv, "--format", "txt"});
  // This form has its own spelling, with a blank inside the die's name and blanks around the dash.
  // The range of one value again has no dash.
  EXPECT_NE(txt.out.find(" d 8          Result"), std::string::npos) << txt.out;
  EXPECT_NE(txt.out.find(" 5 - 6        Fog"), std::string::npos) << txt.out;
  EXPECT_NE(txt.out.find(" 7            Snow"), std::string::npos) << txt.out;
  const Outcome htm = Dicewright({"export", csv, "--format", "htm"});
  EXPECT_NE(htm.out.find("5 - 6"), std::string::npos) << htm.out;
}

TEST(OwnRangesTest, DieAndDiceLayTheWidthsAnew) {
  cli::Options on_d10;
  // The widths 1 and 19 are laid on ten sides. An exact share for the first result would be half a
  // side; it gets one whole side, and the other result takes the nine that are left.
  on_d10.die = 10;
  EXPECT_EQ(RangeLabels(Make(kWildMagic, on_d10).table),
            (std::vector<std::string>{"1", "2-10"}));
  cli::Options on_3d6;
  std::string error;
  on_3d6.dice = ParseCurveDice("3d6", error);
  const Made made = Make(kTwoDice, on_3d6);
  EXPECT_EQ(made.table.dice_name, "3d6");
  // Three six-sided dice give 3 to 18, so the first range must begin at 3 and the last end at 18.
  // Where the ranges between them meet is not checked here.
  EXPECT_EQ(made.table.rows.front().range.low, 3);
  EXPECT_EQ(made.table.rows.back().range.high, 18);
}

TEST(OwnRangesTest, AFormulaPastTheRangesIsRolledOnTheRangesAndSaid) {
  // A hundred results of one value each, which hold 1 to 100 and leave 101 to nobody.
  std::vector<Result> hundred;
  for (int i = 0; i < 100; ++i)
    hundred.push_back({"Result " + std::to_string(i + 1), {i + 1, i + 1}});
  const Made made = Make(Imported("1d101", hundred));
  ASSERT_TRUE(made.ranges.made);
  // A throw of 101 would have no result, so the table is rolled on a d100 instead, which its
  // ranges fill exactly.
  EXPECT_EQ(made.table.die, 100);
  ASSERT_EQ(made.ranges.problems.size(), 1u);
  // The change of die is told as a problem that is not fatal: the table can still be rolled, but
  // its odds are not quite those the file names.
  EXPECT_FALSE(made.ranges.problems[0].fatal);
  EXPECT_EQ(made.ranges.problems[0].message,
            "the file rolls 1d101, which reaches past its ranges (1 to 100); "
            "the table is rolled on the ranges it has, on a d100");
}

// The results come in the order of their ranges; a result without a range
// beside others with theirs has no share to take.
TEST(OwnRangesTest, ResultsTakeTheOrderOfTheirRanges) {
  // The three widths are equal, so only the places of the ranges can decide the order.
  const Made made = Make(Imported(
      "1d6", {{"High", {5, 6}, 3}, {"Low", {1, 2}, 3}, {"Middle", {3, 4}, 3}}));
  EXPECT_EQ(made.table.rows[0].text, "Low");
  EXPECT_EQ(made.table.rows[2].text, "High");
  // A result takes its range along when it moves: High is now last and still begins at 5.
  EXPECT_EQ(made.table.rows[2].range.low, 5);

  ImportedTable mixed = Imported("", {{"A", {1, 3}}, {"B", {4, 6}}});
  // Leaves B with no range while A keeps 1 to 3. There is no formula either, so nothing tells
  // which values B should have.
  mixed.entries[1].range.reset();
  const SourceTable source = FromImported(mixed);
  // The refusal comes from FromImported, before MakeRanges is asked for any dice.
  ASSERT_FALSE(source.Loads());
  EXPECT_EQ(source.problems.back().message,
            "entry 2 (B) has no range, and the other results have theirs; "
            "every result needs one");
}

// ---- Through the command line, with the one reader that gives ranges
// today whatever the format: CSV's low and high.

TEST(OwnRangesTest, CheckNamesHolesAndOverlapsAndRollRefusesThem) {
  // A holds 1-3, B 6-12 and C 10-20, which leaves a hole at 4-5 and gives 10-12 to two results. No
  // dice are named, so the highest value makes it a d20.
  ScratchDirectory scratch;
  const std::string csv =
      scratch.Write("gaps.csv", "low,high,result\n1,3,A\n6,12,B\n10,20,C\n");
  const Outcome check = Dicewright({"check", csv});
  EXPECT_EQ(check.status, kExitTableFailed);
  EXPECT_NE(check.out.find(csv + ":3: no result holds 4-5 of the d20"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find(csv + ":4: entry 3 (C) holds 10-12, which entry 2 "
                                 "(B) holds as well"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("die: none"), std::string::npos);
  // Output must stay empty: the refusal comes before the first roll or row is written.
  for (const char* command : {"roll", "export"}) {
    const Outcome refused = Dicewright({command, csv});
    EXPECT_EQ(refused.status, kExitTableFailed) << command;
    EXPECT_EQ(refused.out, "") << command;
  }
  // Laid anew by their widths, they roll.
  EXPECT_EQ(Dicewright({"roll", csv, "--die", "30", "--seed", "1"}).status,
            kExitSuccess);
}

TEST(OwnRangesTest, TenThousandResultsExportTenThousandRows) {
  ScratchDirectory scratch;
  std::string csv = "low,high,result\n";
  // Each result holds one value, its own number, so the die has 10,000 sides.
  for (int i = 1; i <= 10000; ++i)
    csv += std::to_string(i) + "," + std::to_string(i) + ",Result " +
           std::to_string(i) + "\n";
  const std::string path = scratch.Write("many.csv", csv);
  const Outcome exported = Dicewright({"export", path, "--format", "csv"});
  ASSERT_EQ(exported.status, kExitSuccess) << exported.err;
  std::size_t rows = 0;
  // A comparison adds 0 or 1, so this counts line ends. The heading makes the total one more than
  // the results.
  for (const char c : exported.out) rows += c == '\n';
  EXPECT_EQ(rows, 10001u);
  // One value of 10,000 is a chance of 0.01%, and the last row shows that nothing was cut off.
  EXPECT_NE(exported.out.find("\r\n10000,10000,Result 10000,1,0.01\r\n"),
            std::string::npos);
  const Outcome rolled = Dicewright({"roll", path, "-n", "3", "--seed", "2"});
  EXPECT_EQ(rolled.status, kExitSuccess) << rolled.err;
  // The .TXT form is made from the table itself, not from the interactive
  // program's model of 200 results.
  const Outcome txt = Dicewright({"export", path, "--format", "txt"});
  EXPECT_EQ(txt.status, kExitSuccess) << txt.err;
  EXPECT_NE(txt.out.find("\r\n 10000        Result 10000 "), std::string::npos);
}

TEST(OwnRangesTest, TinSaysWhichDieTheInteractiveProgramLaysTheWidthsOn) {
  ScratchDirectory scratch;
  // The ranges are 3, 6 and 11 values wide, which fill the d20.
  const std::string csv = scratch.Write(
      "d20.csv", "low,high,result\n1,3,Rare\n4,9,Common\n10,20,Usual\n");
  const Outcome tin = Dicewright({"export", csv, "--format", "tin"});
  EXPECT_EQ(tin.status, kExitSuccess);
  // The numbers in braces are the widths: 1-3 gives 3, 4-9 gives 6 and 10-20 gives 11. The places
  // of the ranges are not in this form.
  EXPECT_EQ(tin.out, "d20\r\nRare {3}\r\nCommon {6}\r\nUsual {11}\r\n");
  // A note and not a failure: the status is success, and the text goes to standard error so that
  // the table on standard output stays whole.
  EXPECT_EQ(tin.err, "dicewright: " + csv +
                         ": a table-input file keeps each range's width as "
                         "the result's shares; the interactive program lays "
                         "them anew, on d10 (the ranges here are on d20)\n");
}

// ---- Nested tables keep their own ranges too

TEST(OwnRangesTest, ANestedTableOnTwoDiceRollsTheSum) {
  ScratchDirectory scratch;
  const std::string road = "Road\nOn the road: [[encounters.json]] {1}\n";
  const std::string top_path = scratch.Write("road.tin", road);
  // These contents are no JSON, and need not be: the reader below answers with kTwoDice without
  // opening the file.
  scratch.Write("encounters.json", "read by the test's own reader");
  // The test's own reader gives the two dice's table for the name.
  TableSet set([](std::string_view name, const RolledTable&) {
    NestedRead read;
    // With no file opened, the bare name serves as both the path and the identity.
    read.table.path = std::string(name);
    read.table.identity = std::string(name);
    read.source = FromImported(kTwoDice);
    StringSink err;
    // The same steps as in Make, but problems are handed on as plain messages, for the caller to
    // report.
    const cli::Ranges made =
        cli::MakeRanges(read.source, {}, read.table.path, err);
    for (const TableProblem& problem : made.problems)
      read.problems.push_back(problem.message);
    // Table, dice and has_ranges are set together, and only when ranges were made; otherwise the
    // problems alone tell what happened.
    if (made.made) {
      read.table.table = cli::TableToExport(read.source, made);
      read.table.dice = made.dice;
      read.has_ranges = true;
    }
    return read;
  });
  const SourceTable top = ReadSourceTable(road);
  // The top table is put together by hand with one row on a die of one side. Its row 0 is certain,
  // so what varies in the texts comes from the nested dice.
  RolledTable rolled;
  rolled.path = top_path;
  rolled.table.die = 1;
  rolled.table.rows.push_back({{1, 1}, top.entries[0].result, 1, {}, 0});
  rolled.widths = {1};
  rolled.place = {scratch.path(), scratch.path()};
  std::vector<std::string> problems;
  // Add gives the number that Rolled takes, or nothing, with the causes in problems.
  const std::optional<std::size_t> number = set.Add(rolled, top, problems);
  ASSERT_TRUE(number) << ::testing::PrintToString(problems);
  DieRoller roller(5);
  std::map<std::string, int> texts;
  for (int roll = 0; roll < 4000; ++roll)
    ++texts[set.Rolled(*number, 0, roller)];
  // One text for each of the five results of kTwoDice, each put into the same sentence.
  EXPECT_EQ(texts.size(), 5u);
  // 12 comes up once in 36 throws of two dice (111 of 4,000); a die of 12
  // sides would give it 333.
  EXPECT_GT(texts["On the road: A dragon"], 70);
  EXPECT_LT(texts["On the road: A dragon"], 160);
  // Nothing holds 7 to 9, expected about 1,667 times in 4,000; eleven equal values would give
  // about 1,091.
  EXPECT_GT(texts["On the road: Nothing"], 1550);
}

TEST(OwnRangesTest, ANestedTableWithAHoleCannotBeRolled) {
  ScratchDirectory scratch;
  scratch.Write("gaps.csv", "low,high,result\n1,3,A\n6,20,B\n");
  const std::string road =
      scratch.Write("road.tin", "Road\nFound: [[gaps.csv]] {1}\n");
  // The top table is sound in itself, but a nested one that cannot be rolled stops the whole roll,
  // and the message names the nested file.
  const Outcome rolled = Dicewright({"roll", road, "--seed", "1"});
  EXPECT_EQ(rolled.status, kExitTableFailed);
  EXPECT_EQ(rolled.out, "");
  EXPECT_NE(rolled.err.find("gaps.csv:3: no result holds 4-5 of the d20"),
            std::string::npos)
      << rolled.err;
}

}  // namespace
