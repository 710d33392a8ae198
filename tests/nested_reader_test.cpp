/*
 * Rolls tables that name other tables in double brackets, through the command line, and checks
 * both the text that comes out and the refusals. Each test writes its tables below the scratch
 * folder, rolls the top one and compares standard output, or looks for the cause in standard
 * error. A nested name is looked up from the folder of the table it stands in, while the folder of
 * the table named on the command line is the boundary it may not leave.
 */
#include "app/nested_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/cli.h"
#include "platform/open_beneath.h"
#include "tests/support/rolling_fixture.h"
#include "tests/support/subcommand_run.h"

namespace {

// A nested table may be kept by another tool: each is read by its extension.
TEST_F(RollingTest, NestedTablesOfOtherToolsRollAsTheirTwins) {
  Table("gems.csv", "result,weight\r\nOpal,1\r\n");
  Table("coins.md",
        "# Coins\n\n| d6 | Result |\n| --- | --- |\n| 1-6 | Gold |\n");
  // The text in this format is HTML, so the &amp; has to come out of the roll as a plain &.
  Table("beast.json",
        "{\"name\": \"Beast\", \"results\": [{\"type\": \"text\", "
        "\"text\": \"Owl &amp; bear\", \"weight\": 1}]}\n");
  const std::string hoard =
      Table("hoard.tin",
            "Hoard\n[[gems.csv]], [[coins.md]] and [[beast.json]] {1}\n");
  // Each nested table holds a single result, so the sentence is the same whatever the dice give.
  const Outcome rolled = Dicewright({"roll", hoard, "--seed", "1"});
  EXPECT_EQ(Texts(rolled.out),
            std::vector<std::string>{"Opal, Gold and Owl & bear"})
      << rolled.err;
}

TEST_F(RollingTest, NestedTablesAreFoundFromTheirOwnFolder) {
  std::filesystem::create_directories(scratch_ / "packs/deep");
  // mid.tin is named from packs, but low.tin from packs/deep. Were low.tin looked for beside
  // top.tin, no such file would be found and the roll would fail.
  Table("packs/top.tin", "Top\nDown: [[deep/mid.tin]] {1}\n");
  Table("packs/deep/mid.tin", "Mid\nAnd [[low.tin]] {1}\n");
  Table("packs/deep/low.tin", "Low\nbottom {1}\n");
  const Outcome rolled = Dicewright({"roll", scratch_ / "packs/top.tin"});
  EXPECT_EQ(Texts(rolled.out), std::vector<std::string>{"Down: And bottom"})
      << rolled.err;
}

TEST_F(RollingTest, NestedTablesStayWithinTheFolderOfTheTableNamed) {
  std::filesystem::create_directories(scratch_ / "pack");
  Table("outside.tin", "Outside\nsecret {1}\n");
  std::filesystem::create_symlink(scratch_ / "outside.tin",
                                  scratch_ / "pack/link.tin");
  // Opening a pipe for reading normally waits until someone writes to it. Nobody does here, so the
  // roll must notice the pipe and come back instead of hanging.
  ASSERT_EQ(mkfifo((scratch_ / "pack/pipe.tin").c_str(), 0600), 0);
  std::filesystem::create_symlink("loop2.tin", scratch_ / "pack/loop1.tin");
  std::filesystem::create_symlink("loop1.tin", scratch_ / "pack/loop2.tin");
  struct Case {
    std::string name;
    std::string message;
  };
  for (const Case& c :
       {Case{"/etc/passwd.tin", "not by an absolute path"},
        Case{"../outside.tin", "lies outside the folder of the table named"},
        Case{"link.tin", "lies outside the folder of the table named"},
        Case{"pipe.tin", "pipe.tin is no file"},
        Case{"loop1.tin", "loop1.tin: its links make a loop"},
        Case{std::string(5000, 'n') + ".tin", "n.tin: the name is too long"}}) {
    // top.tin is written again for each case, with only the name in the brackets changed.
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

// A link swapped between a table inside and one outside while the tables
// are read: each read takes the link as it is at that moment, and one that
// leads outside is refused, never read.
TEST_F(RollingTest, ALinkSwappedDuringTheRollsNeverLeadsOutside) {
  namespace fs = std::filesystem;
  fs::create_directories(scratch_ / "pack");
  Table("secret.tin", "Secret\nsecret {1}\n");
  Table("pack/inside.tin", "Inside\ninside {1}\n");
  const std::string top = Table("pack/top.tin", "Top\n[[x.tin]] {1}\n");
  fs::create_symlink("inside.tin", scratch_ / "pack/x.tin");
  for (const bool parts : {false, true}) {
    // Set before the swapper starts, so that one pass uses one way of resolving from its first
    // roll to its last.
    hostfs::WalkPartsAlways(parts);
    std::atomic<bool> stop = false;
    std::thread swapper([&] {
      const std::string link = scratch_ / "pack/x.tin";
      const std::string next = scratch_ / "pack/x.next";
      // The new link is made under another name and then renamed over x.tin. A rename replaces its
      // target in one step, so a reader finds the old link or the new one; removing and remaking
      // it would leave moments with no link at all, and rolls that fail for that reason.
      for (bool out = true; !stop; out = !out) {
        ::symlink(out ? "../secret.tin" : "inside.tin", next.c_str());
        ::rename(next.c_str(), link.c_str());
      }
    });
    int inside = 0;
    int refused = 0;
    int secret = 0;
    for (int roll = 0; roll < 1500; ++roll) {
      const Outcome rolled = Dicewright({"roll", top});
      if (rolled.out.find("secret") != std::string::npos) ++secret;
      if (rolled.out.ends_with("  inside\n")) ++inside;
      if (rolled.err.find("lies outside the folder") != std::string::npos)
        ++refused;
    }
    // Must come before the join, as the swapper's loop ends only when it sees this.
    stop = true;
    swapper.join();
    hostfs::WalkPartsAlways(false);
    EXPECT_EQ(secret, 0) << (parts ? "walked" : "by the kernel");
    // How the rolls divide depends on timing, so only the sum is checked. A roll that failed for
    // some other cause would be in neither count and make it fall short.
    EXPECT_EQ(inside + refused, 1500);
  }
}

}  // namespace
