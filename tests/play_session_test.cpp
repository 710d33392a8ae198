/*
 * Drives a play session through its keys and clicks, then checks the log, message, choice and
 * scroll position that result. Each test builds a Session, which makes the tables from file paths,
 * starts the play session on them with a fixed seed and gives it a layout; input then goes in
 * through Key or Click and the state is read back. Two tests also run the roll command with the
 * same seed and compare its output, so that screen and command line cannot drift apart. Tests that
 * need special tables write them to a scratch directory before building the Session.
 */
#include "app/play_session.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "support/scratch_directory.h"
#include "support/subcommand_run.h"

namespace {

const std::string kExamples = std::string(DW_SOURCE_DIR) + "/examples/";
const std::string kFoundry =
    std::string(DW_SOURCE_DIR) + "/tests/fixtures/foundry/";

// A newline at the end of the text adds no empty last line: "a\nb\n" gives two lines, so the count
// equals the number of rolls printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A session on the tables at 100 x 30, with keys typed.
struct Session {
  Session(const std::vector<std::string>& paths, std::uint64_t seed,
          const std::string& folder = ".")
      : tables(paths), session(tables, seed, folder) {
    // LayOut takes the rows first, then the columns. The click and scroll tests read their
    // positions from this layout.
    session.SetLayout(LayOut(30, 100));
  }
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) session.Key(key);
  }
  std::vector<std::string> RollLines() const {
    std::vector<std::string> lines;
    for (const LogEntry& entry : session.log())
      lines.push_back(RollLine(entry));
    return lines;
  }
  // Must stay declared before session: members are built in the order of declaration, and session
  // is constructed from tables.
  PlayTables tables;
  PlaySession session;
};

// The rolls of the screen are those of the command line: one roller, each
// table's draw and then its brackets, tables in the order of the keys.
TEST(PlaySession, SeededKeysRollWhatRollPrintsForTheSameTables) {
  Session play({kExamples + "road.tin", kExamples + "treasure.tin"}, 5);
  play.Keys({"1", "2", "1", "2", "1", "2"});
  const Outcome roll =
      Dicewright({"roll", kExamples + "road.tin", kExamples + "treasure.tin",
                  "-n", "3", "--seed", "5"});
  ASSERT_EQ(roll.status, 0) << roll.err;
  EXPECT_EQ(play.RollLines(), Lines(roll.out));
}

TEST(PlaySession, ThreeEntersOnOneTableAreRollsThreeLines) {
  Session play({kExamples + "road.tin"}, 5);
  // Enter, the space bar and a small r each roll the chosen table, which at the start is the first
  // one.
  play.Keys({keys::kEnter, " ", "r"});
  const Outcome roll =
      Dicewright({"roll", kExamples + "road.tin", "-n", "3", "--seed", "5"});
  const std::vector<std::string> printed = Lines(roll.out);
  ASSERT_EQ(play.session.log().size(), 3u);
  for (std::size_t i = 0; i < printed.size(); ++i) {
    // With a single table the command prints the result without a title, while RollLine puts the
    // title in front, so it is added here before comparing.
    EXPECT_EQ(RollLine(play.session.log()[i]),
              "Encounter on the road: " + printed[i]);
    EXPECT_EQ(play.session.log()[i].text.find("[["), std::string::npos);
  }
}

TEST(PlaySession, NestedTablesAreLoggedAsAChainFromTheOutsideIn) {
  const ScratchDirectory folder;
  folder.Write("road.tin", "Road\nA merchant selling [[gems.tin]] {1}\n");
  folder.Write("gems.tin", "Gems\nGarnet in [[metals.tin]] {1}\n");
  folder.Write("metals.tin", "Metals\nsilver {1}\n");
  Session play({folder / "road.tin"}, 1);
  play.Keys({keys::kEnter});
  ASSERT_EQ(play.session.log().size(), 1u);
  const LogEntry& entry = play.session.log()[0];
  EXPECT_EQ(entry.text, "A merchant selling Garnet in silver");
  ASSERT_EQ(entry.chain.size(), 2u);
  // Each line is the nested table's title, its value and its result.
  const auto reads = [](const std::string& line, const std::string& title,
                        const std::string& result) {
    // The 3 stands for the colon and space after the title and the space before the result, so the
    // line must be longer by at least one character of value. "Gems: 1 Garnet in silver" has 24
    // characters against 4 + 16 + 3 = 23; without the value it would have 22 and fail, though both
    // ends still match.
    return line.starts_with(title + ": ") && line.ends_with(" " + result) &&
           line.size() > title.size() + result.size() + 3;
  };
  // The chain holds nested tables only, so its first entry has depth 1; the table rolled is the
  // log entry itself.
  EXPECT_EQ(entry.chain[0].depth, 1u);
  EXPECT_TRUE(reads(entry.chain[0].line, "Gems", "Garnet in silver"))
      << entry.chain[0].line;
  EXPECT_EQ(entry.chain[1].depth, 2u);
  EXPECT_TRUE(reads(entry.chain[1].line, "Metals", "silver"))
      << entry.chain[1].line;
}

TEST(PlaySession, EachResultOnceUntilEveryOneIsPutBack) {
  const ScratchDirectory folder;
  folder.Write("doors.tin",
               "Doors\nRed door {1}\nBlue door {1}\nGreen door {1}\n");
  Session play({folder / "doors.tin"}, 9);
  play.Keys({"u", keys::kEnter, keys::kEnter, keys::kEnter});
  // A set makes the check independent of the order drawn: three rolls fill it with three names
  // only if none came twice.
  std::set<std::string> drawn;
  for (const LogEntry& entry : play.session.log()) drawn.insert(entry.text);
  EXPECT_EQ(drawn,
            (std::set<std::string>{"Red door", "Blue door", "Green door"}));
  // The fourth roll finds nothing left: it adds no log entry and leaves a message instead.
  play.Keys({keys::kEnter});
  EXPECT_EQ(play.session.log().size(), 3u);
  EXPECT_EQ(play.session.message(),
            "Every result of Doors is drawn: R puts them back");
  // Case matters: R puts the results back, whereas r rolls. One draw after that leaves 2 of the 3.
  play.Keys({"R", keys::kEnter});
  EXPECT_EQ(play.session.log().size(), 4u);
  EXPECT_EQ(play.session.left(0), 2u);
  // Switched off, results come again however often.
  play.Keys({"u", keys::kEnter, keys::kEnter, keys::kEnter, keys::kEnter});
  EXPECT_EQ(play.session.log().size(), 8u);
}

TEST(PlaySession, AFoundryTableRollsOnItsOwnDice) {
  Session play({kFoundry + "v12_market.json"}, 3);
  EXPECT_EQ(play.tables.tables()[0].dice, "2d6");
  std::set<std::int64_t> values;
  // The rarest values, 2 and 12, each come up once in 36 rolls on average, so 400 rolls are ample
  // to meet them, and the fixed seed makes every run the same.
  for (int i = 0; i < 400; ++i) play.session.Key(keys::kEnter);
  for (const LogEntry& entry : play.session.log()) values.insert(entry.value);
  EXPECT_EQ(*values.begin(), 2);
  EXPECT_EQ(*values.rbegin(), 12);
  // From 2 to 12 there are 11 whole values; fewer would mean a gap between the two ends checked
  // above.
  EXPECT_EQ(values.size(), 11u);
}

TEST(PlaySession, ATableThatCannotBeReadIsListedWithItsProblemAndOthersRoll) {
  const ScratchDirectory folder;
  folder.Write("bad.tin", "Bad\nA {x}\n");
  folder.Write("doors.tin", "Doors\nRed door {1}\n");
  folder.Write("missing.tin", "Lost\nInto [[nowhere.tin]] {1}\n");
  Session play(
      {folder / "bad.tin", folder / "doors.tin", folder / "missing.tin"}, 1);
  const std::vector<PlayTable>& tables = play.tables.tables();
  EXPECT_EQ(tables[0].problem,
            folder / "bad.tin" +
                ":2: entry 1 (A) has no number in its braces (\"{x}\"); every "
                "result needs more than 0 shares");
  EXPECT_EQ(tables[1].problem, "");
  EXPECT_NE(tables[2].problem.find("nowhere.tin"), std::string::npos)
      << tables[2].problem;
  play.Keys({"1"});
  EXPECT_TRUE(play.session.log().empty());
  // rfind with position 0 matches only at the start of the message. The name is in small letters,
  // as in the file name, not as in the title "Bad".
  EXPECT_EQ(play.session.message().rfind("bad cannot be rolled: ", 0), 0u)
      << play.session.message();
  // The unreadable table keeps its place in the list, so 2 still means the second file given.
  play.Keys({"2"});
  ASSERT_EQ(play.session.log().size(), 1u);
  EXPECT_EQ(play.session.log()[0].text, "Red door");
}

TEST(PlaySession, ChoosingStaysWithinTheListAndTheFilter) {
  Session play({kExamples + "gems.tin", kExamples + "road.tin",
                kExamples + "weather.tin"},
               1);
  play.Keys({keys::kUp});
  EXPECT_EQ(play.session.chosen(), 0u);
  // Three steps down from the first of three tables would pass the end; the choice stops at index
  // 2.
  play.Keys({"j", keys::kDown, keys::kDown});
  EXPECT_EQ(play.session.chosen(), 2u);
  play.Keys({"k"});
  EXPECT_EQ(play.session.chosen(), 1u);
  // "road" is in two titles: Encounter on the road, Weather on the road.
  play.Keys({"/", "R", "o", "A", "d", keys::kEnter});
  EXPECT_FALSE(play.session.filtering());
  // listed holds indexes into all the tables, not positions on the screen: gems, index 0, is
  // hidden and the other two keep their numbers.
  EXPECT_EQ(play.session.listed(), (std::vector<std::size_t>{1, 2}));
  // 1 now rolls the first table the filter lists.
  play.Keys({"1"});
  ASSERT_EQ(play.session.log().size(), 1u);
  EXPECT_EQ(play.session.log()[0].title, "Encounter on the road");
  // Esc while typing a filter drops it altogether, so all three tables are listed again; Enter,
  // above, kept it.
  play.Keys({"/", "x", "x", keys::kBackspace, keys::kBackspace, keys::kEsc});
  EXPECT_EQ(play.session.filter(), "");
  EXPECT_EQ(play.session.listed().size(), 3u);
  // Key returns true while the session goes on and false when the key ends it.
  EXPECT_TRUE(play.session.Key("?"));
  EXPECT_TRUE(play.session.help_shown());
  EXPECT_TRUE(play.session.Key("q"));  // closes the list of keys
  EXPECT_FALSE(play.session.Key("q"));
  EXPECT_FALSE(play.session.Key(keys::kEsc));
}

TEST(PlaySession, TheRangesScrollWithinThemselvesAndShowTheRowRolled) {
  const ScratchDirectory folder;
  std::string text = "Many\n";
  for (int i = 1; i <= 60; ++i)
    text += "Result " + std::to_string(i) + " {1}\n";
  folder.Write("many.tin", text);
  Session play({folder / "many.tin"}, 2);
  const int height = play.session.layout().ranges_height;
  play.Keys(std::vector<std::string>(10, keys::kPgDn));
  // Ten pages overshoot the end; the scroll stops where the last row is at the bottom. With a
  // height of 20 that would be 40.
  EXPECT_EQ(play.session.ranges_scroll(), 60 - height);
  play.Keys(std::vector<std::string>(10, keys::kPgUp));
  EXPECT_EQ(play.session.ranges_scroll(), 0);
  for (int roll = 0; roll < 20; ++roll) {
    play.Keys({keys::kEnter});
    // last_row has a value to read here because the table has just been rolled.
    const auto row = static_cast<int>(*play.session.last_row(0));
    EXPECT_GE(row, play.session.ranges_scroll());
    EXPECT_LT(row, play.session.ranges_scroll() + height);
  }
}

TEST(PlaySession, AClickChoosesATableAndOneOnItsTitleLineRollsIt) {
  Session play({kExamples + "gems.tin", kExamples + "road.tin"}, 1);
  const PlayLayout& layout = play.session.layout();
  // Click takes the row first, then the column. The first table is on list_top, so one row below
  // is the second; this only chooses it.
  play.session.Click(layout.list_top + 1, 3);
  EXPECT_EQ(play.session.chosen(), 1u);
  EXPECT_TRUE(play.session.log().empty());
  play.session.Click(layout.heading_row, layout.ranges_left + 4);
  ASSERT_EQ(play.session.log().size(), 1u);
  EXPECT_EQ(play.session.log()[0].title, "Encounter on the road");
  // Below the list: nothing.
  play.session.Click(layout.list_top + 5, 3);
  EXPECT_EQ(play.session.chosen(), 1u);
}

TEST(PlaySession, SavesTheLogInItsFolderAndSaysUnderWhichName) {
  const ScratchDirectory folder;
  Session play({kExamples + "gems.tin"}, 1, folder.path());
  // Replaces the clock so that the file name is known. tm_year counts from 1900, so 127 is 2027,
  // and the month left at 0 is January.
  play.session.now = [] {
    std::tm when{};
    when.tm_year = 127;
    when.tm_mday = 4;
    when.tm_hour = 20;
    return when;
  };
  play.Keys({"s"});
  EXPECT_EQ(play.session.message(),
            "Nothing is rolled yet, so there is no log to save");
  play.Keys({keys::kEnter, "s"});
  EXPECT_EQ(play.session.message(),
            "The log is saved as rolls-2027-01-04-2000.md");
  EXPECT_NE(
      folder.Read("rolls-2027-01-04-2000.md").find(play.session.log()[0].text),
      std::string::npos);
}

}  // namespace
