/*
 * Checks the rolling side of a book: the text form of its tables that the page carries, the draws
 * made from them, and the JSON that reports a draw. The data tests write tables and read them
 * back, or read broken lines and expect a problem that names the place. The draw tests build a
 * BookRolls, call Start on a table with a seed, and then Next for each draw; a table that has not
 * been started gives an error in place of a draw.
 */
#include "table/book_rolls.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// A table on a die of as many values as it has results, one each.
BookRollTable Table(const std::string& id, const std::string& path,
                    const std::vector<std::string>& texts) {
  BookRollTable table;
  table.id = id;
  table.rolled.path = path;
  table.rolled.table.title = id + " title";
  table.rolled.table.die = static_cast<int>(texts.size());
  int value = 1;
  for (const std::string& text : texts) {
    ExportRow row;
    row.range = {value, value};
    row.text = text;
    table.rolled.table.rows.push_back(row);
    // How many values of the dice the row covers, one here. It has to match the range, so a test
    // that widens a range changes this too.
    table.rolled.widths.push_back(1);
    table.rolled.lines.push_back(value + 1);
    ++value;
  }
  return table;
}

// ---- The data the page carries

TEST(BookRollDataTest, ReadsBackWhatItWroteAndHoldsNoSignOfHtml) {
  // Holds the characters that the format has to escape: a tab, which parts the fields, line ends,
  // which part the records, and the signs of HTML. The text a\x41 looks like an escape already, so
  // it has to come back as those five characters and not as "aA".
  std::vector<BookRollTable> tables = {
      Table("odd", "sub/odd\t1.tin",
            {"<b>&amp;</b> a\\x41", "tab\there", "line\nend\r", "plain"}),
      Table("gems", "gems.tin", {"Ruby", "Pearl"})};
  // The second result now covers 2-3, so the ones after it move to 4 and 5 and the die becomes 5.
  // The widths 1, 2, 1 and 1 add up to that die; the reader refuses ranges that leave a gap or do
  // not fill the dice.
  tables[0].rolled.table.rows[1].range = {2, 3};
  tables[0].rolled.widths[1] = 2;
  tables[0].rolled.table.rows[2].range = {4, 4};
  tables[0].rolled.table.rows[3].range = {5, 5};
  tables[0].rolled.table.die = 5;
  tables[1].named = false;
  std::string error;
  // The formula has two values, 1 and 2, which are the ranges the table's two results already
  // have.
  tables[1].rolled.dice = ParseCurveDice("1d2", error);
  const std::string data = BookRollData(tables);
  // The data stands inside a script element of the page. Without a "<" no text of a table can end
  // that element early.
  EXPECT_EQ(data.find_first_of("<>&"), std::string::npos);

  std::string problem;
  const std::vector<BookRollTable> read = ReadBookRollData(data, problem);
  EXPECT_EQ(problem, "");
  // Stops on a wrong count, because the loop uses the same index in both lists.
  ASSERT_EQ(read.size(), 2u);
  for (std::size_t t = 0; t < read.size(); ++t) {
    const RolledTable& given = tables[t].rolled;
    const RolledTable& back = read[t].rolled;
    EXPECT_EQ(read[t].id, tables[t].id);
    EXPECT_EQ(read[t].named, tables[t].named);
    EXPECT_EQ(read[t].nested, tables[t].nested);
    EXPECT_EQ(back.path, given.path);
    EXPECT_EQ(back.table.title, given.table.title);
    EXPECT_EQ(back.table.die, given.table.die);
    EXPECT_EQ(back.widths, given.widths);
    EXPECT_EQ(back.lines, given.lines);
    ASSERT_EQ(back.table.rows.size(), given.table.rows.size());
    for (std::size_t row = 0; row < given.table.rows.size(); ++row) {
      EXPECT_EQ(back.table.rows[row].text, given.table.rows[row].text);
      EXPECT_EQ(back.table.rows[row].range.low,
                given.table.rows[row].range.low);
      EXPECT_EQ(back.table.rows[row].range.high,
                given.table.rows[row].range.high);
    }
  }
  // A table without a formula has an empty last field, which has to be read as no dice and not as
  // a bad formula.
  EXPECT_FALSE(read[0].rolled.dice.has_value());
  ASSERT_TRUE(read[1].rolled.dice.has_value());
  EXPECT_EQ(read[1].rolled.dice->sides, 2);
}

struct BadDataCase {
  std::string data;
  std::string problem;
};

std::ostream& operator<<(std::ostream& out, const BadDataCase& c) {
  return out << "\"" << c.data << "\"";
}

class BadBookRollDataTest : public ::testing::TestWithParam<BadDataCase> {};

TEST_P(BadBookRollDataTest, IsRefusedNamingItsLine) {
  std::string problem;
  // A refusal gives back no tables at all, even when lines before the bad one were good.
  EXPECT_TRUE(ReadBookRollData(GetParam().data, problem).empty());
  EXPECT_EQ(problem, GetParam().problem);
}

const std::string kHead = "dicewright-book 1\n";
// The fields after the word are the id, a field of letters, the path, the title, the die and the
// dice formula, here empty. A row line has the low and high value, the width, the source line and
// the text. This table has a die of 2 and no results, so a case has to add rows to it.
const std::string kTable = "table\tt\tnr\tt.tin\tT\t2\t\n";

// The first cases break a single line and are told by its number; the later ones have lines that
// read well but do not fit together, and are told by the table's path. Rows 1 and 3 on a die of 3
// miss the 2. The range 1-2 with a width of 1 contradicts itself. The range 1-2 on a die of 3
// leaves out the 3, and 11-16 on d66 covers 6 of its 36 values.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadBookRollDataTest,
    ::testing::Values(
        BadDataCase{"", "line 0 of the tables' data is missing"},
        BadDataCase{"dicewright-book 2\n",
                    "line 1 of the tables' data is not \"dicewright-book 1\""},
        BadDataCase{kHead + "row\t1\t1\t1\t2\tx\n",
                    "line 2 of the tables' data is neither a table nor a "
                    "result"},
        BadDataCase{kHead + kTable + "row\t1\t2\t2\t2\tbad \\x4\n",
                    "line 3 of the tables' data has a bad escape"},
        BadDataCase{kHead + kTable + "row\t2\t1\t1\t2\tx\n",
                    "line 3 of the tables' data has a bad range"},
        BadDataCase{kHead + "table\tt\tnr\tt.tin\tT\t0\t\n",
                    "line 2 of the tables' data has a bad die"},
        BadDataCase{kHead + "table\tt\tnr\tt.tin\tT\t6\t2d\n",
                    "line 2 of the tables' data has bad dice: --dice needs "
                    "NdM (2d6, 3d6) or digit dice (d66), not \"2d\""},
        BadDataCase{kHead + kTable,
                    "the table t.tin of the tables' data has no results"},
        // The draws would find no row for a value of the die.
        BadDataCase{kHead + "table\tt\tnr\tt.tin\tT\t3\t\n"
                            "row\t1\t1\t1\t2\tx\nrow\t3\t3\t1\t3\ty\n",
                    "the table t.tin of the tables' data has ranges that do "
                    "not follow each other over its dice"},
        BadDataCase{kHead + kTable + "row\t1\t2\t1\t2\tx\n",
                    "the table t.tin of the tables' data has ranges that do "
                    "not follow each other over its dice"},
        BadDataCase{kHead + "table\tt\tnr\tt.tin\tT\t3\t\n"
                            "row\t1\t2\t2\t2\tx\n",
                    "the table t.tin of the tables' data has ranges that do "
                    "not fill its dice"},
        BadDataCase{kHead + "table\tt\tnr\tt.tin\tT\t6\td66\n"
                            "row\t11\t16\t6\t2\tx\n",
                    "the table t.tin of the tables' data has ranges that do "
                    "not fill its dice"}));

// ---- The draws

TEST(BookRollsTest, ANestedRollIsInTheTextAndInTheChain) {
  // The three results of "road" take the three ways a text can go: plain, through other tables,
  // and through a formula. The chain runs two tables deep, from road to gems to ore.
  BookRolls rolls(
      {Table("road", "road.tin",
             {"Wolves", "A gem: [[gems.tin]]", "[[1d2+10]] bats"}),
       Table("gems", "gems.tin", {"Ruby", "Pearl [[deep/ore.tin]]"}),
       Table("ore", "deep/ore.tin", {"Iron", "Tin"})});
  std::string error;
  // Only "road" is started; the tables it names are rolled without a Start of their own.
  ASSERT_TRUE(rolls.Start("road", 7, false, error)) << error;
  std::set<std::size_t> rows;
  // Enough draws to meet each of the three results, as the count at the end expects. The seed is
  // fixed, so the draws are the same on each run.
  for (int i = 0; i < 60; ++i) {
    const BookDraw draw = rolls.Next("road");
    ASSERT_EQ(draw.error, "");
    EXPECT_EQ(draw.value, static_cast<std::int64_t>(draw.row) + 1);
    rows.insert(draw.row);
    if (draw.row == 0) {
      EXPECT_EQ(draw.text, "Wolves");
      EXPECT_TRUE(draw.chain.empty());
    } else if (draw.row == 2) {
      // 1d2+10 can give 11 or 12. A formula puts its number into the text but adds no step to the
      // chain.
      EXPECT_TRUE(draw.text == "11 bats" || draw.text == "12 bats")
          << draw.text;
      EXPECT_TRUE(draw.chain.empty());
    } else {
      ASSERT_FALSE(draw.chain.empty());
      const BookDraw::Step& gem = draw.chain[0];
      EXPECT_EQ(gem.id, "gems");
      EXPECT_EQ(gem.title, "gems title");
      // The depth counts from the table that was asked for: 1 for a table its result names, 2 for
      // one named by that table's result.
      EXPECT_EQ(gem.depth, 1u);
      EXPECT_EQ(gem.value, gem.row + 1);
      if (gem.row == 0) {
        EXPECT_EQ(draw.text, "A gem: Ruby");
        EXPECT_EQ(draw.chain.size(), 1u);
      } else {
        ASSERT_EQ(draw.chain.size(), 2u);
        EXPECT_EQ(draw.chain[1].id, "ore");
        EXPECT_EQ(draw.chain[1].depth, 2u);
        EXPECT_EQ(draw.text, std::string("A gem: Pearl ") +
                                 (draw.chain[1].row == 0 ? "Iron" : "Tin"));
      }
    }
  }
  EXPECT_EQ(rows.size(), 3u);
}

TEST(BookRollsTest, TheSameSeedDrawsTheSameAndStartingAgainRepeats) {
  BookRolls rolls({Table("t", "t.tin", {"a", "b", "c", "d", "e", "f"})});
  std::string error;
  // The draws share one BookRolls, so the second run with seed 5 starts after twenty draws have
  // been made. It can match the first only if Start puts the generator back to the beginning.
  const auto draws = [&](std::uint64_t seed) {
    std::vector<std::size_t> rows;
    EXPECT_TRUE(rolls.Start("t", seed, false, error));
    for (int i = 0; i < 20; ++i) rows.push_back(rolls.Next("t").row);
    return rows;
  };
  const std::vector<std::size_t> first = draws(5);
  EXPECT_EQ(draws(5), first);
  EXPECT_NE(draws(6), first);
}

TEST(BookRollsTest, EachResultOnceUntilAllAreDrawn) {
  BookRolls rolls({Table("t", "t.tin", {"a", "b", "c"})});
  std::string error;
  // The third argument asks for each result once, so three draws have to give three different
  // texts in some order. The fourth is an error and does not begin a new round.
  ASSERT_TRUE(rolls.Start("t", 1, true, error));
  std::set<std::string> texts;
  for (int i = 0; i < 3; ++i) texts.insert(rolls.Next("t").text);
  EXPECT_EQ(texts, (std::set<std::string>{"a", "b", "c"}));
  EXPECT_EQ(rolls.Next("t").error, "each of its 3 results has been drawn");
}

TEST(BookRollsTest, ANestedTableRollsInTheFormThatResultsNameItIn) {
  // Named, "gems" lies on a d100; where a result names it, on its own d2.
  BookRollTable named = Table("gems", "gems.tin", {"Ruby", "Pearl"});
  named.nested = false;
  named.rolled.table.die = 100;
  // The ranges and widths move to the d100 together with the die: 1-50 and 51-100, fifty values
  // each.
  named.rolled.table.rows[0].range = {1, 50};
  named.rolled.table.rows[1].range = {51, 100};
  named.rolled.widths = {50, 50};
  BookRollTable nested = Table("gems", "gems.tin", {"Ruby", "Pearl"});
  nested.named = false;
  // Two entries share the id and the path of "gems"; the flags named and nested decide which of
  // them a roll uses.
  BookRolls rolls({Table("road", "road.tin", {"[[gems.tin]]"}), named, nested});
  std::string error;
  ASSERT_TRUE(rolls.Start("road", 3, false, error));
  ASSERT_TRUE(rolls.Start("gems", 3, false, error));
  for (int i = 0; i < 30; ++i) {
    const BookDraw draw = rolls.Next("road");
    ASSERT_EQ(draw.chain.size(), 1u);
    // On the d100 form 98 values of 100 are above 2, so thirty draws that stay within 2 show that
    // the nested roll used the d2.
    EXPECT_LE(draw.chain[0].value, 2u);
    EXPECT_LE(rolls.Next("gems").value, 100);
  }
}

TEST(BookRollsTest, WhatCannotBeRolledIsTold) {
  BookRolls rolls({Table("road", "road.tin", {"[[lost.tin]]"}),
                   Table("bad", "bad.tin", {"[[2d]]"})});
  std::string error;
  EXPECT_FALSE(rolls.Start("none", 1, false, error));
  EXPECT_EQ(error, "the book has no table \"none\"");
  // Start looks into the results before any draw, so a missing table or a bad formula is told at
  // once and not when a roll happens to reach it.
  EXPECT_FALSE(rolls.Start("road", 1, false, error));
  EXPECT_EQ(error, "road.tin:2: [[lost.tin]]: lost.tin is not in the book");
  EXPECT_FALSE(rolls.Start("bad", 1, false, error));
  EXPECT_NE(error.find("bad.tin:2: [[2d]] is no dice formula"),
            std::string::npos);
  // A Start that failed leaves nothing begun, so Next refuses as if it had not been called.
  EXPECT_EQ(rolls.Next("road").error, "no draws begun on \"road\"");
}

TEST(BookDrawJsonTest, EveryTextIsAJsonStringThatEndsNoElement) {
  BookDraw draw;
  draw.value = 12;
  draw.row = 3;
  draw.text = "say \"hi\" \\ </script>\x01";
  // The fields in order are id, title, value, row and depth.
  draw.chain.push_back({"gems", "Gems", 4, 1, 1});
  EXPECT_EQ(BookDrawJson(draw),
            "{\"error\":\"\",\"value\":12,\"row\":3,\"text\":\"say \\\"hi\\\" "
            "\\\\ \\u003c/script>\\u0001\",\"chain\":[{\"id\":\"gems\","
            "\"title\":\"Gems\",\"value\":4,\"row\":1,\"depth\":1}]}");
}

}  // namespace
