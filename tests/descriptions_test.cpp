// The description store on real files: a temporary directory is drive T:.
#include "files/descriptions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/hostfs.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/console.h"
#include "toolkit/run_error.h"

namespace fs = std::filesystem;

namespace {

std::string Pad40(const std::string& text) {
  std::string padded = text.substr(0, 40);
  padded.resize(40, ' ');
  return padded;
}

// A temporary directory as the root of drive T:, with its own DESCRIPT.ION.
class DescriptionStore : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    char pattern[] = "/tmp/dw_descXXXXXX";
    root_ = mkdtemp(pattern);
    setenv("DICEWRIGHT_DRIVES", ("T=" + root_.string()).c_str(), 1);
    hostfs::ReloadDrives();
  }
  void TearDown() override {
    hostfs::ClearFaults();
    unsetenv("DICEWRIGHT_DRIVES");
    hostfs::ReloadDrives();
    fs::remove_all(root_);
    ScreenTest::TearDown();
  }
  void WriteFile(const std::string& host_name, const std::string& content) {
    std::ofstream(root_ / host_name, std::ios::binary) << content;
  }
  std::string ReadFile(const std::string& host_name) {
    std::ifstream in(root_ / host_name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Nothing but the description file: no temporary file left behind.
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_))
      names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path root_;
};

struct ReadCase {
  const char* what;
  std::string file;  // "" without a description file
  std::string directory;
  std::string name;
  std::string expected;
};

TEST_F(DescriptionStore, ReadTable) {
  const std::string stored = "DRAGONS.TXT " + Pad40("Dragon hoards") + "\r\n";
  const std::vector<ReadCase> cases = {
      {"no description file", "", "T:\\", "DRAGONS.TXT", ""},
      {"a line written by the store", stored, "T:\\", "DRAGONS.TXT", Pad40("Dragon hoards")},
      {"directory without closing separator", stored, "T:", "DRAGONS.TXT", Pad40("Dragon hoards")},
      {"name in other case", "dragons.txt old text\r\n", "T:\\", "DRAGONS.TXT", "old text"},
      {"caller's name in other case", stored, "T:\\", "Dragons.Txt", Pad40("Dragon hoards")},
      {"a longer name does not belong", "XDRAGONS.TXT Treasure\r\n", "T:\\", "DRAGONS.TXT", ""},
      {"nor one that goes on after the name", "DRAGONS.TXT.BAK copy\r\nDRAGONS.TXTX other\r\n",
       "T:\\", "DRAGONS.TXT", ""},
      {"the first of two lines", "DRAGONS.TXT one\r\nDRAGONS.TXT two\r\n", "T:\\", "DRAGONS.TXT",
       "one"},
      {"the name alone", "DRAGONS.TXT\r\n", "T:\\", "DRAGONS.TXT", ""},
      {"the name and one character", "DRAGONS.TXT \r\n", "T:\\", "DRAGONS.TXT", ""},
      {"a shorter line", "DRAG\r\n", "T:\\", "DRAGONS.TXT", ""},
      {"lines ending in LF alone", "A.TXT one\nB.TXT two\nDRAGONS.TXT three\n", "T:\\",
       "DRAGONS.TXT", "three"},
      {"another separator, bytes kept", "DRAGONS.TXT\tgold \x04\xE9\r\n", "T:\\", "DRAGONS.TXT",
       "gold \x04\xE9"},
      {"a last line without line end", "A.TXT one\r\nDRAGONS.TXT last", "T:\\", "DRAGONS.TXT",
       "last"},
      {"a missing directory", stored, "T:\\NOWHERE\\", "DRAGONS.TXT", ""},
      {"a drive that does not exist", stored, "J:\\", "DRAGONS.TXT", ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(root_ / "descript.ion");
    if (!c.file.empty())
      WriteFile("descript.ion", c.file);
    EXPECT_EQ(ReadDescription(c.directory, c.name), c.expected);
  }
}

TEST_F(DescriptionStore, ReadFindsTheDirectoryInThePath) {
  fs::create_directory(root_ / "tables");
  std::ofstream(root_ / "tables" / "DESCRIPT.ION", std::ios::binary) << "DRAGONS.TXT in tables\r\n";
  EXPECT_EQ(ReadDescription("", "T:\\TABLES\\DRAGONS.TXT"), "in tables");
  EXPECT_EQ(ReadDescription("", "T:\\TABLES\\OTHER.TXT"), "");
}

TEST_F(DescriptionStore, ReadingFailurePartWayGivesNothing) {
  std::string content;
  for (int i = 0; i < 2000; ++i)
    content += "FILE" + std::to_string(i) + ".TXT x\r\n";
  content += "DRAGONS.TXT found\r\n";
  WriteFile("descript.ion", content);
  ASSERT_EQ(ReadDescription("T:\\", "DRAGONS.TXT"), "found");
  hostfs::InjectFault(hostfs::Operation::Read, 2, EIO);
  EXPECT_EQ(ReadDescription("T:\\", "DRAGONS.TXT"), "");
  hostfs::ClearFaults();
  // The channel was closed: the store works again.
  EXPECT_EQ(ReadDescription("T:\\", "DRAGONS.TXT"), "found");
}

struct WriteCase {
  const char* what;
  std::string before;  // "" without a description file
  std::string name;
  std::string description;
  std::string after;
};

TEST_F(DescriptionStore, WriteTable) {
  const std::string hoards = Pad40("Dragon hoards");
  const std::vector<WriteCase> cases = {
      {"creates the file", "", "DRAGONS.TXT", "Dragon hoards", "DRAGONS.TXT " + hoards + "\r\n"},
      {"replaces the line of the file in the caller's case",
       "A.TXT one\r\ndragons.txt old text\r\nZ.TXT two\r\n", "DRAGONS.TXT", "Dragon hoards",
       "A.TXT one\r\nDRAGONS.TXT " + hoards + "\r\nZ.TXT two\r\n"},
      {"appends after a longer name", "XDRAGONS.TXT Treasure\r\n", "DRAGONS.TXT", "Dragon hoards",
       "XDRAGONS.TXT Treasure\r\nDRAGONS.TXT " + hoards + "\r\n"},
      {"keeps the lines of names that go on after the name",
       "DRAGONS.TXT.BAK copy\r\nDRAGONS.TXT~1 other\r\n", "DRAGONS.TXT", "Dragon hoards",
       "DRAGONS.TXT.BAK copy\r\nDRAGONS.TXT~1 other\r\nDRAGONS.TXT " + hoards + "\r\n"},
      {"codes that would end or hide lines are stored as blanks",
       "A.TXT one\r\nDRAGONS.TXT old\r\nZ.TXT last\r\n", "DRAGONS.TXT",
       std::string("Dra\x1Agon\r\nho\0ards", 16),
       "A.TXT one\r\nDRAGONS.TXT " + Pad40("Dra gon  ho ards") + "\r\nZ.TXT last\r\n"},
      {"replaces the last of two lines", "DRAGONS.TXT one\r\nB.TXT b\r\nDRAGONS.TXT two\r\n",
       "DRAGONS.TXT", "Dragon hoards",
       "DRAGONS.TXT one\r\nB.TXT b\r\nDRAGONS.TXT " + hoards + "\r\n"},
      {"keeps the first 40 characters", "", "DRAGONS.TXT", std::string(45, 'd'),
       "DRAGONS.TXT " + std::string(40, 'd') + "\r\n"},
      {"an 80-character title", "", "DRAGONS.TXT", Pad40("Title") + std::string(40, ' '),
       "DRAGONS.TXT " + Pad40("Title") + "\r\n"},
      {"lines ending in LF alone are kept, ended with CR LF",
       "A.TXT one\nDRAGONS.TXT old\nB.TXT two\n", "DRAGONS.TXT", "Dragon hoards",
       "A.TXT one\r\nDRAGONS.TXT " + hoards + "\r\nB.TXT two\r\n"},
      {"a last line without line end", "A.TXT one", "DRAGONS.TXT", "Dragon hoards",
       "A.TXT one\r\nDRAGONS.TXT " + hoards + "\r\n"},
      {"other programs' lines keep every byte",
       "\"long name.txt\" text\r\nA.TXT\tgold \x04\x01 more\r\nB.TXT trailing   "
       "\r\nC.TXT \xE9\xFE\x80\r\n\r\nDRAGONS.TXT old\r\nD.TXT last\r\n",
       "DRAGONS.TXT", "Dragon hoards",
       "\"long name.txt\" text\r\nA.TXT\tgold \x04\x01 more\r\nB.TXT trailing   "
       "\r\nC.TXT \xE9\xFE\x80\r\n\r\nDRAGONS.TXT " +
           hoards + "\r\nD.TXT last\r\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(root_ / "descript.ion");
    if (!c.before.empty())
      WriteFile("descript.ion", c.before);
    WriteDescription("", "T:\\" + c.name, c.description, "N");
    EXPECT_EQ(ReadFile("descript.ion"), c.after);
    EXPECT_EQ(Entries(), std::vector<std::string>{"descript.ion"});
  }
}

TEST_F(DescriptionStore, WrittenDescriptionReadsBack) {
  WriteDescription("", "T:\\DRAGONS.TXT", "Dragon hoards", "N");
  EXPECT_EQ(ReadDescription("T:\\", "DRAGONS.TXT"), Pad40("Dragon hoards"));
}

TEST_F(DescriptionStore, ExistingFileOfAnyCaseIsUsed) {
  WriteFile("DESCRIPT.ION", "A.TXT one\r\n");
  WriteDescription("T:\\", "B.TXT", "two", "N");
  EXPECT_EQ(ReadFile("DESCRIPT.ION"), "A.TXT one\r\nB.TXT " + Pad40("two") + "\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"DESCRIPT.ION"});
}

TEST_F(DescriptionStore, BareNameUsesTheCurrentDirectory) {
  const fs::path previous = fs::current_path();
  fs::current_path(root_);
  WriteDescription("", "DRAGONS.TXT", "Dragon hoards", "N");
  const std::string read = ReadDescription("", "dragons.txt");
  fs::current_path(previous);
  EXPECT_EQ(ReadFile("descript.ion"), "DRAGONS.TXT " + Pad40("Dragon hoards") + "\r\n");
  EXPECT_EQ(read, Pad40("Dragon hoards"));
}

// 300 lines: nothing is dropped, a new line is appended as the 301st, and a
// line far down is replaced in its place.
TEST_F(DescriptionStore, LargeFileKeepsEveryLine) {
  std::string content;
  for (int i = 1; i <= 300; ++i)
    content += "F" + std::to_string(i) + ".TXT line " + std::to_string(i) + "\r\n";
  WriteFile("descript.ion", content);

  WriteDescription("T:\\", "NEW.TXT", "added", "N");
  EXPECT_EQ(ReadFile("descript.ion"), content + "NEW.TXT " + Pad40("added") + "\r\n");

  WriteDescription("T:\\", "F250.TXT", "changed", "N");
  std::string expected;
  for (int i = 1; i <= 300; ++i)
    expected += i == 250 ? "F250.TXT " + Pad40("changed") + "\r\n"
                         : "F" + std::to_string(i) + ".TXT line " + std::to_string(i) + "\r\n";
  expected += "NEW.TXT " + Pad40("added") + "\r\n";
  EXPECT_EQ(ReadFile("descript.ion"), expected);
}

std::string BigDescriptionFile() {
  std::string content;
  for (int i = 0; i < 2000; ++i)
    content += "FILE" + std::to_string(i) + ".TXT description " + std::to_string(i) + "\r\n";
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
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), 57);
  }
  hostfs::ClearFaults();
  EXPECT_EQ(ReadFile("descript.ion"), content);
  EXPECT_EQ(Entries(), std::vector<std::string>{"descript.ion"});
  // The channel was closed on the way out.
  WriteDescription("T:\\", "NEW.TXT", "added", "N");
  EXPECT_EQ(ReadFile("descript.ion"), content + "NEW.TXT " + Pad40("added") + "\r\n");
}

// A file the host refuses to open for reading is not rewritten from nothing.
TEST_F(DescriptionStore, UnreadableFileIsNotReplaced) {
  WriteFile("descript.ion", "A.TXT one\r\n");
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
  const std::vector<WriteFault> cases = {
      {"disk full at the first write", hostfs::Operation::Write, 1, ENOSPC, 61},
      {"disk full part-way", hostfs::Operation::Write, 2, ENOSPC, 61},
      {"write fault part-way", hostfs::Operation::Write, 2, EIO, 57},
      {"rename refused", hostfs::Operation::Rename, 1, EACCES, 75},
  };
  for (const WriteFault& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("descript.ion", content);
    hostfs::InjectFault(c.operation, c.nth, c.error);
    try {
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
  EXPECT_EQ(ReadFile("descript.ion"), content + "NEW.TXT " + Pad40("added") + "\r\n");
}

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
  Keys({"B", "i", "g", keys::kEnter});
  WriteDescription("T:\\", "DRAGONS.TXT", "Dragon hoards", "Y");
  EXPECT_EQ(ReadFile("descript.ion"),
            "A.TXT one\r\nDRAGONS.TXT " + Pad40("Biggon hoards") + "\r\n");
  EXPECT_EQ(Row(10, 5, 44), Pad40("Biggon hoards"));
}

TEST_F(DescriptionStore, OtherEditFlagsStoreUnchanged) {
  for (const char* flag : {"N", "y", ""}) {
    SCOPED_TRACE(flag);
    fs::remove(root_ / "descript.ion");
    WriteDescription("T:\\", "DRAGONS.TXT", "Dragon hoards", flag);
    EXPECT_EQ(ReadFile("descript.ion"), "DRAGONS.TXT " + Pad40("Dragon hoards") + "\r\n");
  }
}

}  // namespace
