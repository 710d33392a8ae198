// The compiled terminfo entries read as the terminfo library reads them:
// every entry on this host, each capability the terminal asks for, and the
// parameter language, held to the library's own answers.
#include "platform/terminfo_file.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the terminal asks of an entry.
const char* const kStrings[] = {
    "bel",   "csr",   "clear", "el",    "cup",   "civis", "cnorm", "blink",
    "bold",  "smcup", "rev",   "sgr0",  "rmcup", "kdch1", "kcud1", "kf1",
    "kf10",  "kf2",   "kf3",   "kf4",   "kf5",   "kf6",   "kf7",   "kf8",
    "kf9",   "khome", "kich1", "kcub1", "knp",   "kpp",   "kcuf1", "kind",
    "kri",   "kcuu1", "rmkx",  "smkx",  "ka1",   "ka3",   "kc1",   "kc3",
    "kcbt",  "smam",  "rmam",  "kend",  "kent",  "kDC",   "kEND",  "kHOM",
    "kIC",   "kLFT",  "kNXT",  "kPRV",  "kRIT",  "kf11",  "kf12",  "op",
    "setaf", "setab", "sgr",   "ed",    "kLFT5", "kRIT5", "kHOM5", "kEND5",
    "kPRV5", "kNXT5"};
const char* const kFlags[] = {"am", "xenl", "bce"};
const char* const kNumbers[] = {"cols", "lines", "colors"};

struct Compiled {
  fs::path directory;  // the database it is in
  std::string name;
  std::string bytes;
};

// Every compiled entry of the host's databases.
std::vector<Compiled> HostEntries() {
  std::vector<Compiled> entries;
  for (const char* base :
       {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    // With an error code, the iterator's constructor does not throw for a database directory that
    // this host lacks; the loop then takes no step.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(base, error);
         !error && it != fs::recursive_directory_iterator(); ++it) {
      if (!it->is_regular_file()) continue;
      std::ifstream in(it->path(), std::ios::binary);
      entries.push_back({base, it->path().filename().string(),
                         std::string(std::istreambuf_iterator<char>(in), {})});
    }
  }
  return entries;
}

// The library's entry of `entry`, read from its own database.
bool LoadWithLibrary(const Compiled& entry) {
  // Several databases may hold an entry of the same name. TERMINFO makes the library look in this
  // one first, so that its answers belong to the bytes that Parse gets.
  setenv("TERMINFO", entry.directory.c_str(), 1);
  int status = 0;
  // With a status to write to, setupterm returns ERR for an entry it cannot use; with a null
  // pointer it would print a message and exit the test program.
  const bool loaded = setupterm(entry.name.c_str(), -1, &status) == OK;
  unsetenv("TERMINFO");
  return loaded;
}

std::optional<std::string> LibraryString(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr gives null for an absent string and -1 for a name that is no string capability; both
  // count as absent. The text is copied, since the library's pointer does not outlive del_curterm.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1))
    return std::nullopt;
  return std::string(value);
}

TEST(TerminfoFileTest, EveryHostEntryReadsAsTheLibraryReadsIt) {
  // Comes before any entry is loaded: kLFT5 and its like are extended capabilities, outside the
  // standard set.
  use_extended_names(TRUE);
  const std::vector<Compiled> entries = HostEntries();
  ASSERT_FALSE(entries.empty()) << "no terminfo database on this host";
  int compared = 0;
  for (const Compiled& compiled : entries) {
    // The library refuses some entries, such as generic types, and then has no answers to compare.
    // The count at the end makes sure that not all were skipped.
    if (!LoadWithLibrary(compiled)) continue;
    const std::optional<TerminfoEntry> ours =
        TerminfoEntry::Parse(compiled.bytes);
    ASSERT_TRUE(ours) << compiled.name;
    for (const char* name : kStrings)
      EXPECT_EQ(ours->String(name), LibraryString(name))
          << compiled.name << " " << name;
    for (const char* name : kFlags)
      EXPECT_EQ(ours->Flag(name), tigetflag(name) > 0)
          << compiled.name << " " << name;
    // The library gives 24 lines and 80 columns to an entry without them.
    for (const char* name : kNumbers) {
      const int library = tigetnum(name);
      if (ours->Number(name) == -1 && library == (name[0] == 'l' ? 24 : 80))
        continue;
      // tigetnum gives -1 for an absent number and -2 for a name that is no number; both are
      // compared as -1.
      EXPECT_EQ(ours->Number(name), library < 0 ? -1 : library)
          << compiled.name << " " << name;
    }
    // The parameters of the capabilities the frames use, as the library
    // puts them in.
    const auto same = [&](const char* name, int first, int second) {
      const auto capability = ours->String(name);
      if (!capability) return;
      const char* library = tiparm(capability->c_str(), first, second);
      EXPECT_EQ(WithTerminfoParameters(*capability, first, second),
                library == nullptr ? "" : library)
          << compiled.name << " " << name << "(" << first << "," << second
          << ")";
    };
    // Where cup counts from one with %i, 9 and 10 are sent as 10 and 11, so the pairs cover one,
    // two and three digits.
    for (const auto& [row, column] : {std::pair{0, 0}, std::pair{24, 79},
                                      std::pair{9, 10}, std::pair{99, 199}})
      same("cup", row, column);
    same("csr", 0, 24);
    // An entry may branch on the colour: xterm-256color's setaf sends 37 for 7, 90 for 8 and
    // 38;5;16 for 16.
    for (int colour = 0; colour < 256; ++colour) {
      same("setaf", colour, 0);
      same("setab", colour, 0);
    }
    ++compared;
    del_curterm(cur_term);
  }
  EXPECT_GT(compared, 0);
}

// Strings of the parameter language beyond what the host's entries use.
TEST(TerminfoFileTest, TheParameterLanguageGivesTheLibrarysResults) {
  // Operands come off a stack, the last pushed first: for (7, 5) the second code gives 2;35;2;1.
  // In the code with %Pa and %Pb, b is pushed before a, so (1, 2) prints 12. The last two codes
  // stop midway, one at a bare % and one in an open conditional.
  const char* const kCodes[] = {
      "%p1%p2%+%d",
      "%p1%p2%-%d;%p1%p2%*%d;%p1%{3}%/%d;%p1%{3}%m%d",
      "%p1%{0}%/%d%p1%{0}%m%d",
      "%{3}%{4}%*%d",
      "%{-7}%d",
      "%{4294967301}%d",
      "%p1%{2147483647}%+%d",
      "%p1%'a'%+%c",
      "%?%p1%t yes%e no%;",
      "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%ethree%;",
      "%?%p1%{5}%>%t%?%p2%{5}%<%tboth%enot%;%eno%;",
      "%p1%02d|%p1%3d|%p1%-4d|%p1%x|%p1%X|%p1%o|%p1%:-5d|%p1%#x",
      "%i%p1%d;%p2%d",
      "%p1%Pa%p2%Pb%gb%ga%d%d",
      "%p1%PZ%gZ%d",
      "%p1%!%d%p1%~%d",
      "%p1%p2%&%d%p1%p2%|%d%p1%p2%^%d",
      "%p1%p2%A%d%p1%p2%O%d",
      "%p1%p2%<%d%p1%p2%>%d",
      "100%%",
      "%p1%c%p2%c",
      "\x1b[%p1%dm%p2%{10}%+%d",
      "%p1%d%",
      "%?%p1%t",
  };
  for (const char* code : kCodes)
    for (const auto& [first, second] :
         {std::pair{0, 0}, std::pair{1, 2}, std::pair{2, 1}, std::pair{7, 5},
          std::pair{66, 9}, std::pair{255, 3}})
      EXPECT_EQ(WithTerminfoParameters(code, first, second),
                std::string(tiparm(code, first, second)))
          << code << " (" << first << ", " << second << ")";
}

// A damaged entry is refused or read in part, never read out of bounds.
TEST(TerminfoFileTest, ACutOrDamagedEntryIsNeverReadPastItsEnd) {
  const std::vector<Compiled> entries = HostEntries();
  ASSERT_FALSE(entries.empty());
  const std::string& bytes = entries.front().bytes;
  // The header is six 16-bit numbers, 12 bytes, so a shorter cut must be refused. For longer cuts
  // the result is left open, and the call has only to return.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    const auto entry = TerminfoEntry::Parse(bytes.substr(0, size));
    if (size < 12) {
      EXPECT_FALSE(entry) << size;
    }
  }
  std::string damaged = bytes;
  for (std::size_t at = 0; at < damaged.size(); at += 7) {
    // The inversions add up: the third round parses a text with bytes 0, 7 and 14 inverted.
    damaged[at] = static_cast<char>(~damaged[at]);
    TerminfoEntry::Parse(damaged);
  }
  // This text has 12 characters, as many as the header has bytes, so it is not refused for being
  // shorter than that.
  EXPECT_FALSE(TerminfoEntry::Parse("not an entry"));
}

}  // namespace
