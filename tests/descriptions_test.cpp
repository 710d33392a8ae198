// The description store on real files: a temporary directory is drive T:.
#include "files/descriptions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/hostfs.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/run_error.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Cuts and pads by bytes, so it fits ASCII text; expected values with multi-byte characters are
// built by hand. "Dragon hoards" has 13 characters and gains 27 blanks, an empty text becomes 40
// blanks, and a longer text loses its end.
std::string Pad40(const std::string& text) {
  std::string padded = text.substr(0, 40);
  padded.resize(40, ' ');
  return padded;
}

// One write and the whole file expected after it. Since an empty before means that no file is
// there, an existing file of zero length cannot be expressed here.
struct WriteCase {
  const char* what;
  std::string before;  // "" without a description file
  std::string name;
  std::string description;
  std::string after;
};

// A temporary directory as the root of drive T:, with its own DESCRIPT.ION.
class DescriptionStore : public ScreenTest {
 protected:
  // The drive variable must be set before ReloadDrives, which makes the new mapping take effect.
  // The base fixture goes first here and last in TearDown.
  void SetUp() override {
    ScreenTest::SetUp();
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/dw_descXXXXXX";
    root_ = mkdtemp(pattern);
    setenv("DICEWRIGHT_DRIVES", ("T=" + root_.string()).c_str(), 1);
    hostfs::ReloadDrives();
  }
  // Faults are cleared first, so that one left armed by a failed test cannot hit the clean-up or
  // the next test. The mapping of T: is dropped before the directory behind it goes.
  void TearDown() override {
    hostfs::ClearFaults();
    unsetenv("DICEWRIGHT_DRIVES");
    hostfs::ReloadDrives();
    // remove_all deletes a symbolic link itself and not what it points to, so a link left as
    // descript.ion does not cost the other directory its files.
    fs::remove_all(root_);
    ScreenTest::TearDown();
  }
  // Replaces the content of an existing file. Binary mode keeps CR, LF and Ctrl-Z as given, and
  // the temporary stream is closed at the end of the statement, so the bytes are on file before
  // the store opens it.
  void WriteFile(const std::string& host_name, const std::string& content) {
    std::ofstream(root_ / host_name, std::ios::binary) << content;
  }
  // A missing file reads as an empty string, so comparing with a non-empty text also proves that
  // the file exists under exactly this spelling.
  std::string ReadFile(const std::string& host_name) {
    std::ifstream in(root_ / host_name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Nothing but the description file: no temporary file left behind.
  std::vector<std::string> Entries() {
    // The iteration order is unspecified, so the result is fit for comparison with a single
    // expected name; a test with several files would have to sort it first.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_))
      names.push_back(entry.path().filename().string());
    return names;
  }

  // Each case on a directory that holds nothing but its description file.
  void CheckWrites(const std::vector<WriteCase>& cases) {
    for (const WriteCase& c : cases) {
      SCOPED_TRACE(c.what);
      // Without this, a case whose before is empty would start on the file that the previous case
      // left.
      fs::remove(root_ / "descript.ion");
      if (!c.before.empty()) WriteFile("descript.ion", c.before);
      // The directory is left empty and comes from the path in the name. The flag "N" stores the
      // text without opening the field editor, which would need keys.
      WriteDescription("", "T:\\" + c.name, c.description, "N");
      EXPECT_EQ(ReadFile("descript.ion"), c.after);
      // Catches both a leftover temporary file and a second description file under another
      // spelling.
      EXPECT_EQ(Entries(), std::vector<std::string>{"descript.ion"});
    }
  }

  // Host path behind T:\. Tests prepare and inspect files through it, while the store is given T:
  // paths.
  fs::path root_;
};

// One lookup. An empty expected covers both no line for the name and a line with no text, since
// the store answers both with an empty string.
struct ReadCase {
  const char* what;
  std::string file;  // "" without a description file
  std::string directory;
  std::string name;
  std::string expected;
};

// A name matches without regard to case, but it must end at a separator: DRAGONS.TXTX and
// DRAGONS.TXT.BAK are other files. One character after the name is skipped, blank or tab alike,
// and the rest is the description, with its trailing blanks. No case here raises an error, not
// even a missing directory or drive.
TEST_F(DescriptionStore, ReadTable) {
  const std::string stored = "DRAGONS.TXT " + Pad40("Dragon hoards") + "\r\n";
  // The s suffix on the code 0 case keeps the bytes after the zero; a plain literal would end at
  // "DRAGONS.TXT g". In the code page 437 case byte E9 comes back as U+0398 in UTF-8, while byte
  // 04 stays as it is.
  const std::vector<ReadCase> cases = {
      {"no description file", "", "T:\\", "DRAGONS.TXT", ""},
      {"a line written by the store", stored, "T:\\", "DRAGONS.TXT",
       Pad40("Dragon hoards")},
      {"directory without closing separator", stored, "T:", "DRAGONS.TXT",
       Pad40("Dragon hoards")},
      {"name in other case", "dragons.txt old text\r\n", "T:\\", "DRAGONS.TXT",
       "old text"},
      {"caller's name in other case", stored, "T:\\", "Dragons.Txt",
       Pad40("Dragon hoards")},
      {"a longer name does not belong", "XDRAGONS.TXT Treasure\r\n", "T:\\",
       "DRAGONS.TXT", ""},
      {"nor one that goes on after the name",
       "DRAGONS.TXT.BAK copy\r\nDRAGONS.TXTX other\r\n", "T:\\", "DRAGONS.TXT",
       ""},
      {"the first of two lines", "DRAGONS.TXT one\r\nDRAGONS.TXT two\r\n",
       "T:\\", "DRAGONS.TXT", "one"},
      {"the name alone", "DRAGONS.TXT\r\n", "T:\\", "DRAGONS.TXT", ""},
      {"the name and one character", "DRAGONS.TXT \r\n", "T:\\", "DRAGONS.TXT",
       ""},
      {"a shorter line", "DRAG\r\n", "T:\\", "DRAGONS.TXT", ""},
      {"lines ending in LF alone", "A.TXT one\nB.TXT two\nDRAGONS.TXT three\n",
       "T:\\", "DRAGONS.TXT", "three"},
      {"another separator, a code page 437 line",
       "DRAGONS.TXT\tgold \x04\xE9\r\n", "T:\\", "DRAGONS.TXT",
       "gold \x04\u0398"},
      {"a last line without line end", "A.TXT one\r\nDRAGONS.TXT last", "T:\\",
       "DRAGONS.TXT", "last"},
      {"a lone CR does not end a line", "A.TXT one\rDRAGONS.TXT two\r\n",
       "T:\\", "DRAGONS.TXT", ""},
      {"nor is it the end of the line's text", "DRAGONS.TXT one\rtwo\r\n",
       "T:\\", "DRAGONS.TXT", "one\rtwo"},
      {"code 0 is dropped", "DRAGONS.TXT g\0old\r\n"s, "T:\\", "DRAGONS.TXT",
       "gold"},
      {"Ctrl-Z ends the text", "A.TXT one\x1a\r\nDRAGONS.TXT hidden\r\n",
       "T:\\", "DRAGONS.TXT", ""},
      {"Ctrl-Z ends a description", "DRAGONS.TXT gold\x1a and more\r\n", "T:\\",
       "DRAGONS.TXT", "gold"},
      {"a name in double quotes is a host name", "\"DRAGONS.TXT\" quoted\r\n",
       "T:\\", "DRAGONS.TXT", ""},
      {"a missing directory", stored, "T:\\NOWHERE\\", "DRAGONS.TXT", ""},
      {"a drive that does not exist", stored, "J:\\", "DRAGONS.TXT", ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(root_ / "descript.ion");
    if (!c.file.empty()) WriteFile("descript.ion", c.file);
    // The listing check below runs just for cases spelled exactly "T:\"; the other spellings and
    // the missing places are tested through the single read alone.
    EXPECT_EQ(ReadDescription(c.directory, c.name), c.expected);
    // A listing's descriptions, read once for the directory, find the same.
    if (c.directory == "T:\\")
      EXPECT_EQ(DirectoryDescriptions(c.directory).Of(NamesOf("T:\\" + c.name)),
                c.expected);
  }
}

// Files described under their host names, and the lines that other file
// managers write for them: a listing finds each as a single read does.
TEST_F(DescriptionStore, ListingFindsHostNamedFilesAsAReadDoes) {
  // readme.txt and README.TXT share one 8.3 form, so the host must keep them as two files and one
  // of them needs an alias: README.TXT keeps its name and readme.txt is shown as README~1.TXT.
  for (const char* name : {"Long name.tin", "longername.tin", "other.tin",
                           "readme.txt", "README.TXT"})
    WriteFile(name, "x");
  // The order of the lines is part of the test. The alias line for LONGER~1.TIN comes first, yet
  // the later line with the host name must win. Of the two lines for "Long name.tin" the first
  // wins, quoted here. The quoted "readme.txt" must not be taken for README.TXT, although a bare
  // name would match it in any case.
  WriteFile("descript.ion",
            "LONGER~1.TIN under the old alias\r\n"
            "\"Long name.tin\" quoted\r\n"
            "longername.tin bare\r\n"
            "Long name.tin bare with a blank\r\n"
            "OTHER.TIN by the DOS name\r\n"
            "\"readme.txt\" quoted, as its 8.3 form asks\r\n"
            "README.TXT the capital one\r\n");
  // By the DOS names a listing shows; the host name is the file's own.
  const struct {
    const char* dos_name;
    const char* expected;
  } cases[] = {
      {"LONGNA~1.TIN", "quoted"},
      {"LONGER~1.TIN", "bare"},
      {"OTHER.TIN", "by the DOS name"},
      {"README~1.TXT", "quoted, as its 8.3 form asks"},
      {"README.TXT", "the capital one"},
  };
  // Built once before the loop, so all lookups are answered from one reading of the file.
  const DirectoryDescriptions listing("T:\\");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dos_name);
    // NamesOf turns the DOS path into the names the listing looks up; the single read gets just
    // the DOS name from it and must come to the same line.
    const FileNames names = NamesOf(std::string("T:\\") + c.dos_name);
    EXPECT_EQ(listing.Of(names), c.expected);
    EXPECT_EQ(ReadDescription("T:\\", names.dos_name), c.expected);
  }
}

TEST_F(DescriptionStore, ReadFindsTheDirectoryInThePath) {
  // The directory is lower case on the host and upper case in the path, and the description file
  // is in capitals, so both have to be found without regard to case. With an empty directory
  // argument the path decides where to look.
  fs::create_directory(root_ / "tables");
  std::ofstream(root_ / "tables" / "DESCRIPT.ION", std::ios::binary)
      << "DRAGONS.TXT in tables\r\n";
  EXPECT_EQ(ReadDescription("", "T:\\TABLES\\DRAGONS.TXT"), "in tables");
  EXPECT_EQ(ReadDescription("", "T:\\TABLES\\OTHER.TXT"), "");
}

TEST_F(DescriptionStore, ReadingFailurePartWayGivesNothing) {
  // The 2000 lines come to about 30 KB, so that reading takes more than one call and the second
  // can fail with part of the file already in hand. The wanted line stands last.
  std::string content;
  for (int i = 0; i < 2000; ++i)
    content += "FILE" + std::to_string(i) + ".TXT x\r\n";
  content += "DRAGONS.TXT found\r\n";
  WriteFile("descript.ion", content);
  // Shows that the line can be found while nothing fails, so the empty result below is due to the
  // fault. ASSERT stops the test here if that does not hold.
  ASSERT_EQ(ReadDescription("T:\\", "DRAGONS.TXT"), "found");
  // The arguments are the operation, which call of it fails, and the errno it fails with: here the
  // second read, with EIO. A read swallows the failure and returns an empty text, whereas a write
  // reports it.
  hostfs::InjectFault(hostfs::Operation::Read, 2, EIO);
  EXPECT_EQ(ReadDescription("T:\\", "DRAGONS.TXT"), "");
  hostfs::ClearFaults();
  // The channel was closed: the store works again.
  EXPECT_EQ(ReadDescription("T:\\", "DRAGONS.TXT"), "found");
}

// The stored text has exactly 40 characters: shorter ones are padded, longer ones cut. A line is
// replaced where it stands and a new one appended. Of two lines for one name the write replaces
// the last, while ReadTable finds the first.
TEST_F(DescriptionStore, WriteTable) {
  const std::string hoards = Pad40("Dragon hoards");
  // The text with control codes is given its length, 16, because the constructor would otherwise
  // stop at code 0. Each of its four codes turns into one blank, so CR LF leaves two: "Dra gon  ho
  // ards". Where a file has no line end to copy, as with "A.TXT one", CR LF separates the lines
  // and the last one still gets none.
  const std::vector<WriteCase> cases = {
      {"creates the file", "", "DRAGONS.TXT", "Dragon hoards",
       "DRAGONS.TXT " + hoards + "\r\n"},
      {"replaces the line of the file in the caller's case",
       "A.TXT one\r\ndragons.txt old text\r\nZ.TXT two\r\n", "DRAGONS.TXT",
       "Dragon hoards",
       "A.TXT one\r\nDRAGONS.TXT " + hoards + "\r\nZ.TXT two\r\n"},
      {"appends after a longer name", "XDRAGONS.TXT Treasure\r\n",
       "DRAGONS.TXT", "Dragon hoards",
       "XDRAGONS.TXT Treasure\r\nDRAGONS.TXT " + hoards + "\r\n"},
      {"keeps the lines of names that go on after the name",
       "DRAGONS.TXT.BAK copy\r\nDRAGONS.TXT~1 other\r\n", "DRAGONS.TXT",
       "Dragon hoards",
       "DRAGONS.TXT.BAK copy\r\nDRAGONS.TXT~1 other\r\nDRAGONS.TXT " + hoards +
           "\r\n"},
      {"codes that would end or hide lines are stored as blanks",
       "A.TXT one\r\nDRAGONS.TXT old\r\nZ.TXT last\r\n", "DRAGONS.TXT",
       std::string("Dra\x1Agon\r\nho\0ards", 16),
       "A.TXT one\r\nDRAGONS.TXT " + Pad40("Dra gon  ho ards") +
           "\r\nZ.TXT last\r\n"},
      {"replaces the last of two lines",
       "DRAGONS.TXT one\r\nB.TXT b\r\nDRAGONS.TXT two\r\n", "DRAGONS.TXT",
       "Dragon hoards",
       "DRAGONS.TXT one\r\nB.TXT b\r\nDRAGONS.TXT " + hoards + "\r\n"},
      {"keeps the first 40 characters", "", "DRAGONS.TXT", std::string(45, 'd'),
       "DRAGONS.TXT " + std::string(40, 'd') + "\r\n"},
      {"an 80-character title", "", "DRAGONS.TXT",
       Pad40("Title") + std::string(40, ' '),
       "DRAGONS.TXT " + Pad40("Title") + "\r\n"},
      {"lines ending in LF alone keep their ends",
       "A.TXT one\nDRAGONS.TXT old\nB.TXT two\n", "DRAGONS.TXT",
       "Dragon hoards", "A.TXT one\nDRAGONS.TXT " + hoards + "\nB.TXT two\n"},
      {"a file without line ends goes on without a final one", "A.TXT one",
       "DRAGONS.TXT", "Dragon hoards", "A.TXT one\r\nDRAGONS.TXT " + hoards},
      {"other programs' lines keep every byte",
       "\"long name.txt\" text\r\nA.TXT\tgold \x04\x01 more\r\nB.TXT trailing  "
       " "
       "\r\nC.TXT \xE9\xFE\x80\r\n\r\nDRAGONS.TXT old\r\nD.TXT last\r\n",
       "DRAGONS.TXT", "Dragon hoards",
       "\"long name.txt\" text\r\nA.TXT\tgold \x04\x01 more\r\nB.TXT trailing  "
       " "
       "\r\nC.TXT \xE9\xFE\x80\r\n\r\nDRAGONS.TXT " +
           hoards + "\r\nD.TXT last\r\n"},
  };
  CheckWrites(cases);
}

// Writes by full path and reads by directory and name, so both forms of call must lead to the same
// line. The padding is part of what comes back.
TEST_F(DescriptionStore, WrittenDescriptionReadsBack) {
  WriteDescription("", "T:\\DRAGONS.TXT", "Dragon hoards", "N");
  EXPECT_EQ(ReadDescription("T:\\", "DRAGONS.TXT"), Pad40("Dragon hoards"));
}

// "Épée" as UTF-8 and as code page 437, and "剣", two columns wide.
const std::string kEpeeUtf8 =
    "\xC3\x89p\xC3\xA9"
    "e";
// The literal is split before the e because a hex escape takes in all hex digits that follow, and
// e is one; p is not and can follow directly. The byte-order marks below are split from "A.TIN"
// and "B.TIN" for the same reason.
const std::string kEpeeCp437 =
    "\x90p\x82"
    "e";
const std::string kSword = "\xE5\x89\xA3";

// Each line is read in its own encoding; the store's own lines and the other
// programs' lines keep every byte when the file is written again.
TEST_F(DescriptionStore, LinesOfEitherEncodingReadAndStay) {
  // Byte 90 cannot start a character in UTF-8, so the B.TIN line can be told from the UTF-8 line
  // above it. One encoding for the whole file would garble one of the two.
  const std::string before = "A.TIN " + kEpeeUtf8 + " " + kSword +
                             "\r\nB.TIN " + kEpeeCp437 + " \xC9\xCD\xBB\r\n";
  WriteFile("descript.ion", before);
  EXPECT_EQ(ReadDescription("T:\\", "A.TIN"), kEpeeUtf8 + " " + kSword);
  // C9 CD BB are box-drawing characters in code page 437 and come back as three UTF-8 characters
  // of three bytes each.
  EXPECT_EQ(ReadDescription("T:\\", "B.TIN"),
            kEpeeUtf8 + " \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");
  // An append rewrites the whole file, so this shows that neither line was converted on the way.
  WriteDescription("T:\\", "C.TIN", "new", "N");
  EXPECT_EQ(ReadFile("descript.ion"),
            before + "C.TIN " + Pad40("new") + "\r\n");
}

// The title goes in as the table's encoding has it, 40 columns of it.
TEST_F(DescriptionStore, TableDescriptionsAreInTheTablesEncoding) {
  // Each call stores two lines, one for the table and one for the .TIN file of the same name.
  RecordTableDescriptions("T:\\A.TXT", kEpeeUtf8, Encoding::kUtf8);
  RecordTableDescriptions("T:\\B.TXT", kEpeeUtf8, Encoding::kCp437);
  std::string swords;
  // 25 characters of two columns make 50 columns and 75 bytes. The 40 columns that are kept hold
  // 20 of them, which is the 60 bytes cut out for C.TXT below.
  for (int i = 0; i < 25; ++i) swords += kSword;
  RecordTableDescriptions("T:\\C.TXT", swords, Encoding::kUtf8);
  // The word takes four columns in either encoding, so 36 blanks follow although it has six bytes
  // in UTF-8 and four in code page 437. Padding by bytes would leave the UTF-8 line two blanks
  // short.
  const std::string a = "A.TXT " + kEpeeUtf8 + std::string(36, ' ') + "\r\n";
  const std::string b = "B.TXT " + kEpeeCp437 + std::string(36, ' ') + "\r\n";
  const std::string c = "C.TXT " + swords.substr(0, 60) + "\r\n";
  // substr(5) drops "A.TXT" and keeps the separator, the text and the line end, so the second line
  // of each pair differs from the first in its name alone.
  EXPECT_EQ(ReadFile("descript.ion"), a + "A.TIN" + a.substr(5) + b + "B.TIN" +
                                          b.substr(5) + c + "C.TIN" +
                                          c.substr(5));
  EXPECT_EQ(ReadDescription("T:\\", "B.TIN"), kEpeeUtf8 + std::string(36, ' '));
}

// A byte-order mark starts the file, not its first line: that line is found
// under its name, and the mark stays first when the line is replaced.
TEST_F(DescriptionStore, ByteOrderMarkStaysAtTheStart) {
  WriteFile("descript.ion",
            "\xEF\xBB\xBF"
            "A.TIN " +
                kEpeeUtf8 + "\r\nB.TIN b\r\n");
  EXPECT_EQ(ReadDescription("T:\\", "A.TIN"), kEpeeUtf8);
  // If the mark counted as part of the first name, this write would not find A.TIN and would
  // append a second line for it.
  WriteDescription("T:\\", "A.TIN", "a", "N");
  EXPECT_EQ(ReadFile("descript.ion"),
            "\xEF\xBB\xBF"
            "A.TIN " +
                Pad40("a") + "\r\nB.TIN b\r\n");
}

// A file that holds the mark and no line, or a Ctrl-Z right after it:
// the new line goes after the mark, never before it.
TEST_F(DescriptionStore, NewLineGoesAfterAByteOrderMark) {
  const std::string mark = "\xEF\xBB\xBF";
  // Ends in CR LF, the default when the file has no line end of its own. The third case ends its
  // lines in LF alone, so its expected text is put together separately.
  const std::string line = "A.TIN " + Pad40("a") + "\r\n";
  struct Case {
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {mark, mark + line},
      {mark + "\x1a", mark + line + "\x1a"},
      {mark + "\x1a"
              "B.TIN b\n",
       mark + "A.TIN " + Pad40("a") +
           "\n\x1a"
           "B.TIN b\n"},
  };
  for (const Case& c : cases) {
    WriteFile("descript.ion", c.before);
    WriteDescription("T:\\", "A.TIN", "a", "N");
    // The size tells the cases apart in a failure message: 3, 4 and 12 bytes.
    EXPECT_EQ(ReadFile("descript.ion"), c.after) << c.before.size();
    EXPECT_EQ(ReadDescription("T:\\", "A.TIN"), Pad40("a"));
  }
}

// The store creates the file in lower case, but one that is already there in capitals must be
// taken over. On a host that tells case apart, a second file would otherwise appear, which the
// check of the entries would show.
TEST_F(DescriptionStore, ExistingFileOfAnyCaseIsUsed) {
  WriteFile("DESCRIPT.ION", "A.TXT one\r\n");
  WriteDescription("T:\\", "B.TXT", "two", "N");
  EXPECT_EQ(ReadFile("DESCRIPT.ION"),
            "A.TXT one\r\nB.TXT " + Pad40("two") + "\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"DESCRIPT.ION"});
}

TEST_F(DescriptionStore, BareNameUsesTheCurrentDirectory) {
  // The current directory belongs to the whole process. It is put back before the expectations and
  // before TearDown removes the directory it points to.
  const fs::path previous = fs::current_path();
  fs::current_path(root_);
  WriteDescription("", "DRAGONS.TXT", "Dragon hoards", "N");
  const std::string read = ReadDescription("", "dragons.txt");
  fs::current_path(previous);
  EXPECT_EQ(ReadFile("descript.ion"),
            "DRAGONS.TXT " + Pad40("Dragon hoards") + "\r\n");
  EXPECT_EQ(read, Pad40("Dragon hoards"));
}

// 300 lines: nothing is dropped, a new line is appended as the 301st, and a
// line far down is replaced in its place.
TEST_F(DescriptionStore, LargeFileKeepsEveryLine) {
  std::string content;
  for (int i = 1; i <= 300; ++i)
    content +=
        "F" + std::to_string(i) + ".TXT line " + std::to_string(i) + "\r\n";
  WriteFile("descript.ion", content);

  WriteDescription("T:\\", "NEW.TXT", "added", "N");
  EXPECT_EQ(ReadFile("descript.ion"),
            content + "NEW.TXT " + Pad40("added") + "\r\n");

  // Works on the file that the first write left, so the line added there must stay behind
  // F300.TXT.
  WriteDescription("T:\\", "F250.TXT", "changed", "N");
  std::string expected;
  for (int i = 1; i <= 300; ++i)
    expected += i == 250 ? "F250.TXT " + Pad40("changed") + "\r\n"
                         : "F" + std::to_string(i) + ".TXT line " +
                               std::to_string(i) + "\r\n";
  expected += "NEW.TXT " + Pad40("added") + "\r\n";
  EXPECT_EQ(ReadFile("descript.ion"), expected);
}

// About 60 KB with 2000 different names, so that a failure in the second read comes part-way
// through. FILE1000.TXT lies in the middle and is there to be replaced.
std::string BigDescriptionFile() {
  std::string content;
  for (int i = 0; i < 2000; ++i)
    content += "FILE" + std::to_string(i) + ".TXT description " +
               std::to_string(i) + "\r\n";
  return content;
}

// A reading failure part-way is reported as the run-time error it is, and
// the file is not rewritten from the lines read so far.
TEST_F(DescriptionStore, ReadingFailureLeavesTheFileUntouched) {
  const std::string content = BigDescriptionFile();
  WriteFile("descript.ion", content);
  hostfs::InjectFault(hostfs::Operation::Read, 2, EIO);
  try {
    WriteDescription("T:\\", "NEW.TXT", "added", "N");
    // Reached just when the call returns normally. It records the failure without leaving the
    // test, so the checks on the file still run.
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), 57);
  }
  hostfs::ClearFaults();
  // The whole file must be there: a rewrite from the lines read before the failure would have cut
  // it short.
  EXPECT_EQ(ReadFile("descript.ion"), content);
  EXPECT_EQ(Entries(), std::vector<std::string>{"descript.ion"});
  // The channel was closed on the way out.
  WriteDescription("T:\\", "NEW.TXT", "added", "N");
  EXPECT_EQ(ReadFile("descript.ion"),
            content + "NEW.TXT " + Pad40("added") + "\r\n");
}

// A file the host refuses to open for reading is not rewritten from nothing.
TEST_F(DescriptionStore, UnreadableFileIsNotReplaced) {
  WriteFile("descript.ion", "A.TXT one\r\n");
  // Both refusals come out as the same run-time error. An injected fault also works when the tests
  // run as root, whom file permissions would not stop. The file is written once before the loop,
  // so a change in the first round would show in the second too.
  for (const int refusal : {EACCES, EPERM}) {
    SCOPED_TRACE(refusal);
    hostfs::InjectFault(hostfs::Operation::Open, 1, refusal);
    try {
      WriteDescription("T:\\", "B.TXT", "two", "N");
      ADD_FAILURE() << "no error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), 75);
    }
    hostfs::ClearFaults();
    EXPECT_EQ(ReadFile("descript.ion"), "A.TXT one\r\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"descript.ion"});
  }
}

// One way for the rewrite to fail: the nth call of the operation fails with the errno in error,
// and the store must raise the run-time error in number.
struct WriteFault {
  const char* what;
  hostfs::Operation operation;
  int nth;
  int error;
  int number;  // the run-time error
};

// A failure while the new file is written leaves the old one whole and no
// temporary file behind; the error ends the program through the report.
TEST_F(DescriptionStore, WritingFailureLeavesTheOldFile) {
  const std::string content = BigDescriptionFile();
  // The same operation gives different run-time errors by its errno: a write failing with ENOSPC
  // is 61, with EIO 57. The close that matters is the second, as the old file is closed after
  // reading. The rename comes when the new file is already complete, so that file has to be
  // removed again.
  const std::vector<WriteFault> cases = {
      {"disk full", hostfs::Operation::Write, 1, ENOSPC, 61},
      {"write fault", hostfs::Operation::Write, 1, EIO, 57},
      {"the new file's close fails", hostfs::Operation::Close, 2, EIO, 57},
      {"rename refused", hostfs::Operation::Rename, 1, EACCES, 75},
  };
  for (const WriteFault& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the full content back, so one failing case does not pass its damage on to the next.
    WriteFile("descript.ion", content);
    hostfs::InjectFault(c.operation, c.nth, c.error);
    try {
      // The name is already in the file, so this is a replacement in the middle and not an append.
      WriteDescription("T:\\", "FILE1000.TXT", "changed", "N");
      ADD_FAILURE() << "no error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), c.number);
    }
    hostfs::ClearFaults();
    EXPECT_EQ(ReadFile("descript.ion"), content);
    EXPECT_EQ(Entries(), std::vector<std::string>{"descript.ion"});
  }
  // Nothing stays open: the next call rewrites the file.
  WriteDescription("T:\\", "NEW.TXT", "added", "N");
  EXPECT_EQ(ReadFile("descript.ion"),
            content + "NEW.TXT " + Pad40("added") + "\r\n");
}

// Writing into a missing directory raises an error, whereas reading from one gives an empty text,
// as in ReadTable.
TEST_F(DescriptionStore, MissingDirectoryIsReported) {
  try {
    WriteDescription("", "T:\\NOWHERE\\DRAGONS.TXT", "Dragon hoards", "N");
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), 76);
  }
}

// Edit "Y": the field editor at the cursor starts on the padded text.
TEST_F(DescriptionStore, EditFlagLetsTheUserEdit) {
  WriteFile("descript.ion", "A.TXT one\r\n");
  MoveCursor(10, 5);
  // The keys are queued before the call, because the editor takes its input inside
  // WriteDescription. They overwrite rather than insert: "Big" replaces "Dra" and gives "Biggon
  // hoards".
  Keys({"B", "i", "g", keys::kEnter});
  WriteDescription("T:\\", "DRAGONS.TXT", "Dragon hoards", "Y");
  EXPECT_EQ(ReadFile("descript.ion"),
            "A.TXT one\r\nDRAGONS.TXT " + Pad40("Biggon hoards") + "\r\n");
  // Columns 5 to 44 are the 40 columns of the field, starting where the cursor was placed.
  EXPECT_EQ(Row(10, 5, 44), Pad40("Biggon hoards"));
}

TEST_F(DescriptionStore, OtherEditFlagsStoreUnchanged) {
  // The flag is compared exactly: a lower-case "y" or an empty flag stores the text as it is. No
  // keys are queued, since none are wanted.
  for (const char* flag : {"N", "y", ""}) {
    SCOPED_TRACE(flag);
    fs::remove(root_ / "descript.ion");
    WriteDescription("T:\\", "DRAGONS.TXT", "Dragon hoards", flag);
    EXPECT_EQ(ReadFile("descript.ion"),
              "DRAGONS.TXT " + Pad40("Dragon hoards") + "\r\n");
  }
}

// ---- Other programs' bytes

TEST_F(DescriptionStore, OtherProgramsLinesKeepEveryByte) {
  // Has no line end, so that each case can add the one it expects.
  const std::string line = "DRAGONS.TXT " + Pad40("Dragon hoards");
  // A new line copies the first line end in the file, even when later lines end differently. It
  // goes in before the line that holds a Ctrl-Z, since readers stop there: with "B.TXT t\x1awo" it
  // lands ahead of B.TXT and does not split that line. When the file's own line is replaced,
  // everything up to its line end or Ctrl-Z goes, including a code 0 or an extra CR, and what
  // follows stays.
  CheckWrites({
      {"a Ctrl-Z after the last line stays last", "A.TXT one\r\n\x1a",
       "DRAGONS.TXT", "Dragon hoards", "A.TXT one\r\n" + line + "\r\n\x1a"},
      {"a new line goes before the line that holds the Ctrl-Z",
       "A.TXT one\r\nB.TXT t\x1awo\r\nC.TXT three\r\n", "DRAGONS.TXT",
       "Dragon hoards",
       "A.TXT one\r\n" + line + "\r\nB.TXT t\x1awo\r\nC.TXT three\r\n"},
      {"a line after the Ctrl-Z is never replaced",
       "DRAGONS.TXT old\r\n\x1a\r\nDRAGONS.TXT hidden\r\n", "DRAGONS.TXT",
       "Dragon hoards", line + "\r\n\x1a\r\nDRAGONS.TXT hidden\r\n"},
      {"the file's line cut by the Ctrl-Z keeps what follows",
       "DRAGONS.TXT old\x1a tail\r\n", "DRAGONS.TXT", "Dragon hoards",
       line + "\x1a tail\r\n"},
      {"code 0 in other lines", "A.TXT o\0ne\r\n\0\r\n"s, "DRAGONS.TXT",
       "Dragon hoards", "A.TXT o\0ne\r\n\0\r\n"s + line + "\r\n"},
      {"code 0 in the file's own line goes with it",
       "DRAGONS.TXT o\0ld\r\nB.TXT b\r\n"s, "DRAGONS.TXT", "Dragon hoards",
       line + "\r\nB.TXT b\r\n"},
      {"a lone CR stays within its line", "A.TXT x\rDRAGONS.TXT old\r\n",
       "DRAGONS.TXT", "Dragon hoards",
       "A.TXT x\rDRAGONS.TXT old\r\n" + line + "\r\n"},
      {"a CR before the line end belongs to the line",
       "A.TXT one\r\r\nDRAGONS.TXT old\r\r\n", "DRAGONS.TXT", "Dragon hoards",
       "A.TXT one\r\r\n" + line + "\r\n"},
      {"a new line ends as the file's lines do", "A.TXT one\nB.TXT two\n",
       "DRAGONS.TXT", "Dragon hoards", "A.TXT one\nB.TXT two\n" + line + "\n"},
      {"the first line end is the file's own", "A.TXT one\nB.TXT two\r\n",
       "DRAGONS.TXT", "Dragon hoards",
       "A.TXT one\nB.TXT two\r\n" + line + "\n"},
      {"CR LF first", "A.TXT one\r\nB.TXT two\n", "DRAGONS.TXT",
       "Dragon hoards", "A.TXT one\r\nB.TXT two\n" + line + "\r\n"},
      {"no final line end in a file of LF ends", "A.TXT one\nB.TXT two",
       "DRAGONS.TXT", "Dragon hoards", "A.TXT one\nB.TXT two\n" + line},
      {"the file's own last line without line end",
       "A.TXT one\r\nDRAGONS.TXT old", "DRAGONS.TXT", "Dragon hoards",
       "A.TXT one\r\n" + line},
  });
}

// Every kind of byte other programs leave, in one file: the rewrite changes
// the described file's line and nothing else, and a new line goes in before
// the Ctrl-Z, where every reader still sees it.
TEST_F(DescriptionStore, ForeignLinesSurviveRewritesByteForByte) {
  const std::string head = "A.TXT n\0ul\r\nB.TXT lone\rCR\r\nC.TXT LF only\n"s;
  // Begins with the line that holds the Ctrl-Z and has no final line end, so it must stay last and
  // unchanged through both rewrites.
  const std::string tail =
      "D.TXT z\x1a after the end\r\nE.TXT no final line end";
  WriteFile("descript.ion", head + "DRAGONS.TXT old\r\n" + tail);
  WriteDescription("T:\\", "DRAGONS.TXT", "Dragon hoards", "N");
  const std::string dragons = "DRAGONS.TXT " + Pad40("Dragon hoards") + "\r\n";
  EXPECT_EQ(ReadFile("descript.ion"), head + dragons + tail);
  WriteDescription("T:\\", "NEW.TXT", "added", "N");
  EXPECT_EQ(ReadFile("descript.ion"),
            head + dragons + "NEW.TXT " + Pad40("added") + "\r\n" + tail);
  EXPECT_EQ(ReadDescription("T:\\", "NEW.TXT"), Pad40("added"));
  // The code 0 is still in the file, as the comparisons above show; it is dropped just from the
  // text that is returned.
  EXPECT_EQ(ReadDescription("T:\\", "A.TXT"), "nul");
  EXPECT_EQ(ReadDescription("T:\\", "D.TXT"), "z");
  // The line is in the file but lies after the Ctrl-Z, so a read does not reach it.
  EXPECT_EQ(ReadDescription("T:\\", "E.TXT"), "");
}

// ---- Links

// A DESCRIPT.ION that is not a plain file of its directory is neither read
// nor written: the store says so on rows 22 and 23 and waits for a key, and
// whatever the name stands for stays as it was.
TEST_F(DescriptionStore, LinksAndOtherNonFilesAreNeitherReadNorWritten) {
  const ScratchDirectory outside;
  // Describes the very name that is read and written below, so following a link would show at
  // once: the read would return "kept" and the write would change the target.
  const std::string kept = "DRAGONS.TXT kept\r\n";
  outside.Write("victim", kept);
  WriteFile("inside.txt", kept);
  const fs::path entry = root_ / "descript.ion";
  const struct {
    const char* what;
    // Makes the entry for one case. Opening a pipe for reading normally waits for a writer, so the
    // store has to learn what the entry is before such an open, or that case would hang.
    std::function<void()> make;
  } cases[] = {
      {"a link to a file elsewhere",
       [&] { fs::create_symlink(outside / "victim", entry); }},
      {"a link to a file beside it",
       [&] { fs::create_symlink("inside.txt", entry); }},
      {"a link to a directory",
       [&] { fs::create_directory_symlink(outside.path(), entry); }},
      {"a dangling link", [&] { fs::create_symlink(outside / "none", entry); }},
      {"a directory", [&] { fs::create_directory(entry); }},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(entry);
    c.make();
    // symlink_status looks at the link itself, so a link replaced by a regular file is noticed
    // afterwards.
    const fs::file_type type = fs::symlink_status(entry).type();
    EXPECT_EQ(ReadDescription("T:\\", "DRAGONS.TXT"), "");
    ResetConsole();
    // One key for the wait after the notice. That none is left afterwards proves that the store
    // did wait.
    Keys({"x"});
    WriteDescription("T:\\", "DRAGONS.TXT", "Dragon hoards", "N");
    EXPECT_EQ(device.KeysLeft(), 0u);
    EXPECT_EQ(RowTrimmed(22),
              "Descriptions not recorded: DESCRIPT.ION is a link or not a "
              "regular file");
    EXPECT_EQ(AttrAt(22, 1), 0x04);
    EXPECT_EQ(RowTrimmed(23), "Hit any key to continue");
    EXPECT_EQ(fs::symlink_status(entry).type(), type);
    EXPECT_EQ(outside.Read("victim"), kept);
    EXPECT_EQ(ReadFile("inside.txt"), kept);
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(outside / "none"));
  }
}

// The writers' call: one notice for the two descriptions.
TEST_F(DescriptionStore, TableDescriptionsThroughALinkGiveOneNotice) {
  const ScratchDirectory outside;
  outside.Write("victim", "OUT.TXT kept\r\n");
  fs::create_symlink(outside / "victim", root_ / "descript.ion");
  // A single key is queued for two descriptions; a second notice would need another.
  Keys({"x"});
  RecordTableDescriptions("T:\\OUT.TXT", "Treasure", Encoding::kCp437);
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(RowTrimmed(23), "Hit any key to continue");
  EXPECT_EQ(outside.Read("victim"), "OUT.TXT kept\r\n");
}

// ---- Long names

// Described under its host name, a file keeps its description when a
// sibling takes its alias: MYTABL~1.TXT becomes "My tabla.txt".
TEST_F(DescriptionStore, LongNameKeepsItsDescriptionWhenASiblingTakesItsAlias) {
  WriteFile("My table.txt", "");
  WriteDescription("", "T:\\MYTABL~1.TXT", "Treasure", "N");
  // The caller gave the alias, but the line carries the host name, in quotes because it has a
  // blank.
  EXPECT_EQ(ReadFile("descript.ion"),
            "\"My table.txt\" " + Pad40("Treasure") + "\r\n");
  // The newcomer takes number 1 and moves the older file to number 2, so an alias in the stored
  // line would now name the wrong file.
  WriteFile("My tabla.txt", "");
  EXPECT_EQ(ReadDescription("T:\\", "MYTABL~2.TXT"), Pad40("Treasure"));
  EXPECT_EQ(ReadDescription("T:\\", "MYTABL~1.TXT"), "");
}

// Host names are compared exactly, case included, unlike DOS names. A line with the host name wins
// over one with the alias, even when the alias line comes first; the alias is the fallback that
// keeps older lines readable.
TEST_F(DescriptionStore, LongNameLinesAreFoundByTheHostName) {
  WriteFile("My table.txt", "");
  const std::vector<ReadCase> cases = {
      {"in double quotes", "\"My table.txt\" quoted\r\n", "T:\\",
       "MYTABL~1.TXT", "quoted"},
      {"bare", "My table.txt bare\r\n", "T:\\", "MYTABL~1.TXT", "bare"},
      {"under the old alias", "MYTABL~1.TXT old\r\n", "T:\\", "MYTABL~1.TXT",
       "old"},
      {"the host name before the alias",
       "MYTABL~1.TXT old\r\n\"My table.txt\" new\r\n", "T:\\", "MYTABL~1.TXT",
       "new"},
      {"by the host name as the caller's name", "\"My table.txt\" quoted\r\n",
       "T:\\", "My table.txt", "quoted"},
      {"spelt as the host spells it",
       "\"my table.txt\" other\r\nMY TABLE.TXT upper\r\n", "T:\\",
       "MYTABL~1.TXT", ""},
      {"a longer name is another file's",
       "\"My table.txt.bak\" copy\r\nMy table.txtx x\r\nMy table.txt.bak y\r\n",
       "T:\\", "MYTABL~1.TXT", ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("descript.ion", c.file);
    EXPECT_EQ(ReadDescription(c.directory, c.name), c.expected);
  }
}

// A write whose outcome depends on which files exist, because they decide the aliases and the host
// name that goes into the line.
struct HostWriteCase {
  const char* what;
  std::vector<std::string> files;  // host names in the directory
  std::string dos_name;            // the file described
  std::string before;
  std::string after;
};

TEST_F(DescriptionStore, LongNameLinesAreWrittenUnderTheHostName) {
  const std::string text = Pad40("new");
  // In the second case the stale alias line is left alone, as reads prefer the host name. The last
  // name contains double quotes itself and so cannot be put in quotes, which is why its line falls
  // back to the alias.
  const std::vector<HostWriteCase> cases = {
      {"the old alias line is replaced in its place",
       {"My table.txt"},
       "MYTABL~1.TXT",
       "A.TXT a\r\nMYTABL~1.TXT old\r\nB.TXT b\r\n",
       "A.TXT a\r\n\"My table.txt\" " + text + "\r\nB.TXT b\r\n"},
      {"the host name's line before the alias's",
       {"My table.txt"},
       "MYTABL~1.TXT",
       "\"My table.txt\" one\r\nMYTABL~1.TXT old\r\n",
       "\"My table.txt\" " + text + "\r\nMYTABL~1.TXT old\r\n"},
      {"a name without blanks goes without quotes",
       {"averylongname.txt"},
       "AVERYL~1.TXT",
       "",
       "averylongname.txt " + text + "\r\n"},
      {"a name a line cannot carry stays under its alias",
       {"say \"hi\".txt"},
       "SAY_HI~1.TXT",
       "",
       "SAY_HI~1.TXT " + text + "\r\n"},
  };
  for (const HostWriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // All files go, not just the description file: one left from an earlier case could take the
    // alias that this case relies on.
    for (const auto& file : fs::directory_iterator(root_))
      fs::remove(file.path());
    for (const std::string& file : c.files) WriteFile(file, "");
    if (!c.before.empty()) WriteFile("descript.ion", c.before);
    WriteDescription("T:\\", c.dos_name, "new", "N");
    EXPECT_EQ(ReadFile("descript.ion"), c.after);
    EXPECT_EQ(ReadDescription("T:\\", c.dos_name), text);
  }
}

// Two names that differ only in case: the later one has an alias, and its
// line carries its host name in quotes, which the other's DOS name does not
// take for its own.
TEST_F(DescriptionStore, NamesThatDifferInCaseKeepTheirOwnLines) {
  WriteFile("A.TXT", "");
  WriteFile("a.txt", "");
  // The name has no blank but is still quoted. Bare, it would match A.TXT without regard to case,
  // and the next write would replace this line instead of adding its own.
  WriteDescription("T:\\", "A~1.TXT", "lower", "N");
  WriteDescription("T:\\", "A.TXT", "upper", "N");
  EXPECT_EQ(
      ReadFile("descript.ion"),
      "\"a.txt\" " + Pad40("lower") + "\r\nA.TXT " + Pad40("upper") + "\r\n");
  EXPECT_EQ(ReadDescription("T:\\", "A~1.TXT"), Pad40("lower"));
  EXPECT_EQ(ReadDescription("T:\\", "A.TXT"), Pad40("upper"));
}

// One call for a table file and the two lines it must leave. As files decide the aliases, they are
// part of the case.
struct TableCase {
  const char* what;
  std::vector<std::string> files;  // host names in the directory
  std::string path;                // the table file written
  std::string before;
  std::string after;
};

// The table file and the table-input file of its name, in one rewrite. For a
// file described under its host name, that is the host name with TIN as its
// extension, whatever alias either file has.
TEST_F(DescriptionStore, TableFileAndItsInputFile) {
  const std::string title = Pad40("Treasure");
  // With "My tabla.tin" present, MYTABL~1.TXT is "My table.txt" but MYTABL~1.TIN is "My
  // tabla.tin", so swapping the extension in the alias would describe the wrong file. The input
  // file's name comes from the host name instead, spelled as on the host if it exists. If it does
  // not, the extension follows the long name's case, txt to tin and TXT to TIN, while a short name
  // gets TIN. A replaced line keeps its place, so the input file's line can come first.
  const std::vector<TableCase> cases = {
      {"a listed short name, as the host spells it",
       {"out.txt"},
       "T:\\OUT.TXT",
       "OUT.TIN old\r\n",
       "OUT.TIN " + title + "\r\nout.txt " + title + "\r\n"},
      {"a short input file as the host spells it",
       {"kanji.tin", "kanji.txt"},
       "T:\\KANJI.TXT",
       "KANJI.TIN old\r\n",
       "kanji.tin " + title + "\r\nkanji.txt " + title + "\r\n"},
      {"a typed short name",
       {"out.txt"},
       "T:\\out.txt",
       "",
       "out.txt " + title + "\r\nout.TIN " + title + "\r\n"},
      {"a long name whose input file has another alias number",
       {"My tabla.tin", "My table.tin", "My table.txt"},
       "T:\\MYTABL~1.TXT",
       "",
       "\"My table.txt\" " + title + "\r\n\"My table.tin\" " + title + "\r\n"},
      {"the input file's old alias line is replaced",
       {"My tabla.tin", "My table.tin", "My table.txt"},
       "T:\\MYTABL~1.TXT",
       "MYTABL~1.TIN tabla\r\nMYTABL~2.TIN old\r\n",
       "MYTABL~1.TIN tabla\r\n\"My table.tin\" " + title +
           "\r\n\"My table.txt\" " + title + "\r\n"},
      {"a long name without an input file",
       {"My table.txt"},
       "T:\\MYTABL~1.TXT",
       "",
       "\"My table.txt\" " + title + "\r\n\"My table.tin\" " + title + "\r\n"},
      {"the extension's case",
       {"MY TABLE.TXT"},
       "T:\\MYTABL~1.TXT",
       "",
       "\"MY TABLE.TXT\" " + title + "\r\n\"MY TABLE.TIN\" " + title + "\r\n"},
      {"the input file as the host spells it",
       {"My table.TIN", "My table.txt"},
       "T:\\MYTABL~1.TXT",
       "",
       "\"My table.txt\" " + title + "\r\n\"My table.TIN\" " + title + "\r\n"},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& file : fs::directory_iterator(root_))
      fs::remove(file.path());
    for (const std::string& file : c.files) WriteFile(file, "");
    if (!c.before.empty()) WriteFile("descript.ion", c.before);
    // The title is passed 80 characters wide; the first 40 are what each line keeps.
    RecordTableDescriptions(c.path, title + std::string(40, ' '),
                            Encoding::kCp437);
    EXPECT_EQ(ReadFile("descript.ion"), c.after);
  }
}

}  // namespace
