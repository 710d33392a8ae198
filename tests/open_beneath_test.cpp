/*
 * Opens files by paths relative to a folder's handle, and checks that a path which leaves the
 * folder is refused, be it by "..", by an absolute path or by a link. The fixture builds a small
 * tree and opens its top folder; the tests hand that handle to OpenBeneath and look at the error,
 * bytes, size and identity that come back. The suite runs once for each way of resolving, chosen
 * by a switch that TearDown puts back. A test owns the file handles it gets and closes them
 * itself.
 */
#include "platform/open_beneath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/hostfs.h"
#include "tests/support/scratch_directory.h"

namespace {

// The kernel's resolution, and the walk a part at a time that stands in
// for it: both must give every case the same answer.
enum class Walk { kKernel, kParts };

// Ends each test's name in Kernel or Parts, so a failure tells which way of resolving gave the
// wrong answer.
std::string NameOf(const ::testing::TestParamInfo<Walk>& info) {
  return info.param == Walk::kKernel ? "Kernel" : "Parts";
}

// The iterator holds a handle of its own while it counts, so the number is one too high. Two
// counts compared with each other are both off by that one, and a difference still means a handle
// left open.
std::size_t OpenHandles() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

class OpenBeneathTest : public ::testing::TestWithParam<Walk> {
 protected:
  // outside.tin beside the folder; in it a table, a folder below, links
  // that stay inside and links that lead out, a loop, a pipe.
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    hostfs::WalkPartsAlways(GetParam() == Walk::kParts);
    namespace fs = std::filesystem;
    scratch_.Write("outside.tin", "outside");
    fs::create_directories(scratch_ / "top/sub/deep");
    scratch_.Write("top/plain.tin", "plain");
    scratch_.Write("top/sub/inner.tin", "inner");
    scratch_.Write("top/sub/deep/low.tin", "low");
    // A relative target is resolved from the folder the link lies in, here top, not from the
    // working folder.
    fs::create_symlink("sub/inner.tin", scratch_ / "top/in.tin");
    fs::create_symlink("../outside.tin", scratch_ / "top/out.tin");
    fs::create_symlink("/etc/passwd", scratch_ / "top/absolute.tin");
    fs::create_symlink("sub", scratch_ / "top/here");
    // Leads to the scratch folder itself, so that up/outside.tin leaves by a link in the middle of
    // the path, not at its end.
    fs::create_symlink("..", scratch_ / "top/up");
    // Resolves to sub again by way of deep, which makes sub/back/inner.tin the same file as
    // sub/inner.tin.
    fs::create_symlink("deep/..", scratch_ / "top/sub/back");
    fs::create_symlink("loop2.tin", scratch_ / "top/loop1.tin");
    fs::create_symlink("loop1.tin", scratch_ / "top/loop2.tin");
    fs::create_symlink("nowhere.tin", scratch_ / "top/dangling.tin");
    ASSERT_EQ(mkfifo((scratch_ / "top/pipe.tin").c_str(), 0600), 0);
    folder_ = hostfs::OpenFolder(scratch_ / "top");
    ASSERT_GE(folder_, 0);
  }
  void TearDown() override {
    hostfs::CloseFolder(folder_);
    hostfs::WalkPartsAlways(false);
  }

  ScratchDirectory scratch_;
  int folder_ = -1;
};

struct PathCase {
  std::string path;
  int error;             // 0: opened
  std::string contents;  // of the file opened
};

TEST_P(OpenBeneathTest, StaysBeneathTheFolderAndNamesTheCause) {
  // 5,000 characters pass both Linux limits, 4,096 for a path and 255 for one name. The 300 of the
  // last case pass only the second, and in a folder's name instead of the file's.
  const std::string long_name(5000, 'n');
  // EXDEV is the answer for leaving the folder, even where the file outside exists. kNotPlainFile
  // is for something that is found inside but is not a regular file: the pipe and the folder sub.
  const std::vector<PathCase> cases = {
      {"plain.tin", 0, "plain"},
      {"./sub/inner.tin", 0, "inner"},
      {"sub/deep/../inner.tin", 0, "inner"},
      {"sub/../plain.tin", 0, "plain"},
      {"in.tin", 0, "inner"},
      {"here/deep/low.tin", 0, "low"},
      // ".." after a link climbs from where the link leads.
      {"sub/back/inner.tin", 0, "inner"},
      {"../outside.tin", EXDEV, ""},
      {"sub/../../outside.tin", EXDEV, ""},
      {"out.tin", EXDEV, ""},
      {"absolute.tin", EXDEV, ""},
      {"up/outside.tin", EXDEV, ""},
      {"/etc/passwd", EXDEV, ""},
      {"loop1.tin", ELOOP, ""},
      {"pipe.tin", hostfs::kNotPlainFile, ""},
      {"sub", hostfs::kNotPlainFile, ""},
      {"nowhere.tin", ENOENT, ""},
      {"dangling.tin", ENOENT, ""},
      {"plain.tin/x.tin", ENOTDIR, ""},
      {long_name + ".tin", ENAMETOOLONG, ""},
      {std::string(300, 'p') + "/plain.tin", ENAMETOOLONG, ""},
  };
  // Taken after SetUp, so the handle of folder_ is in both counts.
  const std::size_t handles = OpenHandles();
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 60));
    const hostfs::OpenedBeneath file = hostfs::OpenBeneath(folder_, c.path);
    EXPECT_EQ(file.error, c.error);
    if (file.error != 0) {
      // A refused path gives no handle, so there is nothing to close before the next case.
      EXPECT_EQ(file.handle, -1);
      continue;
    }
    std::string bytes(64, '\0');
    // The longest contents here are far below 64 bytes, so one read gets the whole file.
    const ssize_t got = ::read(file.handle, bytes.data(), bytes.size());
    ASSERT_GE(got, 0);
    bytes.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(bytes, c.contents);
    EXPECT_EQ(file.size, c.contents.size());
    ::close(file.handle);
  }
  // Every folder opened on the way was closed again.
  EXPECT_EQ(OpenHandles(), handles);
}

// in.tin is a link to sub/inner.tin. The other path goes through the link here into sub, up to top
// and down into sub again, and ends at the same file.
TEST_P(OpenBeneathTest, EveryPathOfOneFileHasItsIdentity) {
  const hostfs::OpenedBeneath by_link = hostfs::OpenBeneath(folder_, "in.tin");
  const hostfs::OpenedBeneath by_name =
      hostfs::OpenBeneath(folder_, "here/../sub/inner.tin");
  const hostfs::OpenedBeneath other = hostfs::OpenBeneath(folder_, "plain.tin");
  ASSERT_EQ(by_link.error, 0);
  ASSERT_EQ(by_name.error, 0);
  ASSERT_EQ(other.error, 0);
  // Two empty identities would be equal as well, and the comparison below would then prove
  // nothing.
  EXPECT_FALSE(by_link.identity.empty());
  EXPECT_EQ(by_link.identity, by_name.identity);
  EXPECT_NE(by_link.identity, other.identity);
  // The identity taken from an ordinary path has to match the one taken through the folder's
  // handle, so that the two can be compared with each other.
  EXPECT_EQ(hostfs::IdentityOf(scratch_ / "top/sub/inner.tin"),
            by_link.identity);
  for (const int handle : {by_link.handle, by_name.handle, other.handle})
    ::close(handle);
}

INSTANTIATE_TEST_SUITE_P(Walks, OpenBeneathTest,
                         ::testing::Values(Walk::kKernel, Walk::kParts),
                         NameOf);

}  // namespace
