// The book subcommand run in process: the page's tables, and the page's
// rolling held to what roll gives for the same seed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "table/book_rolls.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/subcommand_run.h"

namespace {

// The source folder is fixed when the tests are built, so the examples are found whatever the
// working directory is.
const std::string kExamples = std::string(DW_SOURCE_DIR) + "/examples";

// The examples' folder and files from the source tree; options and their
// values as they stand.
std::string InExamples(const std::string& argument) {
  // A dot tells a path from anything else: "road.tin" becomes the examples' folder plus
  // "/road.tin" and "." that folder itself, while "--dice", "2d6" and "20" pass unchanged. A case
  // argument that holds a dot but is no path would be turned into one here.
  return argument.find('.') == std::string::npos ? argument
                                                 : kExamples + "/" + argument;
}

// The tables' data that a page carries for its rolling.
std::string RollData(const std::string& page) {
  const std::string open = "<script type=\"text/plain\" id=\"book-data\">";
  const std::size_t start = page.find(open);
  if (start == std::string::npos) return "";
  // The closing tag is looked for from the opening tag on, so a script that ends earlier in the
  // page cannot cut the data short.
  const std::size_t end = page.find("</script>", start);
  return page.substr(start + open.size(), end - start - open.size());
}

// The page is made from book, the table called id is drawn count times from its data, and roll
// runs on its own arguments with the same seed, count and unique. Both argument lists have to name
// the same table and the same die, or the lines differ for that reason alone.
struct SameRollCase {
  std::vector<std::string> book;  // the tables and options of book
  std::string id;
  std::uint64_t seed;
  int count;
  bool unique;
  std::vector<std::string> roll;  // the same table and options for roll
};

// GoogleTest prints the parameter of a failing case through this; without it the struct would show
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const SameRollCase& c) {
  out << c.id << " seed " << c.seed << " from book";
  for (const std::string& argument : c.book) out << " " << argument;
  return out;
}

class BookRollsAsRollTest : public ::testing::TestWithParam<SameRollCase> {};

// The rolling data is taken out of a page made in process and drawn from through BookRolls, then
// roll runs with the same seed. The two texts are compared byte for byte, so both the values and
// the wording of each result have to agree.
TEST_P(BookRollsAsRollTest, TheSameSeedGivesTheSameLines) {
  const SameRollCase& c = GetParam();
  std::vector<std::string> book = {"book"};
  for (const std::string& argument : c.book)
    book.push_back(InExamples(argument));
  const Outcome made = Dicewright(book);
  ASSERT_EQ(made.status, 0) << made.err;
  std::string problem;
  BookRolls rolls(ReadBookRollData(RollData(made.out), problem));
  ASSERT_EQ(problem, "");
  std::string error;
  // The seed and the choice of unique draws are given once, before the first Next; each later Next
  // goes on from the draw before it.
  ASSERT_TRUE(rolls.Start(c.id, c.seed, c.unique, error)) << error;
  std::string lines;
  for (int i = 0; i < c.count; ++i) {
    const BookDraw draw = rolls.Next(c.id);
    ASSERT_EQ(draw.error, "");
    // The same shape as a line of roll: the value, two spaces, the text, a line end.
    lines += std::to_string(draw.value) + "  " + draw.text + "\n";
  }

  std::vector<std::string> roll = {"roll", "-n", std::to_string(c.count),
                                   "--seed", std::to_string(c.seed)};
  if (c.unique) roll.push_back("--unique");
  for (const std::string& argument : c.roll)
    roll.push_back(InExamples(argument));
  const Outcome rolled = Dicewright(roll);
  ASSERT_EQ(rolled.status, 0) << rolled.err;
  EXPECT_EQ(lines, rolled.out);
}

// Where the book is "." the page holds the whole folder while roll reads one file, so the company
// a table keeps in a book must not change its draws. The last case asks for three unique draws
// from a table of three results, which uses up every one of them.
INSTANTIATE_TEST_SUITE_P(
    Examples, BookRollsAsRollTest,
    ::testing::Values(
        // Formulas and a nested table.
        SameRollCase{{"."}, "road", 5, 3, false, {"road.tin"}},
        SameRollCase{{"."}, "road", 77, 200, false, {"road.tin"}},
        // A plain table, which roll draws by its quicker way.
        SameRollCase{{"."}, "treasure", 1, 100, false, {"treasure.tin"}},
        SameRollCase{{"."}, "ambush", 12, 40, false, {"ambush.json"}},
        SameRollCase{{"."}, "road", 9, 4, true, {"road.tin"}},
        // A table that only a result names is in the book all the same.
        SameRollCase{{"road.tin"}, "gems", 3, 50, false, {"gems.tin"}},
        // Dice for the named tables; the nested ones keep their own die.
        SameRollCase{{"road.tin", "--dice", "2d6"},
                     "road",
                     4,
                     60,
                     false,
                     {"road.tin", "--dice", "2d6"}},
        SameRollCase{{"treasure.tin", "--die", "20"},
                     "treasure",
                     8,
                     3,
                     true,
                     {"treasure.tin", "--die", "20"}}));

TEST(BookTest, EveryExampleIsInTheIndexAndNestedTablesAreLinksByTitle) {
  const Outcome made = Dicewright({"book", kExamples});
  ASSERT_EQ(made.status, 0) << made.err;
  for (const std::string id :
       {"ambush", "blades", "gems", "hoard", "loot", "monsters", "names",
        "reaction", "road", "rumours", "treasure", "weather"}) {
    // The link in the index and the section carry the same id, so a link that leads nowhere fails
    // one of these two checks.
    EXPECT_NE(made.out.find("<li><a href=\"#" + id + "\">"), std::string::npos)
        << id;
    EXPECT_NE(made.out.find("<section class=\"table\" id=\"" + id + "\">"),
              std::string::npos)
        << id;
  }
  EXPECT_NE(made.out.find("<title>examples</title>"), std::string::npos);
  EXPECT_NE(made.out.find("A gem merchant selling: <a class=\"nested\" "
                          "href=\"#gems\">Gems</a>"),
            std::string::npos);
  EXPECT_NE(made.out.find("<span class=\"formula\">3d6\u00D710</span> silver"),
            std::string::npos);
}

TEST(BookTest, AFolderGivesItsTablesAndThoseOfItsFoldersGroupedByFolder) {
  ScratchDirectory folder;
  std::filesystem::create_directories(folder / "deep/er");
  // Three things must stay out of the page: a folder whose name starts with a dot, a file whose
  // name does, and a file with the extension txt, although each holds a table that would read.
  std::filesystem::create_directories(folder / ".hidden");
  folder.Write("top.tin", "Top\nA {1}\nB {1}\n");
  folder.Write("deep/er/low.tin", "Low\nA {1}\n");
  folder.Write("deep/loot.csv", "result,weight\nCoins,3\nGem,1\n");
  folder.Write(".hidden/secret.tin", "Secret\nA {1}\n");
  folder.Write(".dot.tin", "Dot\nA {1}\n");
  folder.Write("notes.txt", "Notes\nA {1}\n");
  const Outcome made = Dicewright({"book", folder.path(), "--title", "Mine"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("<title>Mine</title>"), std::string::npos);
  // The CSV file has no title line, so its link shows the file's name, "loot", where the others
  // show the title. The positions are compared below: the folder's own tables come first, then
  // those of "deep/", then those of "deep/er/".
  const std::size_t top = made.out.find("<li><a href=\"#top\">Top</a></li>");
  const std::size_t deep = made.out.find(
      "<h3>deep/</h3>\n<ul>\n<li><a href=\"#loot\">loot</a></li>");
  const std::size_t deeper = made.out.find(
      "<h3>deep/er/</h3>\n<ul>\n<li><a href=\"#low\">Low</a></li>");
  EXPECT_NE(top, std::string::npos);
  EXPECT_NE(deep, std::string::npos);
  EXPECT_NE(deeper, std::string::npos);
  EXPECT_LT(top, deep);
  EXPECT_LT(deep, deeper);
  for (const std::string left_out : {"Secret", "Dot", "Notes"})
    EXPECT_EQ(made.out.find(left_out), std::string::npos) << left_out;
  // Without --title, the folder's name.
  const Outcome untitled = Dicewright({"book", folder / "deep/"});
  // The slash at the end of "deep/" does not become part of the title.
  EXPECT_NE(untitled.out.find("<title>deep</title>"), std::string::npos);
}

TEST(BookTest, TablesThatCannotBeReadAreListedAndTheRestIsMade) {
  ScratchDirectory folder;
  folder.Write("good.tin", "Good\nA {1}\nB [[gone.tin]] {1}\n");
  folder.Write("bad.tin", "Bad\nA {0}\n");
  folder.Write("broken.json", "{\"results\": [");
  const Outcome made = Dicewright({"book", folder.path()});
  ASSERT_EQ(made.status, 0) << made.err;
  // The searches that start at this position find a file name only from the list onwards, so a
  // mention earlier in the page does not count.
  const std::size_t listed = made.out.find("<section id=\"unreadable\">");
  ASSERT_NE(listed, std::string::npos);
  EXPECT_NE(made.out.find("<span class=\"file\">bad.tin</span>", listed),
            std::string::npos);
  EXPECT_NE(made.out.find("<span class=\"file\">broken.json</span>", listed),
            std::string::npos);
  EXPECT_NE(made.out.find("bad.tin:2:", listed), std::string::npos);
  EXPECT_NE(made.err.find("bad.tin:2:"), std::string::npos);
  // A table that reads but names a table that is not there prints, and
  // says why it does not roll.
  EXPECT_NE(made.out.find("<section class=\"table\" id=\"good\">"),
            std::string::npos);
  EXPECT_NE(made.out.find("<p class=\"problem\">Does not roll: "),
            std::string::npos);
  EXPECT_NE(made.out.find("<span class=\"missing\">[[gone.tin]]</span>"),
            std::string::npos);
}

// The status tells the two kinds of refusal apart: 1 for a folder that was looked at and holds no
// table, 2 for a command line that asks for something book does not take.
TEST(BookTest, WhatIsNoBookIsRefused) {
  ScratchDirectory folder;
  const Outcome empty = Dicewright({"book", folder.path()});
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("holds no table"), std::string::npos);
  const Outcome input = Dicewright({"book", "-"}, "Title\nA {1}\n");
  EXPECT_EQ(input.status, 2);
  EXPECT_NE(input.err.find("standard input"), std::string::npos);
  const Outcome none = Dicewright({"book"});
  EXPECT_EQ(none.status, 2);
}

}  // namespace
