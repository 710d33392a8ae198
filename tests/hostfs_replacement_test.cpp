// The replacement of a host file: a link that points at nothing is written
// through and stays a link, the temporary files of runs whose process is gone
// are removed by the next write beside them, and every temporary file in
// progress is tracked for the clean-up of an ending signal, however many.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/exit_hooks.h"
#include "platform/hostfs.h"
#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

class Replacements : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }

  // The entries of the directory, sorted, a link as "name -> target".
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch_.path())) {
      std::string name = entry.path().filename();
      if (entry.is_symlink())
        name += " -> " + fs::read_symlink(entry.path()).string();
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Writes `text` to the host path as -o does; the error of the first step
  // that fails.
  int WriteThrough(const std::string& path, const std::string& text) {
    const hostfs::Target target = hostfs::HostTarget(path);
    if (target.error != kOk) return target.error;
    hostfs::Replacement replacement;
    if (const int error = replacement.Begin(target); error != kOk) return error;
    if (const int error = replacement.Write(text); error != kOk) return error;
    return replacement.Commit();
  }

  ScratchDirectory scratch_;
};

struct LinkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // name, target
  std::string written;  // the name -o is given
  int error;
  std::vector<std::string> entries;  // afterwards
  friend std::ostream& operator<<(std::ostream& out, const LinkCase& c) {
    return out << c.name;
  }
};

class DanglingLinks : public Replacements,
                      public testing::WithParamInterface<LinkCase> {};

TEST_P(DanglingLinks, AreWrittenThroughAndStayLinks) {
  const LinkCase& c = GetParam();
  for (const auto& [name, target] : c.links)
    fs::create_symlink(target, scratch_ / name);
  EXPECT_EQ(WriteThrough(scratch_ / c.written, "new"), c.error);
  EXPECT_EQ(Entries(), c.entries);
  if (c.error == kOk) {
    EXPECT_EQ(scratch_.Read(c.written), "new");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DanglingLinks,
    testing::Values(
        LinkCase{"a link to a new file",
                 {{"out.md", "real.md"}},
                 "out.md",
                 kOk,
                 {"out.md -> real.md", "real.md"}},
        LinkCase{"a chain of links",
                 {{"out.md", "middle.md"}, {"middle.md", "real.md"}},
                 "out.md",
                 kOk,
                 {"middle.md -> real.md", "out.md -> middle.md", "real.md"}},
        LinkCase{"a link into a directory that is not there",
                 {{"out.md", "missing/real.md"}},
                 "out.md",
                 kPathNotFound,
                 {"out.md -> missing/real.md"}},
        LinkCase{"a loop of links",
                 {{"out.md", "again.md"}, {"again.md", "out.md"}},
                 "out.md",
                 kPathNotFound,
                 {"again.md -> out.md", "out.md -> again.md"}}));

// A process that has ended, its number not yet given to another.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

std::string TemporaryOf(pid_t pid, int serial) {
  return ".dicewright-" + std::to_string(pid) + "-" + std::to_string(serial) +
         ".tmp";
}

TEST_F(Replacements, TemporariesOfEndedRunsGoWithTheNextWrite) {
  const pid_t ended = EndedProcess();
  const pid_t living = fork();
  if (living == 0) {
    pause();
    _exit(0);
  }
  const std::string gone = TemporaryOf(ended, 1);
  const std::string own = TemporaryOf(getpid(), 999999);
  const std::string of_living = TemporaryOf(living, 1);
  const std::string other_form =
      ".dicewright-" + std::to_string(ended) + ".tmp";
  const std::string link = TemporaryOf(ended, 2);
  for (const std::string& name : {gone, own, of_living, other_form})
    scratch_.Write(name, "half");
  fs::create_symlink("elsewhere", scratch_ / link);
  fs::create_directory(scratch_ / TemporaryOf(ended, 3));

  ASSERT_EQ(WriteThrough(scratch_ / "table.md", "new"), kOk);
  std::vector<std::string> kept = {
      other_form, link + " -> elsewhere", TemporaryOf(ended, 3), of_living, own,
      "table.md"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Entries(), kept);

  // Once that process is killed, its file goes too.
  kill(living, SIGKILL);
  waitpid(living, nullptr, 0);
  ASSERT_EQ(WriteThrough(scratch_ / "table.md", "newer"), kOk);
  kept.erase(std::find(kept.begin(), kept.end(), of_living));
  EXPECT_EQ(Entries(), kept);
}

// More replacements at once than the table's first chunk holds: an ending
// signal's clean-up still finds every temporary file.
TEST_F(Replacements, EveryPendingTemporaryIsTracked) {
  std::vector<hostfs::Replacement> pending(20);
  for (std::size_t i = 0; i < pending.size(); ++i)
    ASSERT_EQ(pending[i].Begin(
                  hostfs::HostTarget(scratch_ / ("t" + std::to_string(i)))),
              kOk);
  EXPECT_EQ(Entries().size(), pending.size());
  RunExitHooksNow();
  EXPECT_EQ(Entries(), std::vector<std::string>{});
  for (hostfs::Replacement& replacement : pending) replacement.Abandon();
}

}  // namespace
