#include "table/table_web.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/subcommand_run.h"

namespace {

// ---- The command line on tables that roll

class RollingTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_FALSE(scratch_.path().empty());
  }

  std::string Table(const std::string& name, const std::string& text) {
    return scratch_.Write(name, text);
  }

  // Each line's value and text, "VALUE  TEXT".
  static std::vector<std::pair<int, std::string>> Rolls(
      const std::string& out) {
    std::vector<std::pair<int, std::string>> rolls;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t gap = line.find("  ");
      EXPECT_NE(gap, std::string::npos) << line;
      rolls.emplace_back(std::stoi(line.substr(0, gap)), line.substr(gap + 2));
    }
    return rolls;
  }

  // The texts alone, whatever the die gave.
  static std::vector<std::string> Texts(const std::string& out) {
    std::vector<std::string> texts;
    for (const auto& roll : Rolls(out)) texts.push_back(roll.second);
    return texts;
  }

  ScratchDirectory scratch_;
};

// Chi-square of the sums of two dice at the 0.001 level: 10 degrees of
// freedom, critical value 29.588.
double TwoDiceChiSquare(const std::map<int, int>& sums, int rolls) {
  double chi = 0;
  for (int sum = 2; sum <= 12; ++sum) {
    const double expected = rolls * (6 - std::abs(sum - 7)) / 36.0;
    const auto found = sums.find(sum);
    const double off = (found == sums.end() ? 0 : found->second) - expected;
    chi += off * off / expected;
  }
  return chi;
}

TEST_F(RollingTest, InlineDiceFollowTwoDice) {
  const std::string table = Table("gold.tin", "Gold\n[[2d6]] gold coins {1}\n");
  const Outcome rolled =
      Dicewright({"roll", table, "-n", "5000", "--seed", "11"});
  ASSERT_EQ(rolled.status, kExitSuccess) << rolled.err;
  std::map<int, int> sums;
  for (const auto& [value, text] : Rolls(rolled.out)) {
    const std::size_t end = text.find(" gold coins");
    ASSERT_NE(end, std::string::npos) << text;
    const int sum = std::stoi(text.substr(0, end));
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
  const std::string hoard =
      Table("hoard.tin", "Hoard\nA gem: [[gems.tin]] {1}\n");
  const Outcome rolled = Dicewright({"roll", hoard, "-n", "60", "--seed", "3"});
  ASSERT_EQ(rolled.status, kExitSuccess) << rolled.err;
  std::set<std::string> seen;
  for (const auto& [value, text] : Rolls(rolled.out)) {
    EXPECT_EQ(text.find("[["), std::string::npos) << text;
    seen.insert(text.rfind("A gem: Ruby of ", 0) == 0 ? "ruby" : text);
    if (text.rfind("A gem: Ruby of ", 0) == 0) {
      const int worth = std::stoi(text.substr(15));
      EXPECT_TRUE(worth % 100 == 0 && worth >= 100 && worth <= 400) << text;
    }
  }
  EXPECT_EQ(seen, (std::set<std::string>{"ruby", "A gem: Opal"}));
}

// A nested table may be kept by another tool: each is read by its extension.
TEST_F(RollingTest, NestedTablesOfOtherToolsRollAsTheirTwins) {
  Table("gems.csv", "result,weight\r\nOpal,1\r\n");
  Table("coins.md",
        "# Coins\n\n| d6 | Result |\n| --- | --- |\n| 1-6 | Gold |\n");
  Table("beast.json",
        "{\"name\": \"Beast\", \"results\": [{\"type\": \"text\", "
        "\"text\": \"Owl &amp; bear\", \"weight\": 1}]}\n");
  const std::string hoard =
      Table("hoard.tin",
            "Hoard\n[[gems.csv]], [[coins.md]] and [[beast.json]] {1}\n");
  const Outcome rolled = Dicewright({"roll", hoard, "--seed", "1"});
  EXPECT_EQ(Texts(rolled.out),
            std::vector<std::string>{"Opal, Gold and Owl & bear"})
      << rolled.err;
}

TEST_F(RollingTest, NestedTablesAreFoundFromTheirOwnFolder) {
  std::filesystem::create_directories(scratch_ / "packs/deep");
  Table("packs/top.tin", "Top\nDown: [[deep/mid.tin]] {1}\n");
  Table("packs/deep/mid.tin", "Mid\nAnd [[low.tin]] {1}\n");
  Table("packs/deep/low.tin", "Low\nbottom {1}\n");
  const Outcome rolled = Dicewright({"roll", scratch_ / "packs/top.tin"});
  EXPECT_EQ(Texts(rolled.out), std::vector<std::string>{"Down: And bottom"})
      << rolled.err;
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
  const std::string self = Table("self.tin", "Self\n[[self.tin]] {1}\n");
  EXPECT_NE(
      Dicewright({"roll", self}).err.find("self.tin would roll on itself: "),
      std::string::npos);
}

TEST_F(RollingTest, NestingStopsSixteenDeep) {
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

TEST_F(RollingTest, NestedTablesStayWithinTheFolderOfTheTableNamed) {
  std::filesystem::create_directories(scratch_ / "pack");
  Table("outside.tin", "Outside\nsecret {1}\n");
  std::filesystem::create_symlink(scratch_ / "outside.tin",
                                  scratch_ / "pack/link.tin");
  ASSERT_EQ(mkfifo((scratch_ / "pack/pipe.tin").c_str(), 0600), 0);
  struct Case {
    std::string name;
    std::string message;
  };
  for (const Case& c :
       {Case{"/etc/passwd.tin", "not by an absolute path"},
        Case{"../outside.tin", "lies outside the folder of the table named"},
        Case{"link.tin", "lies outside the folder of the table named"},
        Case{"pipe.tin", "pipe.tin is no file"}}) {
    const std::string table =
        Table("pack/top.tin", "Top\nx [[" + c.name + "]] {1}\n");
    const Outcome rolled = Dicewright({"roll", table});
    EXPECT_EQ(rolled.status, kExitTableFailed) << c.name;
    EXPECT_NE(rolled.err.find(c.message), std::string::npos)
        << c.name << ": " << rolled.err;
  }
  // From a folder below, the way back up to the named table's folder is in.
  std::filesystem::create_directories(scratch_ / "pack/sub");
  Table("pack/sub/down.tin", "Down\n[[../gems.tin]] {1}\n");
  Table("pack/gems.tin", "Gems\nOpal {1}\n");
  const std::string top = Table("pack/top.tin", "Top\n[[sub/down.tin]] {1}\n");
  EXPECT_EQ(Texts(Dicewright({"roll", top}).out),
            std::vector<std::string>{"Opal"});
}

TEST_F(RollingTest, UniqueDrawsEachResultOnce) {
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
  std::getline(rows, row);
  while (std::getline(rows, row)) {
    const int low = std::stoi(row);
    const int high = std::stoi(row.substr(row.find(',') + 1));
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
    ASSERT_EQ(text, by_sum[sum]) << sum;
  }
  EXPECT_LT(TwoDiceChiSquare(sums, 36000), 29.588);
}

struct ExportCase {
  std::string dice;
  std::string format;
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
  const Outcome rolled = Dicewright(
      {"roll", one, "-", "-n", "2", "--seed", "1"}, "Two\nB [[1d2+1]] {1}\n");
  EXPECT_EQ(rolled.out, "One: 9  A\nTwo: 3  B 2\nOne: 7  A\nTwo: 5  B 3\n")
      << rolled.err;
  // Standard input once a command.
  EXPECT_EQ(Dicewright({"roll", "-", "-"}).status, kExitUsage);
  const Outcome bad = Dicewright({"check", "-"}, "Bad\nx {0}\n");
  EXPECT_EQ(bad.status, kExitTableFailed);
  EXPECT_NE(bad.out.find("standard input:2: "), std::string::npos) << bad.out;
}

}  // namespace
