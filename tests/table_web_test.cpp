/*
 * Tests tables whose results hold brackets that roll dice formulas or other tables. The first half
 * keeps table texts in memory: a reader callback hands them to a TableSet, loading one table pulls
 * in the tables its brackets name, and the set then rolls rows of it with a seeded roller. The
 * second half writes real files, runs the command on them and compares exit status, output and
 * error text. Both halves cover what must be refused before any roll, such as cycles, nesting that
 * is too deep and results that can grow past a budget. Seeds are fixed wherever a check depends on
 * what was drawn.
 */
#include "table/table_web.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/cli.h"
#include "table/parser.h"
#include "table/result_draws.h"
#include "table/roll_text.h"
#include "tests/support/rolling_fixture.h"
#include "tests/support/subcommand_run.h"

namespace {

// ---- The web on tables held in memory

// Tables by name, read as the command line would hand them in: each on a
// die as large as its results, one value each.
class MemoryWeb {
 public:
  // A second text under the same name replaces the first. Texts are parsed when a set asks for
  // them, so every table that a bracket names must be added before Load.
  void Add(const std::string& name, const std::string& text) {
    texts_[name] = text;
  }

  // Shares play no part here: row i covers the single value i + 1, so three results make a die of
  // 3 with the ranges 1, 2 and 3. A source without entries gives a die of 0 and no rows.
  static ExportTable Ranges(const SourceTable& source) {
    ExportTable table;
    table.die = static_cast<int>(source.entries.size());
    for (std::size_t i = 0; i < source.entries.size(); ++i) {
      ExportRow& row = table.rows.emplace_back();
      row.range.low = row.range.high = static_cast<int>(i) + 1;
      row.text = source.entries[i].result;
    }
    return table;
  }

  // The returned callback holds a pointer to this object, so the MemoryWeb must outlive every
  // TableSet made with it and must stay where it is.
  ReadNested Reader() {
    return [this](std::string_view name, const RolledTable& naming) {
      ++reads;
      NestedRead read;
      const auto found = texts_.find(std::string(name));
      // The lookup takes the name exactly as the bracket has it, case included. A missing table is
      // told through the problem text, and has_ranges is not set on that way out.
      if (found == texts_.end()) {
        read.problem = NestedPath(naming.path, name) + ": no such table";
        return read;
      }
      read.table.path = NestedPath(naming.path, name);
      // The same string that Load gives as identity to a table loaded by name, so a table counts
      // as one and the same whether it is loaded directly or named in a bracket.
      read.table.identity = found->first;
      // The source goes first, since the ranges on the next line are made from its entries.
      read.source = ReadSourceTable(found->second);
      read.table.table = Ranges(read.source);
      read.has_ranges = true;
      return read;
    };
  }

  // Loads the named table into `set`; nothing, with the problems, when it
  // does not roll.
  std::optional<std::size_t> Load(TableSet& set, const std::string& name,
                                  std::vector<std::string>& problems) {
    // Parsed here and not through Reader(), so the table loaded by name is not counted in `reads`.
    // The lookup throws std::out_of_range for a name that was never added.
    const SourceTable source = ReadSourceTable(texts_.at(name));
    RolledTable table;
    table.path = name;
    table.identity = name;
    table.table = Ranges(source);
    for (const ExportRow& row : table.table.rows)
      table.widths.push_back(row.range.Width());
    // The table is moved into the set and must not be used after this; its widths are therefore
    // filled in before.
    return set.Add(std::move(table), source, problems);
  }

  // Counts every call of the callback, failed lookups included, and adds up over all sets that
  // share this object.
  int reads = 0;

 private:
  std::map<std::string, std::string> texts_;
};

// The most a roll can take is the nested counts multiplied along each
// chain, the costliest result of each table counting: a.tin rolls b.tin
// three times, each of which rolls c.tin twice and a formula.
TEST(TableWebTest, TheWorstRollIsKnownAndTheBudgetHoldsIt) {
  MemoryWeb web;
  web.Add("a.tin", "A\n[[b.tin]] [[b.tin]] [[b.tin]] {1}\nplain {1}\n");
  web.Add("b.tin", "B\n[[c.tin]][[c.tin]] [[1d6]] {1}\n[[c.tin]] {1}\n");
  web.Add("c.tin", "C\nthe end {1}\nend {1}\n");
  // A roll of c.tin nests nothing. The first result of b.tin costs two tables and one formula, 3,
  // and its second costs 1, so 3 counts. Each b.tin in a.tin then costs 1 + 3, and three of them
  // make 12: the budget of 12 just holds it and 11 does not.
  for (const std::uint64_t budget : {12, 11}) {
    TableSet set(web.Reader(), {}, RollBudget{budget, 65536});
    std::vector<std::string> problems;
    const std::optional<std::size_t> a = web.Load(set, "a.tin", problems);
    ASSERT_EQ(a.has_value(), budget == 12) << budget;
    if (a) {
      EXPECT_EQ(set.MostRolls(*a), 12u);
      // "the end" twice, a number of one digit and the blanks.
      EXPECT_EQ(set.MostBytes(*a), 3 * (7 + 7 + 1 + 1) + 2u);
      EXPECT_TRUE(problems.empty());
      // The bounds are worst cases, so fifty rolls of row 0, the one with the brackets, may be
      // shorter than the computed size but not longer.
      DieRoller roller(1);
      for (int roll = 0; roll < 50; ++roll)
        EXPECT_LE(set.Rolled(*a, 0, roller).size(), set.MostBytes(*a));
      continue;
    }
    // The comparison takes the whole list, so there must be exactly one problem. It stands at
    // a.tin because b.tin alone costs 3, well within 11.
    EXPECT_EQ(problems,
              std::vector<std::string>{
                  "a.tin:2: a roll of this result can take more than 11 "
                  "nested rolls and dice formulas, the most that one roll may "
                  "take: a.tin -> b.tin -> ..."});
  }
  // In each set b.tin and c.tin were read once, though named five times.
  EXPECT_EQ(web.reads, 4);
}

TEST(TableWebTest, TheTextOfARollIsHeldToItsBudget) {
  MemoryWeb web;
  web.Add("top.tin", "Top\n[[mid.tin]]-[[mid.tin]] {1}\n");
  web.Add("mid.tin", "Mid\n[[1d100]] and [[low.tin]] {1}\n");
  web.Add("low.tin", "Low\n" + std::string(20, 'x') + " {1}\n");
  // Each mid.tin makes at most "100 and " and 20 more: 28.
  for (const std::uint64_t bytes : {57, 56}) {
    // A budget is the most that is still allowed. Two mid.tin of 28 bytes and the "-" between them
    // make 57, so 57 loads and 56 is refused; the 1d100 counts with the three digits of its
    // largest value.
    TableSet set(web.Reader(), {}, RollBudget{10000, bytes});
    std::vector<std::string> problems;
    const std::optional<std::size_t> top = web.Load(set, "top.tin", problems);
    EXPECT_EQ(top.has_value(), bytes == 57);
    if (!top) {
      EXPECT_EQ(problems,
                std::vector<std::string>{
                    "top.tin:2: a roll of this result can take more than 56 "
                    "bytes of text, the most that one roll may take: top.tin "
                    "-> mid.tin -> ..."});
    }
  }
}

TEST(TableWebTest, TheTextFormIsMadeOnceAtLoad) {
  MemoryWeb web;
  web.Add("top.tin", "Top\na\x01[[low.tin]] {1}\n");
  web.Add("low.tin", "Low\nb\x02 {1}\n");
  // Counts the calls of the function given to the set, which puts each text it gets between "<"
  // and ">" so that the pieces can be told apart in the roll.
  int forms = 0;
  TableSet set(web.Reader(), [&forms](std::string_view text) {
    ++forms;
    return "<" + std::string(text) + ">";
  });
  std::vector<std::string> problems;
  const std::optional<std::size_t> top = web.Load(set, "top.tin", problems);
  // GoogleTest evaluates the streamed part only when the assertion fails, so front() is not called
  // on the empty list of a table that loaded.
  ASSERT_TRUE(top) << problems.front();
  DieRoller roller(1);
  for (int roll = 0; roll < 10; ++roll)
    EXPECT_EQ(set.Rolled(*top, 0, roller), "<a\x01><b\x02>");
  // One call for the text before the bracket in top.tin and one for that of low.tin. The empty
  // piece after the bracket gets none, and ten rolls add none.
  EXPECT_EQ(forms, 2);
}

// The chain of a roll, for a face that shows it: each nested roll in the
// order rolled, the outer before the ones within it, with its depth, its
// value and where its text stands in the roll's; and the same text and
// draws as a roll that asks for no chain.
TEST(TableWebTest, ARollTellsItsNestedRollsFromTheOutsideIn) {
  MemoryWeb web;
  web.Add("top.tin", "Top\n<[[mid.tin]]|[[low.tin]]> {1}\n");
  // Both results of mid.tin name low.tin, so each roll has three nested rolls whichever is drawn,
  // and "m1" or "m2" shows the value in the text.
  web.Add("mid.tin", "Mid\nm1 [[low.tin]] {1}\nm2 [[low.tin]] {1}\n");
  web.Add("low.tin", "Low\nx {1}\ny {1}\nz {1}\n");
  TableSet set(web.Reader());
  std::vector<std::string> problems;
  const std::optional<std::size_t> top = web.Load(set, "top.tin", problems);
  ASSERT_TRUE(top) << problems.front();
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    DieRoller traced(seed);
    std::vector<NestedRoll> nested;
    const std::string text = set.Rolled(*top, 0, traced, &nested);
    DieRoller plain(seed);
    EXPECT_EQ(text, set.Rolled(*top, 0, plain));
    // One more draw from each roller shows that both stand at the same point of their sequence:
    // asking for the chain must not use up or skip a draw.
    EXPECT_EQ(traced.Roll(1000000), plain.Roll(1000000)) << "draws differ";
    // The order is mid.tin, the low.tin inside it, then the low.tin beside it. An ASSERT, because
    // the checks below index these three.
    ASSERT_EQ(nested.size(), 3u) << text;
    EXPECT_EQ(set[nested[0].table].path, "mid.tin");
    EXPECT_EQ(set[nested[1].table].path, "low.tin");
    EXPECT_EQ(set[nested[2].table].path, "low.tin");
    EXPECT_EQ(nested[0].depth, 1u);
    EXPECT_EQ(nested[1].depth, 2u);
    EXPECT_EQ(nested[2].depth, 1u);
    // Both positions count from the start of the whole text, also for a roll at depth 2, and end
    // is the place just after the last character.
    const auto piece = [&text](const NestedRoll& roll) {
      return text.substr(roll.begin, roll.end - roll.begin);
    };
    // "<m1 y|z>": the middle table's text holds the low one's.
    EXPECT_EQ(piece(nested[0]),
              "m" + std::to_string(nested[0].value) + " " + piece(nested[1]));
    // The values 1, 2 and 3 of low.tin give "x", "y" and "z", the letters that follow "w".
    EXPECT_EQ(piece(nested[1]),
              std::string(1, static_cast<char>('w' + nested[1].value)));
    EXPECT_EQ(text, "<" + piece(nested[0]) + "|" + piece(nested[2]) + ">");
  }
}

// A result's text as its roll makes it, the pieces copied whole blocks at a
// time into the roll's text: brackets side by side, at either end, in
// texts longer than a block, and formulas whose values are known.
TEST(TableWebTest, ARollJoinsTheTextsAndBracketsOfItsResult) {
  const std::string long_text(70, 'x');
  const std::string longer_text(100, 'y');
  // Each pair is a result's text and what it must roll to. Dice of one side make the outcome known
  // without a fixed draw: 1d1*5-9 is 5 - 9 = -4, and 2d1 is 2.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[[7]]", "7"},
      {"[[1d1*5-9]] and [[2d1]]", "-4 and 2"},
      {"[[leaf.tin]][[leaf.tin]]", "leafleaf"},
      {"a[[3]]b[[leaf.tin]]c", "a3bleafc"},
      {long_text + "[[long.tin]]" + long_text,
       long_text + longer_text + long_text},
      {"x [[mid.tin]] y [[mid.tin]]", "x (leaf) y (leaf)"},
      {"[[mid.tin]][[12345]]", "(leaf)12345"},
  };
  MemoryWeb web;
  web.Add("leaf.tin", "Leaf\nleaf {1}\n");
  web.Add("long.tin", "Long\n" + longer_text + " {1}\n");
  web.Add("mid.tin", "Mid\n([[leaf.tin]]) {1}\n");
  for (std::size_t i = 0; i < cases.size(); ++i)
    web.Add("case" + std::to_string(i) + ".tin",
            "Case\n" + cases[i].first + " {1}\n");
  // One set takes all the cases, so the tables they share are named again by later loads, and each
  // case must still roll its own text.
  TableSet set(web.Reader());
  DieRoller roller(1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::vector<std::string> problems;
    const std::optional<std::size_t> table =
        web.Load(set, "case" + std::to_string(i) + ".tin", problems);
    ASSERT_TRUE(table) << cases[i].first << ": " << problems.front();
    EXPECT_EQ(set.Rolled(*table, 0, roller), cases[i].second) << cases[i].first;
  }
}

// Tables as deep as they may nest, each with text on both sides of its
// bracket: the roll goes down all the way and back up through each.
TEST(TableWebTest, ARollGoesAsDeepAsTablesNestAndBackUp) {
  MemoryWeb web;
  std::string expected = "end";
  // Goes from the innermost table outwards, so that each step wraps what is already expected:
  // "end" becomes "(2 end 2)" and then "(1 (2 end 2) 1)" for the last two levels.
  for (std::size_t level = kDeepestNesting; level >= 1; --level) {
    const std::string mark = std::to_string(level);
    web.Add("t" + mark + ".tin", "T\n(" + mark + " [[t" +
                                     std::to_string(level + 1) + ".tin]] " +
                                     mark + ") {1}\n");
    expected = "(" + mark + " " + expected + " " + mark + ")";
  }
  // The limit counts the tables below the one that is rolled, so the chain from t1.tin has one
  // table more than kDeepestNesting.
  web.Add("t" + std::to_string(kDeepestNesting + 1) + ".tin", "T\nend {1}\n");
  TableSet set(web.Reader());
  std::vector<std::string> problems;
  const std::optional<std::size_t> top = web.Load(set, "t1.tin", problems);
  ASSERT_TRUE(top) << problems.front();
  DieRoller roller(1);
  EXPECT_EQ(set.Rolled(*top, 0, roller), expected);
}

// The loop of a run's rolls gives the lines that RollLine makes from the
// same draws, in pieces of a bounded size, and stops at the first piece
// that is not wanted.
TEST(TableWebTest, WrittenRollsAreTheLinesInPiecesUntilNoMoreAreWanted) {
  MemoryWeb web;
  web.Add("top.tin", "Top\n[[1d6]] of [[leaf.tin]] {1}\nplain {1}\n");
  web.Add("leaf.tin", "Leaf\nleaf [[2d20]] {1}\nstone {1}\n");
  TableSet set(web.Reader());
  std::vector<std::string> problems;
  const std::optional<std::size_t> top = web.Load(set, "top.tin", problems);
  ASSERT_TRUE(top) << problems.front();
  // Enough lines for the text to fill several pieces, which the check for more than two of them
  // needs.
  constexpr std::uint64_t kRolls = 20000;
  RollText expected;
  {
    ResultDraws draws(set[*top], false);
    DieRoller roller(9);
    for (std::uint64_t roll = 0; roll < kRolls; ++roll) {
      // The table's own value is drawn before the line rolls its brackets, both from the same
      // roller. The other order would hand out the same random numbers differently and give other
      // lines.
      const ResultDraws::Draw draw = draws.Next(roller);
      set.RollLine("", draw.value, *top, draw.row, roller, expected);
    }
  }
  std::vector<std::string> pieces;
  // Fresh draws and a roller with the seed of the expected text, so that the second run starts
  // from the same state as the first.
  ResultDraws draws(set[*top], false);
  DieRoller roller(9);
  set.WriteRolls(*top, draws, roller, kRolls, [&](std::string_view piece) {
    // The piece arrives as a view, so its bytes are copied before the call returns.
    pieces.emplace_back(piece);
    return true;
  });
  std::string written;
  for (const std::string& piece : pieces) {
    // A piece may pass 65536 bytes, but by less than 64, which leaves room for a whole line of
    // these short tables.
    EXPECT_LT(piece.size(), 65536u + 64);
    written += piece;
  }
  EXPECT_GT(pieces.size(), 2u);
  // The joined pieces must equal the lines made one by one, so nothing may be lost or doubled
  // where one piece ends and the next begins.
  EXPECT_EQ(written, expected.view());
  int calls = 0;
  ResultDraws again(set[*top], false);
  set.WriteRolls(*top, again, roller, kRolls, [&](std::string_view) {
    // Refuses the first piece. The roller simply goes on from where it stands, since only the
    // number of calls matters here.
    ++calls;
    return false;
  });
  EXPECT_EQ(calls, 1);
}

// ---- The command line on tables that roll

// Chi-square of the sums of two dice at the 0.001 level: 10 degrees of
// freedom, critical value 29.588.
double TwoDiceChiSquare(const std::map<int, int>& sums, int rolls) {
  double chi = 0;
  // Of the 36 throws of two dice, 6 - |sum - 7| give a sum: one for 2, six for 7. With 5000 rolls
  // that is about 138.9 and 833.3 expected. Sums outside 2 to 12 are not looked at, so callers
  // must check for them.
  for (int sum = 2; sum <= 12; ++sum) {
    const double expected = rolls * (6 - std::abs(sum - 7)) / 36.0;
    const auto found = sums.find(sum);
    // A sum that never came up counts as 0 and adds its full expected number to the total.
    const double off = (found == sums.end() ? 0 : found->second) - expected;
    chi += off * off / expected;
  }
  return chi;
}

TEST_F(RollingTest, InlineDiceFollowTwoDice) {
  const std::string table = Table("gold.tin", "Gold\n[[2d6]] gold coins {1}\n");
  // With the seed fixed, the chi-square below is the same in each run, so the test cannot fail now
  // and then by chance.
  const Outcome rolled =
      Dicewright({"roll", table, "-n", "5000", "--seed", "11"});
  ASSERT_EQ(rolled.status, kExitSuccess) << rolled.err;
  std::map<int, int> sums;
  for (const auto& [value, text] : Rolls(rolled.out)) {
    const std::size_t end = text.find(" gold coins");
    ASSERT_NE(end, std::string::npos) << text;
    const int sum = std::stoi(text.substr(0, end));
    // Checked before counting, because the chi-square passes over any sum outside the range.
    ASSERT_TRUE(sum >= 2 && sum <= 12) << text;
    ++sums[sum];
  }
  EXPECT_LT(TwoDiceChiSquare(sums, 5000), 29.588);
  // The same seed, the same dice; --raw leaves them as written.
  EXPECT_EQ(Dicewright({"roll", table, "-n", "5000", "--seed", "11"}).out,
            rolled.out);
  EXPECT_EQ(
      Texts(Dicewright({"roll", table, "-n", "2", "--raw"}).out),
      (std::vector<std::string>{"[[2d6]] gold coins", "[[2d6]] gold coins"}));
}

TEST_F(RollingTest, ANestedTableGivesItsResultsWithTheirOwnDice) {
  Table("gems.tin", "Gems\nRuby of [[1d4*100]] gp {1}\nOpal {1}\n");
  // The bracket gives a bare file name, which is found beside hoard.tin in the scratch directory.
  const std::string hoard =
      Table("hoard.tin", "Hoard\nA gem: [[gems.tin]] {1}\n");
  const Outcome rolled = Dicewright({"roll", hoard, "-n", "60", "--seed", "3"});
  ASSERT_EQ(rolled.status, kExitSuccess) << rolled.err;
  std::set<std::string> seen;
  for (const auto& [value, text] : Rolls(rolled.out)) {
    EXPECT_EQ(text.find("[["), std::string::npos) << text;
    // Rubies come with four different worths, so they are entered as one word; the final check
    // then asks only that both results of gems.tin turned up.
    seen.insert(text.rfind("A gem: Ruby of ", 0) == 0 ? "ruby" : text);
    if (text.rfind("A gem: Ruby of ", 0) == 0) {
      // "A gem: Ruby of " has 15 characters, and std::stoi stops at the blank before "gp". The
      // formula 1d4*100 allows just 100, 200, 300 and 400.
      const int worth = std::stoi(text.substr(15));
      EXPECT_TRUE(worth % 100 == 0 && worth >= 100 && worth <= 400) << text;
    }
  }
  EXPECT_EQ(seen, (std::set<std::string>{"ruby", "A gem: Opal"}));
}

// Foundry's inline rolls and its dice of one side roll as they do there.
TEST_F(RollingTest, FoundryInlineRollsRoll) {
  const std::string table =
      Table("loot.json",
            "{\"name\": \"Loot\", \"results\": [\n"
            "  {\"type\": \"text\", \"text\": \"[[/r 1d4+1]] gold, "
            "[[/gmr 1d1 # hidden]] gem and [[1d1]] map\", \"weight\": 1}]}\n");
  const Outcome rolled =
      Dicewright({"roll", table, "-n", "200", "--seed", "2"});
  ASSERT_EQ(rolled.status, kExitSuccess) << rolled.err;
  std::set<std::string> seen;
  for (const std::string& text : Texts(rolled.out)) seen.insert(text);
  // 1d4+1 gives 2 to 5, and 200 rolls must show all four. The dice of one side always give 1, and
  // neither the words after the slash nor the "# hidden" remark may show in the text.
  EXPECT_EQ(seen, (std::set<std::string>{
                      "2 gold, 1 gem and 1 map", "3 gold, 1 gem and 1 map",
                      "4 gold, 1 gem and 1 map", "5 gold, 1 gem and 1 map"}));
  EXPECT_EQ(Dicewright({"check", table}).status, kExitSuccess);
  const Outcome other =
      Dicewright({"check", Table("other.tin", "Other\n[[/w 1d4]] {1}\n")});
  // The prefixes /r and /gmr are read, but /w is not taken as a formula and fails the check at its
  // line.
  EXPECT_EQ(other.status, kExitTableFailed);
  EXPECT_NE(other.out.find(":2: [[/w 1d4]] is no dice formula"),
            std::string::npos)
      << other.out;
}

// Text from a table is data: a control character in a result, nested or
// not, reaches the terminal as its picture, with the brackets rolled.
TEST_F(RollingTest, ControlCharactersOfRolledResultsShowAsPictures) {
  Table("low.tin", "Low\nb\x1b[2J {1}\n");
  const std::string top =
      Table("top.tin", "Top\na\x07[[1d1]] [[low.tin]] {1}\n");
  // The picture of a control character stands at U+2400 plus its code: 0x07 becomes U+2407 and
  // 0x1B becomes U+241B. The "[2J" after it is plain text and stays.
  EXPECT_EQ(Texts(Dicewright({"roll", top, "-n", "2"}).out),
            std::vector<std::string>(2, "a\u24071 b\u241b[2J"));
}

TEST_F(RollingTest, ACycleIsRefusedWithItsChain) {
  const std::string a = Table("a.tin", "A\nPlain {1}\nOn to [[b.tin]] {1}\n");
  Table("b.tin", "B\nPlain {1}\nBack to [[A.tin]] {1}\n");
  // A.tin and a.tin: the same file only where names ignore case.
  Table("A.tin", "A again\nBack to [[a.tin]] {1}\n");
  const Outcome rolled = Dicewright({"roll", a});
  EXPECT_EQ(rolled.status, kExitTableFailed);
  EXPECT_EQ(rolled.out, "");
  const std::string dir = scratch_.path() + "/";
  EXPECT_NE(
      rolled.err.find("dicewright: " + dir + "A.tin:2: [[a.tin]]: " + dir +
                      "a.tin would roll on itself: " + dir + "a.tin -> " + dir +
                      "b.tin -> " + dir + "A.tin -> " + dir + "a.tin"),
      std::string::npos)
      << rolled.err;
  const Outcome checked = Dicewright({"check", a});
  EXPECT_EQ(checked.status, kExitTableFailed);
  EXPECT_NE(checked.out.find(dir + "a.tin:3: [[b.tin]]: " + dir +
                             "b.tin cannot be rolled"),
            std::string::npos)
      << checked.out;
  // The shortest loop, a table that names itself.
  const std::string self = Table("self.tin", "Self\n[[self.tin]] {1}\n");
  EXPECT_NE(
      Dicewright({"roll", self}).err.find("self.tin would roll on itself: "),
      std::string::npos);
}

TEST_F(RollingTest, NestingStopsSixteenDeep) {
  // Eighteen tables, t0.tin to t17.tin, each naming the next; the last one ends the chain with
  // plain text.
  for (int i = 0; i <= 17; ++i)
    Table("t" + std::to_string(i) + ".tin",
          "T" + std::to_string(i) + "\n" +
              (i < 17 ? "[[t" + std::to_string(i + 1) + ".tin]]" : "end") +
              " {1}\n");
  // t1 to t17: sixteen below t1.
  EXPECT_EQ(Texts(Dicewright({"roll", scratch_ / "t1.tin"}).out),
            std::vector<std::string>{"end"});
  const Outcome deep = Dicewright({"roll", scratch_ / "t0.tin"});
  EXPECT_EQ(deep.status, kExitTableFailed);
  EXPECT_NE(deep.err.find("t16.tin:2: [[t17.tin]]: tables nested more than 16 "
                          "deep: "),
            std::string::npos)
      << deep.err;
}

TEST_F(RollingTest, CheckReportsEveryBracketThatCannotRoll) {
  // Its only result has 0 shares, so the file is found and read but cannot be rolled.
  Table("bad.tin", "Bad\n{0}\n");
  const std::string table = Table(
      "broken.tin",
      "Broken\nFine [[1d6]] {1}\nDice [[2d]] {1}\nGone [[nowhere.tin]] {1}\n"
      "Bad [[bad.tin]] {1}\n");
  const Outcome checked = Dicewright({"check", table});
  EXPECT_EQ(checked.status, kExitTableFailed);
  const std::string dir = scratch_.path() + "/";
  for (const std::string& line :
       {table + ":3: [[2d]] is no dice formula: the number of sides is "
                "missing after \"d\"",
        table + ":4: [[nowhere.tin]]: " + dir + "nowhere.tin: File not found",
        dir + "bad.tin:2: entry 1 has 0 shares; every result needs more than 0",
        table + ":5: [[bad.tin]]: " + dir + "bad.tin cannot be rolled"})
    EXPECT_NE(checked.out.find(line + "\n"), std::string::npos) << line << "\n"
                                                                << checked.out;
  // The report still gives the table's ranges.
  EXPECT_NE(checked.out.find("die: d10"), std::string::npos);
  // Export writes the texts as they stand and needs none of it.
  EXPECT_EQ(Dicewright({"export", table, "-f", "md"}).status, kExitSuccess);
}

// A name with a control character in it is refused at its line, whatever
// format holds it: a NUL would otherwise cut it short to another file's
// name.
TEST_F(RollingTest, ANameWithAControlCharacterIsRefusedInEveryFormat) {
  // Both names exist as files. A name cut at the NUL would give "plainfile" and one with the NUL
  // dropped "plainfile.tin", so either mistake would find a table and roll it.
  Table("plainfile", "Plain\nplain {1}\n");
  Table("plainfile.tin", "Plain\nplain {1}\n");
  struct Case {
    std::string name;
    std::string text;
    int line;
  };
  for (const Case& c : {
           Case{"web.json",
                "{\"name\": \"Web\", \"results\": [\n"
                "  {\"type\": \"text\", \"text\": "
                "\"[[plainfile\\u0000.tin]]\", \"weight\": 1}]}\n",
                2},
           Case{"web.csv", "result,weight\r\n[[plain\x01file.tin]],1\r\n", 2},
           Case{"web.md",
                "# Web\n\n| d4 | Result |\n| --- | --- |\n"
                "| 1-4 | [[plainfile.tin\x1b]] |\n",
                5},
           Case{"web.tin", "Web\n[[plain\x7f.tin]] {1}\n", 2},
           Case{"c1.tin", "Web\n[[plain\u0085.tin]] {1}\n", 2},
       }) {
    const std::string table = Table(c.name, c.text);
    for (const char* command : {"roll", "check"}) {
      const Outcome run = Dicewright({command, table});
      EXPECT_EQ(run.status, kExitTableFailed) << c.name << " " << command;
      EXPECT_EQ(run.out.find("plain "), std::string::npos) << run.out;
      // One search serves both commands by looking through both streams.
      const std::string said = run.err + run.out;
      // Stops at "[[plain", ahead of the control character, so the test does not fix how that
      // character is shown in the message.
      EXPECT_NE(said.find(table + ":" + std::to_string(c.line) + ": [[plain"),
                std::string::npos)
          << c.name << ": " << said;
      EXPECT_NE(said.find(": the name holds a control character"),
                std::string::npos)
          << c.name << ": " << said;
    }
  }
}

// Tables written to turn the roll against its user, each in the formats that
// can hold it: `check` and `roll` refuse them alike, at the line, and end by
// themselves.
struct HostileCase {
  std::string what;
  std::string name;
  std::string text;
  // Begins with a colon and the line number, so that it can be put straight after the path of the
  // file, which is known only once the test has written it.
  std::string message;  // at the table's path
};

std::ostream& operator<<(std::ostream& out, const HostileCase& c) {
  return out << c.what << " in " << c.name;
}

// Joins count ones with plus signs, 2 * count - 1 characters: 30 terms make 59, and with the "+"
// after them the 60 that a message quotes. A count below 1 still gives "1".
std::string Terms(int count) {
  std::string terms = "1";
  for (int i = 1; i < count; ++i) terms += "+1";
  return terms;
}

// RollingTest already derives from GoogleTest's Test class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class HostileTableTest : public RollingTest,
                         public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileTableTest, CheckAndRollRefuseItAlike) {
  const std::string table = Table(GetParam().name, GetParam().text);
  const std::string message = table + GetParam().message;
  const Outcome rolled = Dicewright({"roll", table, "-n", "3"});
  EXPECT_EQ(rolled.status, kExitTableFailed);
  // Refused before the first of the three rolls is written, so no partial output comes ahead of
  // the error.
  EXPECT_EQ(rolled.out, "");
  // The same message is wanted from both commands, with the program's name before it on the error
  // stream of roll and without it in the report of check. Failure output is cut to 400 characters
  // because the text in question can be very long.
  EXPECT_NE(rolled.err.find("dicewright: " + message), std::string::npos)
      << rolled.err.substr(0, 400);
  const Outcome checked = Dicewright({"check", table});
  EXPECT_EQ(checked.status, kExitTableFailed);
  EXPECT_NE(checked.out.find(message), std::string::npos)
      << checked.out.substr(0, 400);
}

// Quoted by its first 60 characters.
const std::string kTermsRefused = ":2: [[" + Terms(30) +
                                  "+...]] is no dice formula: more than 1000 "
                                  "numbers and dice; a formula holds "
                                  "at most 1000";

INSTANTIATE_TEST_SUITE_P(
    Attacks, HostileTableTest,
    ::testing::Values(
        HostileCase{"100000 terms", "terms.csv",
                    "result,weight\r\nGold [[" + Terms(100000) + "]],1\r\n",
                    kTermsRefused},
        HostileCase{"100000 terms", "terms.json",
                    "{\"name\": \"T\", \"results\": [\n{\"type\": 0, "
                    "\"text\": \"[[" +
                        Terms(100000) + "]]\", \"weight\": 1}]}\n",
                    kTermsRefused},
        HostileCase{"100000 terms", "terms.md",
                    "| Result |\n| --- |\n| [[" + Terms(100000) + "]] |\n",
                    ":3" + kTermsRefused.substr(2)},
        HostileCase{"a bound below the smallest number", "low.tin",
                    "Low\n[[(0-9223372036854775807)-2]] {1}\n",
                    ":2: [[(0-9223372036854775807)-2]] is no dice formula: its "
                    "values can go below the smallest whole number, "
                    "-9223372036854775808"}));

// Sixteen tables, each rolling the next ten times in one result: 10^15
// nested rolls were they rolled. The web is refused where its worst roll
// first passes the budget, and the tables below that roll.
TEST_F(RollingTest, AFanOutIsRefusedWhereItPassesTheBudget) {
  for (int i = 1; i <= 16; ++i) {
    std::string result = "end";
    // Every table but the last trades "end" for ten brackets that name the next one.
    if (i < 16) {
      result.clear();
      for (int n = 0; n < 10; ++n)
        result += "[[t" + std::to_string(i + 1) + ".tin]]";
    }
    Table("t" + std::to_string(i) + ".tin",
          "T" + std::to_string(i) + "\n" + result + " {1}\n");
  }
  // t12.tin: 10 * (1 + 10 * (1 + 10 * (1 + 10))) = 11110 nested rolls.
  std::string chain;
  // The chain goes from t1.tin, the table on the command line, to t13.tin, the one that the
  // refused result names; the tables further down appear only as "...".
  for (int i = 1; i <= 13; ++i)
    chain +=
        (i > 1 ? " -> " : "") + scratch_ / ("t" + std::to_string(i) + ".tin");
  const std::string message =
      scratch_ / "t12.tin" +
      ":2: a roll of this result can take more than 10000 nested rolls and "
      "dice formulas, the most that one roll may take: " +
      chain + " -> ...";
  const Outcome rolled = Dicewright({"roll", scratch_ / "t1.tin"});
  EXPECT_EQ(rolled.status, kExitTableFailed);
  EXPECT_EQ(rolled.out, "");
  EXPECT_NE(rolled.err.find("dicewright: " + message + "\n"), std::string::npos)
      << rolled.err;
  const Outcome checked = Dicewright({"check", scratch_ / "t1.tin"});
  EXPECT_EQ(checked.status, kExitTableFailed);
  EXPECT_NE(checked.out.find(message + "\n"), std::string::npos) << checked.out;
  // From t13.tin down, 1110 nested rolls: within the budget.
  const Outcome within = Dicewright({"roll", scratch_ / "t13.tin", "-n", "2"});
  EXPECT_EQ(within.status, kExitSuccess) << within.err;
  // Three levels of ten brackets lie between t13.tin and the "end" of t16.tin, so each roll
  // repeats it 10 * 10 * 10 = 1000 times.
  EXPECT_EQ(Texts(within.out),
            std::vector<std::string>(2, Repeated("end", 1000)));
}

TEST_F(RollingTest, ARollOfMoreTextThanTheBudgetIsRefused) {
  Table("long.tin", "Long\n" + std::string(30000, 'x') + " {1}\n");
  // Two long texts and the ", " between them make 60002 bytes, which the budget of 65536 still
  // holds.
  const std::string top =
      Table("top.tin", "Top\n[[long.tin]], [[long.tin]] {1}\nShort {1}\n");
  const Outcome within = Dicewright({"roll", top, "-n", "20"});
  EXPECT_EQ(within.status, kExitSuccess) << within.err;
  Table("top.tin",
        "Top\n[[long.tin]], [[long.tin]] {1}\nShort {1}\n"
        "[[long.tin]][[long.tin]][[long.tin]] {1}\n");
  // The refusal does not wait for the long result to be drawn: a single roll that might have given
  // "Short" fails too, because the costliest result decides.
  const Outcome rolled = Dicewright({"roll", top});
  EXPECT_EQ(rolled.status, kExitTableFailed);
  EXPECT_NE(rolled.err.find(top +
                            ":4: a roll of this result can take more "
                            "than 65536 bytes of text, the most that "
                            "one roll may take: " +
                            top + " -> " + scratch_ / "long.tin" + " -> ..."),
            std::string::npos)
      << rolled.err;
}

TEST_F(RollingTest, UniqueDrawsEachResultOnce) {
  // The shares add up to 100, so the values fall into 1 to 90, 91 to 99 and 100. Drawn freely, C
  // would come up once in a hundred; with --unique three draws must bring it every time.
  const std::string three = Table("three.tin", "Three\nA {90}\nB {9}\nC {1}\n");
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    const Outcome rolled = Dicewright(
        {"roll", three, "-n", "3", "--unique", "--seed", std::to_string(seed)});
    ASSERT_EQ(rolled.status, kExitSuccess) << rolled.err;
    std::set<std::string> texts;
    for (const auto& [value, text] : Rolls(rolled.out)) {
      texts.insert(text);
      // Each value is one of its result's range.
      EXPECT_EQ(text, value <= 90 ? "A" : value <= 99 ? "B" : "C") << value;
    }
    EXPECT_EQ(texts, (std::set<std::string>{"A", "B", "C"}));
  }
  // Only three results exist, so a fourth draw could not be unique. The command refuses the count
  // at the start and prints nothing, not even the three it could draw.
  const Outcome four = Dicewright({"roll", three, "-n", "4", "--unique"});
  EXPECT_EQ(four.status, kExitTableFailed);
  EXPECT_EQ(four.out, "");
  EXPECT_NE(four.err.find("three.tin: --unique draws each of its 3 results at "
                          "most once, not 4 times"),
            std::string::npos)
      << four.err;
  // On the dice of --dice as well: each sum belongs to the result drawn.
  const Outcome dice = Dicewright(
      {"roll", three, "-n", "3", "--unique", "--dice", "3d6", "--seed", "4"});
  ASSERT_EQ(dice.status, kExitSuccess) << dice.err;
  EXPECT_EQ(Rolls(dice.out).size(), 3u);
}

TEST_F(RollingTest, TwoDiceRollAsTheExportLaysThem) {
  const std::string table =
      Table("reaction.tin",
            "Reaction\nHostile {2}\nWary {5}\nNeutral {10}\n"
            "Friendly {5}\nHelpful {2}\n");
  const Outcome csv =
      Dicewright({"export", table, "--dice", "2d6", "-f", "csv"});
  // Ranges follow the throws of the dice: 2 and 3 hold 1 + 2 = 3 of 36 throws, 8.33 percent, and 6
  // to 8 hold 5 + 6 + 5 = 16, 44.44 percent. The chances are those of the dice, near the shares
  // and not always equal to them.
  EXPECT_EQ(csv.out,
            "low,high,result,shares,chance\r\n"
            "2,3,Hostile,2,8.333333\r\n"
            "4,5,Wary,5,19.444444\r\n"
            "6,8,Neutral,10,44.444444\r\n"
            "9,10,Friendly,5,19.444444\r\n"
            "11,12,Helpful,2,8.333333\r\n");
  std::map<int, std::string> by_sum;
  std::istringstream rows(csv.out);
  std::string row;
  // Takes the heading line off first, since std::stoi would throw on "low".
  std::getline(rows, row);
  while (std::getline(rows, row)) {
    const int low = std::stoi(row);
    const int high = std::stoi(row.substr(row.find(',') + 1));
    // Everything after the second comma, so it begins with the result's text. The plain split at
    // commas holds because none of these results has a comma or quotes; the "\r" at the end of the
    // row is in a field that is not read.
    const std::string rest = row.substr(row.find(',', row.find(',') + 1) + 1);
    for (int sum = low; sum <= high; ++sum)
      by_sum[sum] = rest.substr(0, rest.find(','));
  }
  const Outcome rolled = Dicewright(
      {"roll", table, "--dice", "2d6", "-n", "36000", "--seed", "5"});
  ASSERT_EQ(rolled.status, kExitSuccess) << rolled.err;
  std::map<int, int> sums;
  for (const auto& [sum, text] : Rolls(rolled.out)) {
    ++sums[sum];
    // Ties the roll to the export: each sum must give the result whose range held it in the CSV. A
    // sum that no range covers would look up an empty text and fail.
    ASSERT_EQ(text, by_sum[sum]) << sum;
  }
  EXPECT_LT(TwoDiceChiSquare(sums, 36000), 29.588);
}

struct ExportCase {
  std::string dice;
  std::string format;
  // The whole output, compared byte for byte, so line ends count as well: CSV rows end in "\r\n",
  // the other two formats in "\n".
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const ExportCase& c) {
  return out << c.dice << " " << c.format;
}

class CurveExportTest : public RollingTest,
                        public ::testing::WithParamInterface<ExportCase> {};

TEST_P(CurveExportTest, HeadsAndRanges) {
  const std::string table =
      Table("treasure.tin", "Treasure\nCopper {70}\nSilver {25}\nGem {5}\n");
  const Outcome exported = Dicewright(
      {"export", table, "--dice", GetParam().dice, "-f", GetParam().format});
  ASSERT_EQ(exported.status, kExitSuccess) << exported.err;
  EXPECT_EQ(exported.out, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CurveExportTest,
    ::testing::Values(
        ExportCase{"d66", "csv",
                   "low,high,result,shares,chance\r\n"
                   "11,51,Copper,70,69.444444\r\n"
                   "52,64,Silver,25,25\r\n"
                   "65,66,Gem,5,5.555556\r\n"},
        ExportCase{"2d6", "md",
                   "# Treasure\n\n| 2d6 | Result |\n| ---: | --- |\n"
                   "| 2-8 | Copper |\n| 9-11 | Silver |\n| 12 | Gem |\n"},
        ExportCase{
            "3d6", "json",
            "{\n  \"name\": \"Treasure\",\n  \"formula\": \"3d6\",\n"
            "  \"replacement\": true,\n  \"displayRoll\": true,\n"
            "  \"results\": [\n"
            "    {\"type\": \"text\", \"text\": \"Copper\", \"name\": "
            "\"Copper\", "
            "\"description\": \"Copper\", \"range\": "
            "[3, 12], \"weight\": 10, \"drawn\": false},\n"
            "    {\"type\": \"text\", \"text\": \"Silver\", \"name\": "
            "\"Silver\", "
            "\"description\": \"Silver\", \"range\": "
            "[13, 16], \"weight\": 4, \"drawn\": false},\n"
            "    {\"type\": \"text\", \"text\": \"Gem\", \"name\": \"Gem\", "
            "\"description\": \"Gem\", \"range\": "
            "[17, 18], \"weight\": 2, \"drawn\": false}\n  ]\n}\n"},
        ExportCase{
            "d66", "json",
            "{\n  \"name\": \"Treasure\",\n  \"formula\": "
            "\"1d6*10+1d6\",\n"
            "  \"replacement\": true,\n  \"displayRoll\": true,\n"
            "  \"results\": [\n"
            "    {\"type\": \"text\", \"text\": \"Copper\", \"name\": "
            "\"Copper\", "
            "\"description\": \"Copper\", \"range\": "
            "[11, 51], \"weight\": 25, \"drawn\": false},\n"
            "    {\"type\": \"text\", \"text\": \"Silver\", \"name\": "
            "\"Silver\", "
            "\"description\": \"Silver\", \"range\": "
            "[52, 64], \"weight\": 9, \"drawn\": false},\n"
            "    {\"type\": \"text\", \"text\": \"Gem\", \"name\": \"Gem\", "
            "\"description\": \"Gem\", \"range\": "
            "[65, 66], \"weight\": 2, \"drawn\": false}\n  ]\n}\n"}));

TEST_F(RollingTest, MoreResultsThanValuesAreRefused) {
  // Twelve results against the sums 2 to 12, which are eleven values: one result would be left
  // without a range, so the export is refused.
  std::string text = "Many\n";
  for (int i = 0; i < 12; ++i) text += "R" + std::to_string(i) + " {1}\n";
  const Outcome refused =
      Dicewright({"export", Table("many.tin", text), "--dice", "2d6"});
  EXPECT_EQ(refused.status, kExitTableFailed);
  EXPECT_NE(refused.err.find("--dice 2d6 has 11 values, fewer than the 12 "
                             "results of the table"),
            std::string::npos)
      << refused.err;
}

TEST_F(RollingTest, SeveralTablesAndStandardInput) {
  const std::string one = Table("one.tin", "One\nA {1}\n");
  // The second argument is what the command reads as standard input, here for the "-" among the
  // tables.
  const Outcome rolled = Dicewright(
      {"roll", one, "-", "-n", "2", "--seed", "1"}, "Two\nB [[1d2+1]] {1}\n");
  // The tables take turns, one roll of each per round, and not all rolls of one table first. The
  // exact values hang on the seed and on the order of the draws, so a change to either shows here.
  EXPECT_EQ(rolled.out, "One: 9  A\nTwo: 3  B 2\nOne: 7  A\nTwo: 5  B 3\n")
      << rolled.err;
  // Standard input once a command.
  EXPECT_EQ(Dicewright({"roll", "-", "-"}).status, kExitUsage);
  // Without a path to name, problems in a piped table are placed under "standard input" with the
  // line number as usual.
  const Outcome bad = Dicewright({"check", "-"}, "Bad\nx {0}\n");
  EXPECT_EQ(bad.status, kExitTableFailed);
  EXPECT_NE(bad.out.find("standard input:2: "), std::string::npos) << bad.out;
}

}  // namespace
