/*
 * Checks what becomes of a list of rolls: wrapped lines for a screen, a Markdown text, and a file
 * named after the minute. The same rolls and time serve the tests, so that whole outputs can be
 * compared. SaveLog brings the parts together: it writes the Markdown text under the first free
 * name and returns that name, or an empty one with the cause in its error argument.
 */
#include "app/play_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace {

// std::tm counts years from 1900 and months from 0, so this is January. Month, day, hour and
// minute have one digit each, which shows whether names and headings pad them with zeros.
std::tm Evening() {
  std::tm when{};
  when.tm_year = 2027 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 4;
  when.tm_hour = 9;
  when.tm_min = 5;
  return when;
}

// A roll on the road that met a merchant, whose gems rolled on stones.
std::vector<LogEntry> RoadLog() {
  LogEntry merchant;
  merchant.title = "Road";
  merchant.dice = "d10";
  merchant.value = 4;
  merchant.text = "A gem merchant selling: Garnet set in silver";
  // The number is the depth: the gems were named by the road's result, the metals by the gems'
  // result.
  merchant.chain = {{1, "Gems: 37 Garnet set in silver"},
                    {2, "Metals: 2 silver"}};
  LogEntry knight;
  knight.title = "Road";
  knight.dice = "d10";
  knight.value = 8;
  // The stars and brackets are markup in Markdown, where they must be escaped; on the screen they
  // stay as they are.
  knight.text = "A *knight* on a [lame] horse";
  return {merchant, knight};
}

TEST(LogLines, WrapsEachRollAndIndentsItsChainByDepth) {
  // Lines that carry on a chain entry keep its indent of two blanks for each depth. The first gems
  // line is 24 columns wide, and " silver" would make it 31, one too many.
  EXPECT_EQ(LogLines(RoadLog(), 30), (std::vector<std::string>{
                                         "Road: 4  A gem merchant",
                                         "selling: Garnet set in silver",
                                         "  Gems: 37 Garnet set in",
                                         "  silver",
                                         "    Metals: 2 silver",
                                         "Road: 8  A *knight* on a",
                                         "[lame] horse",
                                     }));
}

TEST(LogFileName, NamesTheMinuteAndNumbersCopies) {
  EXPECT_EQ(LogFileName(Evening()), "rolls-2027-01-04-0905.md");
  EXPECT_EQ(LogFileName(Evening(), 3), "rolls-2027-01-04-0905-3.md");
}

TEST(MarkdownLog, ListsRollsWithTheirChainsAndEscapesMarkup) {
  EXPECT_EQ(MarkdownLog(RoadLog(), Evening()),
            "# Rolls of 2027-01-04 09:05\n"
            "\n"
            "- **Road** (d10): 4 A gem merchant selling: Garnet set in silver\n"
            "  - Gems: 37 Garnet set in silver\n"
            "    - Metals: 2 silver\n"
            "- **Road** (d10): 8 A \\*knight\\* on a \\[lame\\] horse\n");
}

TEST(SaveLog, NeverOverwritesAFileButTakesTheNextName) {
  const ScratchDirectory folder;
  folder.Write("rolls-2027-01-04-0905.md", "kept");
  std::string error;
  // The plain name counts as the first, so the first numbered copy is 2.
  EXPECT_EQ(SaveLog(RoadLog(), Evening(), folder.path(), error),
            "rolls-2027-01-04-0905-2.md");
  EXPECT_EQ(error, "");
  EXPECT_EQ(folder.Read("rolls-2027-01-04-0905.md"), "kept");
  EXPECT_EQ(folder.Read("rolls-2027-01-04-0905-2.md"),
            MarkdownLog(RoadLog(), Evening()));
  // The same minute again: both names are now taken, and the next number is used.
  EXPECT_EQ(SaveLog(RoadLog(), Evening(), folder.path(), error),
            "rolls-2027-01-04-0905-3.md");
}

TEST(SaveLog, TellsWhyAndLeavesNothingWhereTheFolderCannotBeWritten) {
  const ScratchDirectory folder;
  std::string error;
  // The folder gone was not made, so the file cannot be created and no name comes back.
  EXPECT_EQ(SaveLog(RoadLog(), Evening(), folder / "gone", error), "");
  EXPECT_EQ(error, "rolls-2027-01-04-0905.md: No such file or directory");
}

}  // namespace
