/*
 * Tests the layer through which DOS-style paths reach files on a POSIX host, up to replacing files
 * and locking directories. The first tests are pure: names, patterns, paths and errno values go in
 * and results come out. The others run on HostTree, which maps a temporary directory as drive T:,
 * works inside it and restores the former state afterwards. Failures come back as run-time error
 * numbers, such as 53 for a missing file, 76 for a missing directory and 64 for a malformed name.
 * Host errors are injected where they are hard to bring about, and a forked child plays the second
 * process for the locks.
 */
#include "platform/hostfs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/exit_hooks.h"

namespace fs = std::filesystem;
using hostfs::EntryKind;
using hostfs::HostEntry;

namespace {

// ---- Names

struct ShortNameCase {
  std::string name;
  bool valid;
};
std::ostream& operator<<(std::ostream& out, const ShortNameCase& c) {
  return out << '"' << c.name << '"';
}

// Either case passes. A blank, +, brackets, bytes beyond ASCII, a dot at either end and a second
// dot do not, nor does a part longer than eight or three characters.
TEST(ShortName, ValidEightThreeNames) {
  const ShortNameCase cases[] = {
      {"README.TXT", true},  {"readme.txt", true},
      {"A", true},           {"ABCDEFGH.TIN", true},
      {"X~1.T", true},       {"$(-@)!.{}~", true},
      {"", false},           {"ABCDEFGHI", false},
      {"A.TINX", false},     {"A.", false},
      {".A", false},         {"A.B.C", false},
      {"MY TAB.TIN", false}, {"A+B", false},
      {"A[1]", false},       {"\xc3\xa9.TIN", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hostfs::IsShortName(c.name), c.valid) << c;
}

// Two parallel lists: dos[i] is the name expected for hosts[i], whatever order the aliases were
// numbered in.
struct AliasCase {
  std::vector<std::string> hosts;
  std::vector<std::string> dos;
};
std::ostream& operator<<(std::ostream& out, const AliasCase& c) {
  for (const auto& h : c.hosts) out << '"' << h << "\" ";
  return out;
}

// ShortNames takes the whole directory at once, since a name depends on its neighbours, and
// answers in the order of its input.
std::vector<std::string> NamesOf(const std::vector<std::string>& hosts) {
  std::vector<HostEntry> entries;
  for (const auto& h : hosts) entries.push_back({h, EntryKind::File});
  return hostfs::ShortNames(entries);
}

// An alias is the upper-case name without blanks and inner dots, cut to six characters, then ~ and
// a number, then three characters of the extension: "My tables.tin" becomes MYTABL~1.TIN.
// Characters that DOS does not allow turn into _, byte by byte, so the two-byte letters in the
// accented name give two underscores apiece. A leading dot starts no extension, and a name with
// nothing left gets _ as its base.
TEST(ShortName, AliasesForNamesThatAreNot83) {
  const AliasCase cases[] = {
      {{"My tables.tin"}, {"MYTABL~1.TIN"}},
      {{"dragons.txt"}, {"DRAGONS.TXT"}},
      {{"archive.tar.gz"}, {"ARCHIV~1.GZ"}},
      {{"notes.markdown"}, {"NOTES~1.MAR"}},
      {{"a+b;c.txt"}, {"A_B_C~1.TXT"}},
      {{"\xc3\xa9t\xc3\xa9.tin"}, {"__T__~1.TIN"}},
      {{" .txt"}, {"TXT~1"}},
      {{"..."}, {"_~1"}},
      // Two names that differ only in case: the first in sorted order keeps
      // the plain name, the other is reached by its alias.
      {{"readme.txt", "README.TXT"}, {"README~1.TXT", "README.TXT"}},
      // An alias never takes a name that a valid 8.3 file has.
      {{"My tables.tin", "MYTABL~1.TIN"}, {"MYTABL~2.TIN", "MYTABL~1.TIN"}},
      {{"long name one.tin", "long name two.tin"},
       {"LONGNA~1.TIN", "LONGNA~2.TIN"}},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesOf(c.hosts), c.dos) << c;
}

TEST(ShortName, NumberingFollowsSortedHostNamesNotInputOrder) {
  std::vector<std::string> hosts;
  // Counting from 100 keeps three digits in the numbers, so that sorting as text agrees with
  // counting.
  for (int i = 0; i < 12; ++i)
    hosts.push_back("Spell list " + std::to_string(100 + i) + ".tin");
  const std::vector<std::string> forward = NamesOf(hosts);
  std::vector<std::string> reversed_hosts(hosts.rbegin(), hosts.rend());
  std::vector<std::string> reversed = NamesOf(reversed_hosts);
  // The answers follow the reversed input, so they are turned round before the two lists are
  // compared.
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(forward, reversed);
  // From ~10 on the base gives up a character so the name stays 8 long.
  EXPECT_EQ(forward, (std::vector<std::string>{
                         "SPELLL~1.TIN", "SPELLL~2.TIN", "SPELLL~3.TIN",
                         "SPELLL~4.TIN", "SPELLL~5.TIN", "SPELLL~6.TIN",
                         "SPELLL~7.TIN", "SPELLL~8.TIN", "SPELLL~9.TIN",
                         "SPELL~10.TIN", "SPELL~11.TIN", "SPELL~12.TIN"}));
}

// Entries that are not listed still get names, but only after the listed ones have theirs. The
// hidden file sorts first and yet gets ~2, and the pipe gives way to the file README and becomes
// README~1.
TEST(ShortName, HiddenAndOtherEntriesNeverTakeAListedName) {
  const std::vector<HostEntry> entries = {
      {".My tables.tin", EntryKind::File},  // sorts first, but is hidden
      {"My tables.tin", EntryKind::File},
      {"readme", EntryKind::Other},  // a pipe: not listed
      {"README", EntryKind::File},
      {".cache", EntryKind::Directory},
  };
  const std::vector<std::string> names = hostfs::ShortNames(entries);
  EXPECT_EQ(names[1], "MYTABL~1.TIN");
  EXPECT_EQ(names[3], "README");
  EXPECT_EQ(names[0], "MYTABL~2.TIN");
  EXPECT_EQ(names[2], "README~1");
  EXPECT_EQ(names[4], "CACHE~1");
}

struct PatternCase {
  std::string name;
  std::string pattern;
  bool matches;
};
std::ostream& operator<<(std::ostream& out, const PatternCase& c) {
  return out << c.name << " ~ " << c.pattern;
}

// A pattern without a dot asks for an empty extension, so * finds DATA but not DRAGONS.TIN. A ?
// may stand for nothing at the end of a part but not for two characters: AB? fits AB and ABC, not
// ABCD. A base longer than eight characters is cut to eight, and a second dot makes the pattern
// match nothing.
TEST(Wildcard, MatchesNameAndExtensionSeparately) {
  const PatternCase cases[] = {
      {"DRAGONS.TIN", "*.TIN", true},
      {"DRAGONS.TIN", "*.tin", true},
      {"DRAGONS.TXT", "*.TIN", false},
      {"DRAGONS.TIN", "*.*", true},
      {"DATA", "*.*", true},
      {"DATA", "*.", true},
      {"DRAGONS.TIN", "*.", false},
      {"DATA", "*", true},
      {"DRAGONS.TIN", "*", false},
      {"DRAGONS.TIN", "D*.T*", true},
      {"DRAGONS.TIN", "DR*S.TIN", true},  // "*" ends its part
      {"AB.TIN", "AB?.TIN", true},        // "?" matches the end of the part
      {"ABC.TIN", "AB?.TIN", true},
      {"ABCD.TIN", "AB?.TIN", false},
      {"A.T", "A.T??", true},
      {"A.TIN", "A.T?", false},
      {"DRAGONS.TIN", "DRAGONS.TIN", true},
      {"DRAGONS.TIN", "dragons.tin", true},
      {"DRAGONS.TIN", "????????.???", true},
      {"ABCDEFGH.TIN", "ABCDEFGHIJ.TIN", true},
      {"A.B", "A.B.C", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hostfs::MatchesPattern(c.name, c.pattern), c.matches) << c;
}

// One lower-case letter is enough to keep the name as typed; digits and signs do not count either
// way.
TEST(NewHostName, LowerCaseOnlyWhenTheNameHasNoLowerCaseLetter) {
  EXPECT_EQ(hostfs::NewHostName("DESCRIPT.ION"), "descript.ion");
  EXPECT_EQ(hostfs::NewHostName("abc.tin"), "abc.tin");
  EXPECT_EQ(hostfs::NewHostName("My Table.TXT"), "My Table.TXT");
  EXPECT_EQ(hostfs::NewHostName("X_1~$.TXT"), "x_1~$.txt");
}

struct ParseCase {
  std::string path;
  // Zero when the path names no drive.
  char drive;
  bool absolute;
  std::vector<std::string> components;
  // True also for a bare drive or root, so it tells that the path stops at a directory and names
  // no file.
  bool ends_in_separator;
  int error;
};
std::ostream& operator<<(std::ostream& out, const ParseCase& c) {
  return out << '"' << c.path << '"';
}

// Doubled separators give no empty component, while . and .. are kept for the lookup to resolve.
// Wildcards may stand in the last component only, so C:\*.TIN parses and C:\A*\B is an error.
TEST(DosPath, TakesPathsApart) {
  const ParseCase cases[] = {
      {"C:\\TABLES\\X.TIN", 'C', true, {"TABLES", "X.TIN"}, false, 0},
      {"d:data/x.tin", 'D', false, {"data", "x.tin"}, false, 0},
      {"x.tin", 0, false, {"x.tin"}, false, 0},
      {"\\", 0, true, {}, true, 0},
      {"D:", 'D', false, {}, true, 0},
      {"C:\\TABLES\\", 'C', true, {"TABLES"}, true, 0},
      {"..\\.\\A\\\\B", 0, false, {"..", ".", "A", "B"}, false, 0},
      {"C:\\*.TIN", 'C', true, {"*.TIN"}, false, 0},
      {"My tables.tin", 0, false, {"My tables.tin"}, false, 0},
      {"", 0, false, {}, false, 64},
      {"1:\\X", 0, false, {}, false, 64},
      {"C:\\A:B", 'C', true, {}, false, 64},
      {"C:\\A*\\B", 'C', true, {"A*"}, false, 64},
      {"C:\\A?\\", 'C', true, {"A?"}, true, 64},
      {"C:\\.hidden", 'C', true, {".hidden"}, false, 64},
      {"A\tB", 0, false, {}, false, 64},
      {std::string(256, 'A'), 0, false, {std::string(256, 'A')}, false, 64},
  };
  for (const auto& c : cases) {
    const hostfs::DosPath parsed = hostfs::ParseDosPath(c.path);
    EXPECT_EQ(parsed.error, c.error) << c;
    // After an error only the number counts; the other fields are not compared, whatever the case
    // lists for them.
    if (c.error != 0) continue;
    EXPECT_EQ(parsed.drive, c.drive) << c;
    EXPECT_EQ(parsed.absolute, c.absolute) << c;
    EXPECT_EQ(parsed.components, c.components) << c;
    EXPECT_EQ(parsed.ends_in_separator, c.ends_in_separator) << c;
  }
}

TEST(ErrnoMapping, OntoRunTimeErrorNumbers) {
  struct Case {
    int error;
    // Tells a missing directory from a missing file: ENOENT is 76 with it and 53 without. It is
    // set only in that one case.
    bool on_directory;
    int number;
  };
  const Case cases[] = {
      {ENOENT, false, 53},    {ENOENT, true, 76},        {ENOTDIR, false, 76},
      {EACCES, false, 75},    {EPERM, false, 75},        {EROFS, false, 70},
      {ENOSPC, false, 61},    {EDQUOT, false, 61},       {EMFILE, false, 67},
      {ENFILE, false, 67},    {ENAMETOOLONG, false, 64}, {EIO, false, 57},
      {ENOMEDIUM, false, 71}, {ENXIO, false, 68},        {EXDEV, false, 57},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hostfs::ErrorForErrno(c.error, c.on_directory), c.number)
        << "errno " << c.error;
}

// ---- On the host: a temporary tree mapped as drive T:, the working
// directory inside it while a test runs.

class HostTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // An 8-character name, so that the tree's DOS path needs no alias.
    char pattern[] = "/tmp/dwXXXXXX";
    // mkdtemp writes the chosen name into the array, so pattern must be a writable copy and not a
    // pointer to a literal.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // The temporary directory may itself be reached through a link. The tests compare whole host
    // paths as text, so the root has to be in its resolved form.
    root = fs::canonical(pattern).string();
    old_cwd = fs::current_path();
    const char* drives = std::getenv("DICEWRIGHT_DRIVES");
    had_drives = drives != nullptr;
    // Copied at once, because the pointer from getenv may not outlive the setenv in MapDrives. The
    // flag beside it keeps an unset variable apart from an empty one.
    if (had_drives) old_drives = drives;
    MapDrives("T=" + root);
    fs::current_path(root);
  }

  // Injected faults outlast the test that set them, so they are cleared first, before one can
  // strike the clean-up or the next test. The working directory leaves the tree before the tree is
  // deleted, and the drives are read again once the variable is back. The error code overload
  // keeps a failed deletion from throwing.
  void TearDown() override {
    hostfs::ClearFaults();
    fs::current_path(old_cwd);
    if (had_drives)
      ::setenv("DICEWRIGHT_DRIVES", old_drives.c_str(), 1);
    else
      ::unsetenv("DICEWRIGHT_DRIVES");
    hostfs::ReloadDrives();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // Changing the variable goes together with a reload, so that the mapping in use matches it at
  // once. A test may call this again half-way to change drives.
  static void MapDrives(const std::string& setting) {
    ::setenv("DICEWRIGHT_DRIVES", setting.c_str(), 1);
    hostfs::ReloadDrives();
  }

  void File(const std::string& relative,
            const std::string& content = "x") const {
    fs::create_directories(fs::path(root + "/" + relative).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the content is in the
    // file on return. An existing file is emptied first, and binary mode keeps line ends as given.
    std::ofstream(root + "/" + relative, std::ios::binary) << content;
  }
  void Dir(const std::string& relative) const {
    fs::create_directories(root + "/" + relative);
  }
  std::string Host(const std::string& relative) const {
    return root + "/" + relative;
  }
  // A file that cannot be opened reads as an empty string, and a link is followed to its file.
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Directories carry a trailing backslash in the result, so that one comparison checks both names
  // and kinds.
  std::vector<std::string> Names(const std::string& pattern,
                                 bool with_directories = false) {
    const hostfs::Search search =
        hostfs::FindMatches(pattern, with_directories);
    EXPECT_EQ(search.error, 0) << pattern;
    std::vector<std::string> names;
    for (const auto& m : search.matches)
      names.push_back(m.dos_name + (m.directory ? "\\" : ""));
    return names;
  }

  std::string root;
  fs::path old_cwd;
  bool had_drives = false;
  std::string old_drives;
};

TEST_F(HostTree, EveryListedNameOpensTheFileItStandsFor) {
  // The DOS name and the host name of each file, in the listing's order.
  const std::vector<std::pair<std::string, std::string>> listing = {
      {"$(RM-R~1.TIN", "$(rm -rf).tin"},
      {"AB", "AB"},
      {"ABC~1.D", "a.b.c.d"},
      {"AB~1", "a b"},
      {"AB~2", "ab"},
      {"BLANKS~1.TXT", "  blanks  .txt"},
      {"MYTABL~1.TIN", "MYTABL~1.TIN"},
      {"MYTABL~2.TIN", "My tables.tin"},
      {"MYTABL~3.TIN", "my TABLES.tin"},
      {"README.TXT", "README.TXT"},
      {"README~1.TXT", "ReadMe.Txt"},
      {"README~2.TXT", "readme.txt"},
      {"SEMI_C~1.TXT", "semi;colon&amp.txt"},
      {"TAB_HE~1", "tab\there"},
      {"TRAILI~1", "trailing."},
      {"X~1.TOO", "x.toolong"},
      {"__T__~1.TIN", "\xc3\xa9t\xc3\xa9.tin"},
      {"~", "~"},
  };
  for (const auto& [dos, host] : listing) File(host, host);
  const hostfs::Search search = hostfs::FindMatches("T:\\*.*", false);
  ASSERT_EQ(search.error, 0);
  ASSERT_EQ(search.matches.size(), listing.size());
  for (std::size_t i = 0; i < listing.size(); ++i) {
    const hostfs::Match& match = search.matches[i];
    const auto& [dos, host] = listing[i];
    EXPECT_EQ(match.dos_name, dos);
    EXPECT_EQ(match.host_path, Host(host)) << dos;
    EXPECT_TRUE(hostfs::IsShortName(match.dos_name)) << match.dos_name;
    const hostfs::FoundFile found = hostfs::FindFile("T:\\" + match.dos_name);
    ASSERT_EQ(found.error, 0) << match.dos_name;
    EXPECT_EQ(found.host_path, match.host_path);
    EXPECT_EQ(found.dos_name, match.dos_name);
    // The content is the host name, so this shows the right file was reached.
    EXPECT_EQ(Slurp(found.host_path),
              fs::path(match.host_path).filename().string());
    // Lower case reaches it just as well.
    std::string lower = match.dos_name;
    // Only ASCII letters are changed, without the C library's case functions, so the locale plays
    // no part.
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    EXPECT_EQ(hostfs::FindFile("t:/" + lower).host_path, match.host_path);
  }
}

TEST_F(HostTree, ComponentsAreFoundInAnyCaseOrByAlias) {
  File("Tables/Dragon Hoards/loot.tin", "loot");
  File("Tables/x.tin", "x");
  const struct {
    std::string dos;
    std::string host;
  } cases[] = {
      {"T:\\TABLES\\DRAGON~1\\LOOT.TIN", "Tables/Dragon Hoards/loot.tin"},
      {"T:\\tables\\dragon hoards\\LOOT.TIN", "Tables/Dragon Hoards/loot.tin"},
      {"t:/Tables/DRAGON~1/loot.tin", "Tables/Dragon Hoards/loot.tin"},
      {"TABLES\\X.TIN", "Tables/x.tin"},
      {"\\TABLES\\.\\DRAGON~1\\..\\X.TIN", "Tables/x.tin"},
      {"T:\\..\\..\\TABLES\\X.TIN", "Tables/x.tin"},  // ".." stops at the root
      {"T:\\TABLES\\X.TIN.", "Tables/x.tin"},         // DOS reads "X." as "X"
  };
  for (const auto& c : cases) {
    const hostfs::FoundFile found = hostfs::FindFile(c.dos);
    EXPECT_EQ(found.error, 0) << c.dos;
    EXPECT_EQ(found.host_path, Host(c.host)) << c.dos;
  }
  // This moves the process without telling hostfs, and relative DOS paths must follow it.
  fs::current_path(Host("Tables"));
  EXPECT_EQ(hostfs::FindFile("x.tin").host_path, Host("Tables/x.tin"));
  EXPECT_EQ(hostfs::FindFile("..\\TABLES\\X.TIN").host_path,
            Host("Tables/x.tin"));
}

// The number depends on where the path fails: 53 if only the last name is missing, 76 if a
// directory on the way is missing or is a file, 75 if the name is there but is a directory. A
// malformed name is 64 and an unmapped drive 68.
TEST_F(HostTree, MissingPathsAndWrongKinds) {
  File("a/file.tin");
  Dir("a/sub");
  const struct {
    std::string dos;
    int error;
  } cases[] = {
      {"T:\\A\\NOPE.TIN", 53},    {"T:\\NOPE\\FILE.TIN", 76},
      {"T:\\A\\FILE.TIN\\X", 76}, {"T:\\A\\SUB", 75},
      {"T:\\A\\.", 75},           {"T:\\A\\", 64},
      {"T:\\A\\*.TIN", 64},       {"Q:\\X.TIN", 68},
      {"T:\\A\\.file.tin", 64},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hostfs::FindFile(c.dos).error, c.error) << c.dos;
}

TEST_F(HostTree, DriveRootsFromTheEnvironment) {
  Dir("floppy");
  Dir("tables/Deep Dir");
  // A closing slash is dropped from a root and a lower-case drive letter counts as upper case.
  // Entries without =, with a digit for a drive or with a relative path are passed over. C stays
  // at the host's root whatever the variable says.
  MapDrives("D=" + Host("tables") + "/;a=" + Host("floppy") +
            ";C=/nowhere;bad;5=/x;E=relative;M=" + Host("missing"));
  EXPECT_EQ(hostfs::DriveRoot('C'), "/");
  EXPECT_EQ(hostfs::DriveRoot('d'), Host("tables"));
  EXPECT_EQ(hostfs::DriveRoot('A'), Host("floppy"));
  EXPECT_EQ(hostfs::DriveRoot('E'), "");
  EXPECT_EQ(hostfs::DriveRoot('B'), "");
  // The working directory is seen through the drive with the longest root.
  fs::current_path(Host("tables/Deep Dir"));
  // This directory lies below the roots of both C and D; the root of D is the longer match.
  EXPECT_EQ(hostfs::CurrentDrive(), 'D');
  EXPECT_EQ(hostfs::CurrentDirectory(0).path, "D:\\DEEPDI~1");
  // A drive other than the current one has no directory of its own, so its root is reported.
  EXPECT_EQ(hostfs::CurrentDirectory('a').path, "A:\\");
  EXPECT_EQ(hostfs::CurrentDirectory('B').error, 68);
  fs::current_path(Host("tables"));
  EXPECT_EQ(hostfs::CurrentDirectory(0).path, "D:\\");
  fs::current_path(Host("floppy"));
  EXPECT_EQ(hostfs::CurrentDirectory(0).path, "A:\\");
  // A mapped drive whose directory is missing has no disk in it.
  EXPECT_EQ(hostfs::FindFile("M:\\X.TIN").error, 71);
  EXPECT_EQ(hostfs::FindMatches("M:\\*.*", false).error, 71);
}

// A working directory removed after it was named keeps its drive and its
// DOS name, alias and all; files in it are not found, and a directory
// that is there again becomes the working directory as ever.
TEST_F(HostTree, RemovedWorkingDirectoryKeepsItsName) {
  Dir("Long Name/sub");
  fs::current_path(Host("Long Name/sub"));
  EXPECT_EQ(hostfs::CurrentDirectory(0).path, "T:\\LONGNA~1\\SUB");
  // The directory must have been named before this line: the alias cannot be worked out from the
  // disk once the entry is gone.
  fs::remove_all(Host("Long Name"));
  EXPECT_EQ(hostfs::CurrentDrive(), 'T');
  const hostfs::DosDirectory gone = hostfs::CurrentDirectory(0);
  EXPECT_EQ(gone.error, 0);
  EXPECT_EQ(gone.path, "T:\\LONGNA~1\\SUB");
  // A relative path now starts from a missing directory, hence 76, while the absolute path below
  // still has its directory and lacks only the file.
  EXPECT_EQ(hostfs::FindFile("X.TIN").error, 76);
  EXPECT_EQ(hostfs::FindMatches("*.*", false).error, 76);
  EXPECT_EQ(hostfs::FindFile("T:\\X.TIN").error, 53);
  fs::current_path(root);
  EXPECT_EQ(hostfs::CurrentDirectory(0).path, "T:\\");
}

TEST_F(HostTree, HostPathsSeenAsDosPaths) {
  Dir("Long Name/sub");
  const std::string expected = "T:\\LONGNA~1\\SUB";
  EXPECT_EQ(hostfs::DosPathOf(Host("Long Name/sub")).path, expected);
  EXPECT_EQ(hostfs::DosPathOf(root).path, "T:\\");
  EXPECT_EQ(hostfs::DosPathOf(Host("gone")).error, 76);
  // An empty setting leaves only drive C, which covers the whole host.
  MapDrives("");
  // Without its own drive the tree lies below C:\TMP, under its own name
  // in upper case: "dw" and six letters or digits, an 8.3 name.
  std::string tree = fs::path(root).filename().string();
  for (char& c : tree)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::string c_form = hostfs::DosPathOf(Host("Long Name/sub")).path;
  EXPECT_EQ(c_form.substr(0, 3), "C:\\");
  EXPECT_EQ(c_form, "C:\\TMP\\" + tree + "\\LONGNA~1\\SUB");
  EXPECT_EQ(hostfs::FindFile(c_form).error,
            75);  // found, and it is a directory
}

TEST_F(HostTree, OnlyVisibleRegularFilesAreListedAsFiles) {
  File("data.tin");
  File(".hidden.tin");
  File("sub.tin/inner.tin");  // a directory that looks like a file
  // Opening a pipe for reading waits until someone writes to it, so entries must be judged by kind
  // and not by trying to open them.
  ASSERT_EQ(::mkfifo(Host("pipe.tin").c_str(), 0600), 0);
  // A link counts as what it leads to: this one is listed as a file, and the broken one below is
  // left out.
  fs::create_symlink(Host("data.tin"), Host("link.tin"));
  fs::create_symlink(Host("nowhere.tin"), Host("broken.tin"));
  Dir("Subdir");
  EXPECT_EQ(Names("T:\\*.TIN"),
            (std::vector<std::string>{"DATA.TIN", "LINK.TIN"}));
  EXPECT_EQ(Names("T:\\", true),
            (std::vector<std::string>{"DATA.TIN", "LINK.TIN", "SUB.TIN\\",
                                      "SUBDIR\\"}));
  EXPECT_EQ(Names("T:\\*.", true), (std::vector<std::string>{"SUBDIR\\"}));
  // A name without wildcards is looked up, in any case and by host name.
  EXPECT_EQ(Names("T:\\data.tin"), (std::vector<std::string>{"DATA.TIN"}));
  // A search for a name of the wrong kind finds nothing and reports no error, whereas FindFile
  // reports 75 for the same path.
  EXPECT_EQ(Names("T:\\PIPE.TIN"), std::vector<std::string>{});
  EXPECT_EQ(Names("T:\\."), std::vector<std::string>{});
  EXPECT_EQ(hostfs::FindFile("T:\\PIPE.TIN").error, 75);
  EXPECT_EQ(hostfs::FindMatches("T:\\NOPE\\*.*", false).error, 76);
  EXPECT_EQ(hostfs::FindMatches("T:\\A.B.*", false).error, 64);
}

// A name that exists is matched in any case and keeps its host spelling. A new one is spelled as
// NewHostName gives it, so DESCRIPT.ION becomes descript.ion and a mixed-case name stays as typed.
// One closing dot is dropped, two are an error.
TEST_F(HostTree, TargetsForWriting) {
  File("Old.TIN", "old");
  File("real/inner.tin", "inner");
  Dir("dir.tin");
  fs::create_symlink(Host("real/inner.tin"), Host("link.tin"));
  const struct {
    std::string dos;
    std::string host;
    bool exists;
    int error;
  } cases[] = {
      {"T:\\DESCRIPT.ION", "descript.ion", false, 0},
      {"T:\\abc.tin", "abc.tin", false, 0},
      {"T:\\New File.Txt", "New File.Txt", false, 0},
      {"T:\\NEWFILE.", "newfile", false, 0},
      {"T:\\old.tin", "Old.TIN", true, 0},
      {"T:\\LINK.TIN", "real/inner.tin", true, 0},  // the file a link names
      {"T:\\DIR.TIN", "", false, 75},
      {"T:\\..", "", false, 75},
      {"T:\\NOPE\\X.TIN", "", false, 76},
      {"T:\\        .tin", "", false, 64},
      {"T:\\X.TIN..", "", false, 64},
      {"T:\\*.TIN", "", false, 64},
  };
  for (const auto& c : cases) {
    const hostfs::Target target = hostfs::FindTarget(c.dos);
    EXPECT_EQ(target.error, c.error) << c.dos;
    if (c.error != 0) continue;
    EXPECT_EQ(target.host_path, Host(c.host)) << c.dos;
    EXPECT_EQ(target.exists, c.exists) << c.dos;
  }
}

// For a file that must never be reached through a link: the entry itself
// is opened only when it is a regular file, and anything else is refused
// unopened.
TEST_F(HostTree, EntriesAreOpenedOnlyWhenTheyAreRegularFilesThemselves) {
  File("data.tin", "data");
  Dir("dir.tin");
  ASSERT_EQ(::mkfifo(Host("pipe.tin").c_str(), 0600), 0);
  fs::create_symlink(Host("data.tin"), Host("link.tin"));
  fs::create_symlink(Host("nowhere"), Host("broken.tin"));
  fs::create_directory_symlink(Host("dir.tin"), Host("dirlink.tin"));
  const struct {
    std::string dos;
    // Separate from error: a refused entry exists, so its error stays 0, while a missing one has
    // an error and is not refused.
    bool refused;
    int error;
  } cases[] = {
      {"T:\\DATA.TIN", false, 0},     {"t:/data.tin", false, 0},
      {"T:\\LINK.TIN", true, 0},      {"T:\\BROKEN.TIN", true, 0},
      {"T:\\DIRLINK.TIN", true, 0},   {"T:\\DIR.TIN", true, 0},
      {"T:\\PIPE.TIN", true, 0},      {"T:\\NONE.TIN", false, 53},
      {"T:\\NOPE\\X.TIN", false, 76},
  };
  for (const auto& c : cases) {
    const hostfs::Opened opened = hostfs::OpenEntryForReading(c.dos);
    EXPECT_EQ(opened.refused, c.refused) << c.dos;
    EXPECT_EQ(opened.error, c.error) << c.dos;
    EXPECT_EQ(opened.handle >= 0, !c.refused && c.error == 0) << c.dos;
    if (opened.handle < 0) continue;
    char buffer[8];
    // The file holds four bytes and the buffer eight, so the count is that of the bytes read and
    // not the buffer size.
    EXPECT_EQ(hostfs::ReadSome(opened.handle, buffer, sizeof buffer).count, 4u);
    EXPECT_EQ(hostfs::CloseFile(opened.handle), 0);
  }
}

// A target that refuses links is the directory entry itself, so that a
// replacement never changes the file a link names, even a link put there
// after the target was found.
TEST_F(HostTree, TargetsThatRefuseLinks) {
  File("plain.txt", "plain");
  File("real/inner.tin", "inner");
  fs::create_symlink(Host("real/inner.tin"), Host("link.tin"));
  EXPECT_EQ(hostfs::FindTarget("T:\\LINK.TIN", hostfs::Links::Refuse).error,
            75);
  const hostfs::Target fresh =
      hostfs::FindTarget("T:\\NEW.TXT", hostfs::Links::Refuse);
  EXPECT_EQ(fresh.error, 0);
  EXPECT_EQ(fresh.host_path, Host("new.txt"));
  EXPECT_FALSE(fresh.exists);

  const hostfs::Target target =
      hostfs::FindTarget("T:\\PLAIN.TXT", hostfs::Links::Refuse);
  ASSERT_EQ(target.error, 0);
  EXPECT_EQ(target.host_path, Host("plain.txt"));
  EXPECT_TRUE(target.exists);
  hostfs::Replacement replacement;
  ASSERT_EQ(replacement.Begin(target), 0);
  // The file is swapped for a link between Begin and Commit. Commit has to replace the directory
  // entry by name; writing through the path would change inner.tin instead.
  fs::remove(Host("plain.txt"));
  fs::create_symlink(Host("real/inner.tin"), Host("plain.txt"));
  ASSERT_EQ(replacement.Write("new"), 0);
  ASSERT_EQ(replacement.Commit(), 0);
  EXPECT_EQ(Slurp(Host("real/inner.tin")), "inner");
  // symlink_status looks at the entry itself, so a link left in place would show up here.
  EXPECT_EQ(fs::symlink_status(Host("plain.txt")).type(),
            fs::file_type::regular);
  EXPECT_EQ(Slurp(Host("plain.txt")), "new");
}

TEST_F(HostTree, ReplacementKeepsOldFileUntilCommitAndItsPermissions) {
  File("table.txt", "old");
  fs::permissions(Host("table.txt"), fs::perms::owner_read |
                                         fs::perms::owner_write |
                                         fs::perms::group_read);
  const hostfs::Target target = hostfs::FindTarget("T:\\TABLE.TXT");
  ASSERT_EQ(target.error, 0);
  hostfs::Replacement replacement;
  ASSERT_EQ(replacement.Begin(target), 0);
  ASSERT_EQ(replacement.Write("new\r\n"), 0);
  // The new text goes to a temporary file, so readers of the old name see the old text until
  // Commit.
  EXPECT_EQ(Slurp(Host("table.txt")), "old");
  EXPECT_EQ(Names("T:\\*.*"),
            std::vector<std::string>{"TABLE.TXT"});  // the temporary is hidden
  ASSERT_EQ(replacement.Commit(), 0);
  EXPECT_EQ(Slurp(Host("table.txt")), "new\r\n");
  EXPECT_EQ(
      fs::status(Host("table.txt")).permissions() & fs::perms::all,
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The directory iterator also sees hidden names, which Names leaves out, so a count of 1 shows
  // that the temporary is gone.
  EXPECT_EQ(
      std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

// The new file takes the old one's owner and group, and its mode with the
// set-group-id bit that a change of owner clears.
TEST_F(HostTree, ReplacementKeepsOwnerAndGroup) {
  File("table.txt", "old");
  const std::string path = Host("table.txt");
  // Giving a file away usually needs special rights; without them the test is skipped, not failed.
  if (::chown(path.c_str(), 4242, 4343) != 0)
    GTEST_SKIP() << "this process may not give a file away: "
                 << std::strerror(errno);
  // The mode is set after the owner because chown may clear the set-group-id bit. The replacement
  // has to keep to the same order for the last check to hold.
  ASSERT_EQ(::chmod(path.c_str(), 02640), 0);
  const hostfs::Target target = hostfs::FindTarget("T:\\TABLE.TXT");
  ASSERT_EQ(target.error, 0);
  hostfs::Replacement replacement;
  ASSERT_EQ(replacement.Begin(target), 0);
  ASSERT_EQ(replacement.Write("new\r\n"), 0);
  ASSERT_EQ(replacement.Commit(), 0);
  EXPECT_EQ(Slurp(path), "new\r\n");
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4242u);
  EXPECT_EQ(info.st_gid, 4343u);
  // The mask keeps the permission and set-id bits and drops the file type.
  EXPECT_EQ(info.st_mode & 07777, 02640u);
}

TEST_F(HostTree, InjectedFaultsLeaveTheOldFileAndNoTemporary) {
  const struct {
    hostfs::Operation operation;
    int error;
    int number;
  } cases[] = {
      {hostfs::Operation::Write, ENOSPC, 61},
      {hostfs::Operation::Close, EIO, 57},
      {hostfs::Operation::Rename, EACCES, 75},
  };
  for (const auto& c : cases) {
    File("table.txt", "old");
    hostfs::Replacement replacement;
    ASSERT_EQ(replacement.Begin(hostfs::FindTarget("T:\\TABLE.TXT")), 0);
    // Armed only after Begin, so that the fault meets the steps that write, close and rename and
    // not the preparation.
    hostfs::InjectFault(c.operation, 1, c.error);
    // The failure may show in Write or only in Commit. A caller must call Abandon after a failed
    // Write, while a failed Commit removes the temporary itself.
    int result = replacement.Write("new");
    if (result == 0)
      result = replacement.Commit();
    else
      replacement.Abandon();
    EXPECT_EQ(result, c.number);
    EXPECT_EQ(Slurp(Host("table.txt")), "old");
    EXPECT_EQ(
        std::distance(fs::directory_iterator(root), fs::directory_iterator()),
        1);
    hostfs::ClearFaults();
  }
}

// What a signal handler does, through the exit hook that the replacements
// register, for files being written when the process is ended: their
// temporaries go, their targets keep the old contents, and a replacement
// committed before is not touched.
TEST_F(HostTree, PendingTemporariesAreRemovedForAnEndingProcess) {
  File("old.txt", "old");
  hostfs::Replacement committed, pending_old, pending_new;
  ASSERT_EQ(committed.Begin(hostfs::FindTarget("T:\\DONE.TXT")), 0);
  ASSERT_EQ(committed.Write("done"), 0);
  ASSERT_EQ(committed.Commit(), 0);
  ASSERT_EQ(pending_old.Begin(hostfs::FindTarget("T:\\OLD.TXT")), 0);
  ASSERT_EQ(pending_new.Begin(hostfs::FindTarget("T:\\NEW.TXT")), 0);
  ASSERT_EQ(pending_old.Write("half"), 0);
  // Four entries: done.txt, old.txt and the temporaries of the two pending replacements. NEW.TXT
  // has no file of its own yet.
  EXPECT_EQ(
      std::distance(fs::directory_iterator(root), fs::directory_iterator()), 4);

  // Runs the registered hooks without ending the process, so the test can look at what they leave
  // behind.
  RunExitHooksNow();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(root))
    left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"done.txt", "old.txt"}));
  EXPECT_EQ(Slurp(Host("old.txt")), "old");
  EXPECT_EQ(Slurp(Host("done.txt")), "done");
  // Abandon must also cope with a temporary that the hook has already removed.
  pending_old.Abandon();
  pending_new.Abandon();
}

TEST_F(HostTree, FaultOnTheNthCallOnly) {
  File("f.txt", "abcdef");
  const hostfs::Opened opened = hostfs::OpenForReading(Host("f.txt"));
  ASSERT_EQ(opened.error, 0);
  // The count starts at the injection, so the first read passes, the second fails and the fault is
  // then used up. Six bytes suffice for three reads of two, so the third is not cut short by the
  // end of the file.
  hostfs::InjectFault(hostfs::Operation::Read, 2, EIO);
  char buffer[2];
  EXPECT_EQ(hostfs::ReadSome(opened.handle, buffer, 2).error, 0);
  EXPECT_EQ(hostfs::ReadSome(opened.handle, buffer, 2).error, 57);
  const hostfs::ReadResult third = hostfs::ReadSome(opened.handle, buffer, 2);
  EXPECT_EQ(third.error, 0);
  EXPECT_EQ(third.count, 2u);
  EXPECT_EQ(hostfs::CloseFile(opened.handle), 0);
}

// A refusal of the host, whoever runs the tests: each step meets EACCES or
// EPERM through the fault seam, and an existing file keeps its contents.
TEST_F(HostTree, PermissionFailures) {
  // The directory has ordinary permissions despite its name. Real ones would not stop a privileged
  // user, so the refusals come from the injected faults.
  File("ro/table.txt", "old");
  File("victim.txt");
  const struct {
    const char* what;
    hostfs::Operation operation;
    // A plain function pointer, so the lambdas can capture nothing and are handed the root of the
    // tree instead.
    int (*step)(const std::string& tree);
  } cases[] = {
      {"a file in a directory that may not be written", hostfs::Operation::Open,
       [](const std::string&) {
         hostfs::Replacement replacement;
         return replacement.Begin(hostfs::FindTarget("T:\\RO\\NEW.TXT"));
       }},
      {"a file that may not be written", hostfs::Operation::Open,
       [](const std::string&) {
         hostfs::Replacement replacement;
         return replacement.Begin(hostfs::FindTarget("T:\\RO\\TABLE.TXT"));
       }},
      {"a file that may not be read", hostfs::Operation::Open,
       [](const std::string& tree) {
         return hostfs::OpenForReading(tree + "/ro/table.txt").error;
       }},
      {"a file that may not be deleted", hostfs::Operation::Remove,
       [](const std::string& tree) {
         return hostfs::RemoveFile(tree + "/ro/table.txt");
       }},
      {"a directory that may not be read", hostfs::Operation::OpenDirectory,
       [](const std::string&) {
         return hostfs::FindFile("T:\\RO\\TABLE.TXT").error;
       }},
  };
  for (const auto& c : cases) {
    for (const int error : {EACCES, EPERM}) {
      SCOPED_TRACE(::testing::Message() << c.what << ", errno " << error);
      hostfs::InjectFault(c.operation, 1, error);
      EXPECT_EQ(c.step(root), 75);
      EXPECT_EQ(Slurp(Host("ro/table.txt")), "old");
      EXPECT_EQ(std::distance(fs::directory_iterator(Host("ro")),
                              fs::directory_iterator()),
                1);
      // Drops a fault that did not fire, which would otherwise hit the next case.
      hostfs::ClearFaults();
    }
  }
  hostfs::InjectFault(hostfs::Operation::Remove, 1, EACCES);
  EXPECT_EQ(hostfs::RemoveFile(Host("victim.txt")), 75);
  hostfs::InjectFault(hostfs::Operation::Remove, 1, EROFS);
  EXPECT_EQ(hostfs::RemoveFile(Host("victim.txt")), 70);
  // The third attempt meets no fault and succeeds, which also shows that the two failed ones left
  // the file in place.
  EXPECT_EQ(hostfs::RemoveFile(Host("victim.txt")), 0);
}

TEST_F(HostTree, FreeSpaceFromTheFileSystem) {
  const hostfs::FreeSpace space = hostfs::FreeSpaceOf(root);
  EXPECT_EQ(space.error, 0);
  EXPECT_GT(space.bytes, 0u);
  EXPECT_EQ(hostfs::FreeSpaceOf(Host("gone")).error, 76);
}

}  // namespace

namespace {

// Another process holds a directory's lock until told to let go, through
// two pipes: it says when it holds it, and lets go when its pipe is closed.
class LockHolder {
 public:
  // Returns only when the child has answered or ended, so a test can rely on the lock being taken
  // once holding() is true. If a pipe cannot be made there is no child and holding() stays false.
  explicit LockHolder(const std::string& directory) {
    int held[2];
    int release[2];
    if (::pipe(held) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    // The child closes its copies of the ends it does not use. If it kept the writing end of the
    // release pipe, its own read would never see the end of the input. It leaves by _exit, so it
    // does not go on to run the parent's tests or exit handlers.
    if (pid_ == 0) {
      ::close(held[0]);
      ::close(release[1]);
      hostfs::DirectoryLock lock;
      const int taken = lock.Take(directory, {}, [] {});
      const char answer = taken == 0 ? 'y' : 'n';
      if (::write(held[1], &answer, 1) != 1) ::_exit(2);
      char ignored;
      // Nothing is ever written to this pipe: read returns 0 when the parent closes its end or
      // dies. The lock's destructor does not run after that; the lock goes with the process.
      while (::read(release[0], &ignored, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(held[1]);
    ::close(release[0]);
    release_ = release[1];
    char answer = 'n';
    // The parent has closed its own writing end, so a child that dies without answering gives 0
    // here instead of blocking the read for ever.
    holding_ = ::read(held[0], &answer, 1) == 1 && answer == 'y';
    ::close(held[0]);
  }
  // The pipe has to be closed before the wait: the child ends only after that, and waitpid would
  // otherwise not return.
  ~LockHolder() {
    LetGo();
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  // A copy would close the same descriptor and wait for the same child a second time.
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool holding() const { return holding_; }
  // May be called again, as the destructor does after a test has already let go; the -1 keeps a
  // descriptor number that may be in use again from being closed.
  void LetGo() {
    if (release_ >= 0) ::close(release_);
    release_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool holding_ = false;
};

TEST_F(HostTree, DirectoryLockWaitsForAnotherProcessAndSaysSo) {
  LockHolder holder(root);
  // If the child did not get the lock, the wait below would not happen and its report would never
  // come.
  ASSERT_TRUE(holder.holding());
  // The holder lets go only once the waiting has been reported, so the
  // lock is taken after the report and not before.
  int reports = 0;
  hostfs::DirectoryLock lock;
  EXPECT_EQ(lock.Take(root, {50, 60000},
                      [&] {
                        ++reports;
                        holder.LetGo();
                      }),
            0);
  EXPECT_EQ(reports, 1);
  // Held now: a third taker waits in turn.
  bool waited = false;
  hostfs::DirectoryLock other;
  // Both locks belong to this process, so the lock has to keep out a second taker within one
  // process as well as one in another.
  EXPECT_EQ(other.Take(root, {0, 100}, [&] { waited = true; }), kDeviceTimeout);
  EXPECT_TRUE(waited);
  lock.Release();
  // The same object can try again after a timeout, and gets the lock as soon as the first one is
  // released.
  EXPECT_EQ(other.Take(root, {0, 100}, [] {}), 0);
}

TEST_F(HostTree, DirectoryLockGivesUpOnAHolderThatKeepsIt) {
  LockHolder holder(root);
  ASSERT_TRUE(holder.holding());
  int reports = 0;
  hostfs::DirectoryLock lock;
  EXPECT_EQ(lock.Take(root, {20, 200}, [&] { ++reports; }), kDeviceTimeout);
  // The wait is reported once, however long it goes on before it is given up.
  EXPECT_EQ(reports, 1);
  holder.LetGo();
}

}  // namespace
