/*
 * Drives numbered file channels, directory searches, deletions and screen listings against a real
 * temporary tree that stands as drive T:, and compares the results with what the host file system
 * holds. A test writes host files through the fixture, works on them by DOS path, then reads the
 * tree back or checks the number of the run-time error a step throws. Faults injected into host
 * operations reach the failure paths. The drive map, working directory, open channels and injected
 * faults outlive a single call, so the fixture sets them up and puts them back in a fixed order
 * around each test.
 */
#include "toolkit/disk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "platform/hostfs.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/console.h"

namespace fs = std::filesystem;

namespace {

// A temporary tree as drive T:, the working directory at its root.
class Disk : public ScreenTest {
 protected:
  // The tree must exist before the drive variable names it, and the variable must be set before
  // ReloadDrives makes T: known. The old working directory is saved before the test moves into the
  // tree.
  void SetUp() override {
    ScreenTest::SetUp();
    // A writable array, because mkdtemp puts the directory's real name over the six X characters.
    char pattern[] = "/tmp/dwXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // Resolved of symbolic links: the system reports the working directory in resolved form, and a
    // root spelled through a link would not be a prefix of it.
    root = fs::canonical(pattern).string();
    old_cwd = fs::current_path();
    ::setenv("DICEWRIGHT_DRIVES", ("T=" + root).c_str(), 1);
    hostfs::ReloadDrives();
    fs::current_path(root);
  }

  // Channels are closed while the tree still exists, and the process leaves the tree before it is
  // removed. The drives are reloaded after the variable is gone, so T: does not go on pointing at
  // a deleted directory.
  void TearDown() override {
    CloseAllChannels();
    hostfs::ClearFaults();
    fs::current_path(old_cwd);
    ::unsetenv("DICEWRIGHT_DRIVES");
    hostfs::ReloadDrives();
    fs::remove_all(root);
    ScreenTest::TearDown();
  }

  // Makes missing parent directories, so writing "sub/in.txt" also creates "sub". An existing file
  // is replaced. Binary mode keeps CR, LF and Ctrl-Z bytes as given, and the stream closes at the
  // end of the statement, so the content is on the host before the next call.
  void WriteHost(const std::string& relative,
                 const std::string& content) const {
    fs::create_directories(fs::path(root + "/" + relative).parent_path());
    std::ofstream(root + "/" + relative, std::ios::binary) << content;
  }
  // A file that cannot be opened also reads as "", so an empty result does not prove that the file
  // exists; Entries shows that.
  std::string ReadHost(const std::string& relative) const {
    std::ifstream in(root + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The host names in the tree's root, dot-names included.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root))
      names.push_back(entry.path().filename().string());
    // A directory is iterated in no set order. Sorting is by byte, so dot-names come first and
    // capitals before small letters: "Old.TXT" stands before "descript.ion".
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs a step and gives the number of the RunTimeError it throws, or 0 when it throws none. An
  // exception of another type passes through and fails the test.
  static int ErrorOf(const std::function<void()>& step) {
    try {
      step();
    } catch (const RunTimeError& error) {
      return error.number();
    }
    return 0;
  }

  std::string root;
  fs::path old_cwd;
};

// Uses channel 1, which must be closed on entry. AtEnd is asked before each read, since a read at
// the end is an error and not an empty line. If a read throws, the channel stays open until
// TearDown.
std::vector<std::string> AllLines(const std::string& path) {
  std::vector<std::string> lines;
  OpenForInput(path, 1);
  while (!AtEnd(1)) lines.push_back(ReadLine(1));
  CloseChannel(1);
  return lines;
}

struct LineCase {
  const char* what;
  std::string content;
  std::vector<std::string> lines;
};
// Prints the label alone, so a failure message does not send the case's control codes to the
// terminal.
std::ostream& operator<<(std::ostream& out, const LineCase& c) {
  return out << c.what;
}

TEST_F(Disk, LinesEndAtCrLfCrOrLf) {
  using namespace std::string_literals;
  // The row with code 0 needs the s suffix: a plain literal would be cut at its first zero byte
  // when made into a string. In "a\n\r\nb" the LF ends "a", then CR LF is one end by itself, which
  // leaves an empty line before "b".
  const LineCase cases[] = {
      {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"LF alone", "ab\ncd\n", {"ab", "cd"}},
      {"CR alone", "ab\rcd\r", {"ab", "cd"}},
      {"mixed, last line without end", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"LF then CR LF is an empty line", "a\n\r\nb", {"a", "", "b"}},
      {"CR then CR LF is an empty line", "a\r\r\nb", {"a", "", "b"}},
      {"empty lines", "\r\n\n\r", {"", "", ""}},
      {"code 0 dropped", "a\0b\r\n\0\r\n"s, {"ab", ""}},
      {"Ctrl-Z ends the file", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
      {"Ctrl-Z first",
       "\x1a"
       "abc",
       {}},
      {"empty file", "", {}},
      {"blanks kept", "  a b  \r\n", {"  a b  "}},
  };
  for (const auto& c : cases) {
    // The host name is in small letters and the path below in capitals, so each case also looks
    // the name up without regard to case.
    WriteHost("lines.txt", c.content);
    EXPECT_EQ(AllLines("T:\\LINES.TXT"), c.lines) << c;
  }
}

TEST_F(Disk, LineEndsAndCtrlZAcrossReadChunks) {
  // A CR that ends one chunk of the file and its LF that starts the next
  // are still one line end.
  const std::string first(16383, 'x');
  // The Ctrl-Z is at offset 16383 + 2 + 7 + 20000 = 36392, in the third chunk, and the line of y
  // runs across the boundary at 32768.
  WriteHost("big.txt", first + "\r\nsecond\n" + std::string(20000, 'y') +
                           "\x1a" + "hidden");
  EXPECT_EQ(
      AllLines("big.txt"),
      (std::vector<std::string>{first, "second", std::string(20000, 'y')}));
}

TEST_F(Disk, ReadingAtTheEndIsError62) {
  // The Ctrl-Z stands right after a line end, so the channel is at its end after one line although
  // bytes follow.
  WriteHost("a.txt", "one\r\n\x1atwo\r\n");
  OpenForInput("a.txt", 3);
  EXPECT_FALSE(AtEnd(3));
  EXPECT_EQ(ReadLine(3), "one");
  EXPECT_TRUE(AtEnd(3));
  // Written out instead of using ErrorOf, because the module name is checked as well as the
  // number.
  try {
    ReadLine(3);
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), 62);
    EXPECT_EQ(error.module(), "DISK");
  }
  // The failed read leaves the channel open and still at its end.
  EXPECT_TRUE(AtEnd(3));
  CloseChannel(3);
}

// Read at once, the rest of the data holds what ReadLine would still give,
// up to the Ctrl-Z; a read that fails in the second chunk names the line
// it was in.
TEST_F(Disk, TheRestReadAtOnce) {
  WriteHost("rest.txt",
            "one\r\ntwo\r\nthree\x1a"
            "hidden");
  OpenForInput("rest.txt", 1);
  EXPECT_EQ(ReadLine(1), "one");
  // Line ends come back as they are in the file, unlike ReadLine, which drops them.
  EXPECT_EQ(ReadText(1, std::string::npos), "two\r\nthree");
  EXPECT_TRUE(AtEnd(1));
  CloseChannel(1);

  // A bound reads no further than it, whatever the chunk holds.
  OpenForInput("rest.txt", 1);
  // Seven bytes are "one", CR LF and "tw". The next ReadLine goes on from that point and gives
  // what is left of the line, "o".
  EXPECT_EQ(ReadText(1, 7), "one\r\ntw");
  EXPECT_EQ(ReadLine(1), "o");
  CloseChannel(1);

  std::string text;
  // 2000 lines make 24000 bytes, more than one chunk of 16384, so reading the whole text needs the
  // second read that is made to fail.
  for (int i = 0; i < 2000; ++i) text += "line of ten\n";  // 12 bytes each
  WriteHost("big.txt", text);
  OpenForInput("big.txt", 1);
  hostfs::InjectFault(hostfs::Operation::Read, 2, EIO);
  try {
    ReadText(1, std::string::npos);
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number(), 57);
    ASSERT_TRUE(error.file());
    // 16384 bytes hold 1365 whole lines and the start of the next.
    EXPECT_EQ(error.file()->line, 1366);
  }
  hostfs::ClearFaults();
  CloseChannel(1);
}

TEST_F(Disk, ALineLongerThanTheStringLimit) {
  WriteHost("long.txt",
            std::string(32767, 'a') + "\r\n" + std::string(32768, 'b'));
  OpenForInput("long.txt", 1);
  // 32767 characters are the longest line that is returned; one more gives error 14 instead of a
  // shortened line.
  EXPECT_EQ(ReadLine(1).size(), 32767u);
  EXPECT_EQ(ErrorOf([] { ReadLine(1); }), 14);
}

TEST_F(Disk, ChannelErrors) {
  WriteHost("in.txt", "x\r\n");
  // Creates the directory SUB, which is opened as if it were a file below and passed through in a
  // path with "..".
  WriteHost("sub/in.txt", "x\r\n");
  const struct {
    const char* what;
    std::function<void()> step;
    int number;
  } cases[] = {
      {"missing file", [] { OpenForInput("T:\\NOPE.TXT", 1); }, 53},
      {"missing directory", [] { OpenForInput("T:\\NOPE\\IN.TXT", 1); }, 76},
      {"a directory as a file", [] { OpenForInput("T:\\SUB", 1); }, 75},
      {"malformed path", [] { OpenForInput("T:\\A*\\IN.TXT", 1); }, 64},
      {"no such drive", [] { OpenForInput("Q:\\IN.TXT", 1); }, 68},
      {"output into a missing directory",
       [] { OpenForOutput("T:\\NOPE\\X.TXT", 1); }, 76},
      {"channel 0", [] { OpenForInput("in.txt", 0); }, 52},
      {"channel 256", [] { OpenForOutput("x.txt", 256); }, 52},
      {"reading a channel that is not open", [] { ReadLine(7); }, 52},
      {"end of a channel that is not open", [] { AtEnd(7); }, 52},
      {"printing to a channel that is not open", [] { Print(7, "x"); }, 52},
  };
  // Each step fails and leaves its channel free, so channels 1 and 2 can be opened right after the
  // table.
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.step), c.number) << c.what;

  OpenForInput("in.txt", 1);
  OpenForOutput("out.txt", 2);
  // Error 55 has two causes here: the channel is already in use, or the file is already open on
  // another channel and one of the two uses is output. The file is recognised whatever the
  // spelling, as "OUT.TXT" is for "out.txt".
  EXPECT_EQ(ErrorOf([] { OpenForInput("in.txt", 1); }), 55);
  EXPECT_EQ(ErrorOf([] { OpenForOutput("other.txt", 2); }), 55);
  EXPECT_EQ(ErrorOf([] { OpenForOutput("T:\\IN.TXT", 3); }), 55);
  EXPECT_EQ(ErrorOf([] { OpenForOutput("OUT.TXT", 3); }), 55);
  // An open channel used in the wrong direction gives 54; one that is not open gives 52.
  EXPECT_EQ(ErrorOf([] { ReadLine(2); }), 54);
  EXPECT_EQ(ErrorOf([] { AtEnd(2); }), 54);
  EXPECT_EQ(ErrorOf([] { Print(1, "x"); }), 54);
  // Reading one file on two channels is allowed.
  OpenForInput("T:\\SUB\\..\\IN.TXT", 3);
  // The path through SUB and ".." leads to the file that channel 1 holds open for input.
  EXPECT_EQ(ReadLine(3), "x");
  CloseChannel(3);
  CloseChannel(3);  // closing a closed channel does nothing
  CloseChannel(1);
  CloseChannel(2);
  // Once closed, the channel gives 52 again, as if it had never been open.
  EXPECT_EQ(ErrorOf([] { ReadLine(1); }), 52);
}

TEST_F(Disk, PrintingToAFileChannel) {
  OpenForOutput("T:\\TABLE.TXT", 29);
  Print(29, "Title", Ending::None);
  Print(29, 5.0f, Ending::Zone);  // "Title 5 " ends in column 9: 6 blanks to 15
  Print(29, "z");
  Print(29, std::string(100, 'w'));  // no wrapping on a file
  // Tab 4 puts three blanks at the start of the line, so the minus sign of -2.5 stands in column
  // 4. A number is followed by one blank.
  PrintTab(29, 4);
  Print(29, -2.5f);
  // The "d" is copied, and the four signs make a field of four in which 100 is set to the right:
  // "d 100".
  PrintFormatted(29, "d####", 100.0f);
  // The formatted print has ended its line already, so this adds an empty one, the fifth line of
  // the file.
  PrintLine(29);
  CloseChannel(29);
  EXPECT_EQ(ReadHost("table.txt"), "Title 5       z\r\n" +
                                       std::string(100, 'w') +
                                       "\r\n   -2.5 \r\nd 100\r\n\r\n");
  // The file the system wrote reads back line by line.
  EXPECT_EQ(AllLines("TABLE.TXT").size(), 5u);
}

TEST_F(Disk, NewFilesTakeLowerCaseNamesAndOldOnesKeepTheirs) {
  WriteHost("Old.TXT", "old");
  // A new name wholly in capitals is made in small letters, while "Mixed Name.Txt" is kept as
  // written. OLD.TXT finds the existing Old.TXT and replaces its content under the old name.
  OpenForOutput("T:\\DESCRIPT.ION", 1);
  OpenForOutput("OLD.TXT", 2);
  OpenForOutput("Mixed Name.Txt", 3);
  CloseChannel(1);
  CloseChannel(2);
  CloseChannel(3);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Mixed Name.Txt", "Old.TXT",
                                                 "descript.ion"}));
  // Opened for output and closed with nothing printed, the file ends up empty; the entries above
  // show that it is still there.
  EXPECT_EQ(ReadHost("Old.TXT"), "");
}

TEST_F(Disk, OldFileStaysUntilTheChannelIsClosedComplete) {
  WriteHost("table.txt", "old\r\n");
  OpenForOutput("TABLE.TXT", 1);
  Print(1, "new");
  // Output goes to a temporary file that takes the old one's place at the close, so until then a
  // reader still sees the old content.
  EXPECT_EQ(ReadHost("table.txt"), "old\r\n");
  EXPECT_EQ(FirstMatch("T:\\*.*"),
            "TABLE.TXT");  // the temporary file is hidden
  EXPECT_EQ(NextMatch(), "");
  CloseChannel(1);
  EXPECT_EQ(ReadHost("table.txt"), "new\r\n");
  // The temporary file has become table.txt, and nothing else is left in the directory.
  EXPECT_EQ(Entries(), std::vector<std::string>{"table.txt"});
}

// The nth call of the operation fails with the errno in "error"; "number" is the run-time error
// that should come of it.
struct FaultCase {
  const char* what;
  hostfs::Operation operation;
  int nth;
  int error;
  int number;
};
std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
  return out << c.what;
}

TEST_F(Disk, FailureAtCloseKeepsTheOldFile) {
  const FaultCase cases[] = {
      {"disk full", hostfs::Operation::Write, 1, ENOSPC, 61},
      {"write fault", hostfs::Operation::Write, 1, EIO, 57},
      {"close fails", hostfs::Operation::Close, 1, EIO, 57},
      {"rename refused", hostfs::Operation::Rename, 1, EACCES, 75},
      {"read-only disk", hostfs::Operation::Rename, 1, EROFS, 70},
  };
  for (const auto& c : cases) {
    // Written afresh for each case, because the end of the loop body leaves the file empty.
    WriteHost("table.txt", "old\r\n");
    OpenForOutput("TABLE.TXT", 1);
    Print(1, "new");
    // One short line is still held in memory, so the first write after this point happens inside
    // CloseChannel. Set after the open, the fault strikes the close and not the opening.
    hostfs::InjectFault(c.operation, c.nth, c.error);
    EXPECT_EQ(ErrorOf([] { CloseChannel(1); }), c.number) << c;
    hostfs::ClearFaults();
    EXPECT_EQ(ReadHost("table.txt"), "old\r\n") << c;
    // The temporary file is removed on failure too.
    EXPECT_EQ(Entries(), std::vector<std::string>{"table.txt"}) << c;
    // The channel is free again.
    OpenForOutput("TABLE.TXT", 1);
    // An open and close with nothing printed succeeds and empties the file, so neither the channel
    // nor the name is still held by the failed close.
    CloseChannel(1);
    EXPECT_EQ(ReadHost("table.txt"), "") << c;
  }
}

TEST_F(Disk, WriteFailurePartWayAbandonsTheChannel) {
  WriteHost("table.txt", "old\r\n");
  OpenForOutput("TABLE.TXT", 1);
  hostfs::InjectFault(hostfs::Operation::Write, 1, ENOSPC);
  int number = 0;
  // Output is buffered, so the failing write comes some lines after the fault is set. The loop
  // stops at the first error; its limit of 1000 lines of 72 bytes keeps the test finite.
  for (int i = 0; i < 1000 && number == 0; ++i)
    number = ErrorOf([] { Print(1, std::string(70, 'x')); });
  EXPECT_EQ(number, 61);
  EXPECT_EQ(ReadHost("table.txt"), "old\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"table.txt"});
  // The failed write has given up the channel, so it counts as not open. Closing it then does
  // nothing and cannot put the partial output in place of the old file.
  EXPECT_EQ(ErrorOf([] { Print(1, "more"); }), 52);
  CloseChannel(1);
  EXPECT_EQ(ReadHost("table.txt"), "old\r\n");
}

TEST_F(Disk, ProgramEndAbandonsOutputAndClosesInput) {
  WriteHost("table.txt", "old\r\n");
  WriteHost("in.txt", "line\r\n");
  OpenForInput("IN.TXT", 2);
  OpenForOutput("TABLE.TXT", 1);
  OpenForOutput("NEW.TXT", 3);
  for (int i = 0; i < 500; ++i) Print(1, "half written");
  // Unlike CloseChannel, this discards unfinished output: table.txt keeps its old text and new.txt
  // does not appear, although channel 3 had no failure.
  CloseAllChannels();
  EXPECT_EQ(ReadHost("table.txt"), "old\r\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"in.txt", "table.txt"}));
  EXPECT_EQ(ErrorOf([] { ReadLine(2); }), 52);
  EXPECT_EQ(ErrorOf([] { Print(1, "x"); }), 52);
  OpenForInput("IN.TXT", 2);  // the channels are free
  CloseChannel(2);
}

TEST_F(Disk, CurrentDirectoryOfTheWorkingDirectory) {
  fs::create_directories(root + "/tables/Dragon Hoards");
  // The root keeps its trailing backslash; a subdirectory is given without one.
  EXPECT_EQ(CurrentDirectory(), "T:\\");
  fs::current_path(root + "/tables");
  EXPECT_EQ(CurrentDirectory(), "T:\\TABLES");
  fs::current_path(root + "/tables/Dragon Hoards");
  // A name with a blank or more than eight letters is shown in short form: the blank goes, six
  // letters stay and "~1" is added.
  EXPECT_EQ(CurrentDirectory(), "T:\\TABLES\\DRAGON~1");
}

TEST_F(Disk, DirectorySearch) {
  WriteHost("b.tin", "");
  WriteHost("A.TIN", "");
  WriteHost("My tables.tin", "");
  WriteHost("c.txt", "");
  WriteHost(".hidden.tin", "");
  // Makes a directory whose name fits the pattern. Neither it nor the dot-name may turn up in the
  // search.
  WriteHost("d.tin/inner.tin", "");
  EXPECT_EQ(FirstMatch("T:\\*.TIN"), "A.TIN");
  EXPECT_EQ(NextMatch(), "B.TIN");
  EXPECT_EQ(NextMatch(), "MYTABL~1.TIN");
  EXPECT_EQ(NextMatch(), "");
  // The empty name ended the search, so there is none to go on with. A FirstMatch that finds
  // nothing leaves the same state.
  EXPECT_EQ(ErrorOf([] { NextMatch(); }), 5);
  EXPECT_EQ(FirstMatch("T:\\"), "A.TIN");  // "*.*" added
  EXPECT_EQ(NextMatch(), "B.TIN");
  EXPECT_EQ(NextMatch(), "C.TXT");
  EXPECT_EQ(FirstMatch("*.htm"), "");
  EXPECT_EQ(ErrorOf([] { NextMatch(); }), 5);
  // Nothing to search gives no name; a drive without its disk is an error.
  EXPECT_EQ(FirstMatch("T:\\NOPE\\*.TIN"), "");
  EXPECT_EQ(FirstMatch("Q:\\*.TIN"), "");
  EXPECT_EQ(FirstMatch("T:\\A?\\*.TIN"), "");
  ::setenv("DICEWRIGHT_DRIVES",
           ("T=" + root + ";M=" + root + "/missing").c_str(), 1);
  // M: now names a directory that does not exist. That is error 71, while Q:, which is not mapped
  // at all, just gives no name. TearDown reloads the drives again.
  hostfs::ReloadDrives();
  EXPECT_EQ(ErrorOf([] { FirstMatch("M:\\*.TIN"); }), 71);
}

TEST_F(Disk, DeleteMatching) {
  WriteHost("a.tin", "");
  WriteHost("b.tin", "");
  WriteHost("keep.txt", "");
  WriteHost(".hidden.tin", "");
  WriteHost("dir.tin/x", "");
  EXPECT_EQ(ErrorOf([] { DeleteMatching("T:\\*.HTM"); }), 53);
  EXPECT_EQ(ErrorOf([] { DeleteMatching("T:\\NOPE\\*.TIN"); }), 76);
  EXPECT_EQ(ErrorOf([] { DeleteMatching("T:\\*.A.B"); }), 64);
  OpenForInput("B.TIN", 1);
  // The open file is noticed before anything is removed: a.tin is still there, although it comes
  // before b.tin.
  EXPECT_EQ(ErrorOf([] { DeleteMatching("T:\\*.tin"); }), 55);
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{".hidden.tin", "a.tin", "b.tin",
                                      "dir.tin", "keep.txt"}));
  CloseChannel(1);
  // The fault strikes the first removal alone, so the deletion after it succeeds without
  // ClearFaults.
  hostfs::InjectFault(hostfs::Operation::Remove, 1, EACCES);
  EXPECT_EQ(ErrorOf([] { DeleteMatching("T:\\A.TIN"); }), 75);
  DeleteMatching("T:\\*.tin");
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{".hidden.tin", "dir.tin", "keep.txt"}));
}

// The count a deletion asks about is of the files it would delete.
TEST_F(Disk, CountMatchingCountsWhatDeleteMatchingDeletes) {
  WriteHost("a.tin", "");
  WriteHost("b.tin", "");
  WriteHost("keep.txt", "");
  WriteHost(".hidden.tin", "");
  WriteHost("dir.tin/x", "");
  EXPECT_EQ(CountMatching("T:\\*.tin"), 2);
  EXPECT_EQ(CountMatching("T:\\?.TIN"), 2);
  EXPECT_EQ(CountMatching("T:\\b.tin"), 1);
  // A bare directory stands for "*.*": a.tin, b.tin and keep.txt, without the dot-name and the
  // directory.
  EXPECT_EQ(CountMatching("T:\\"), 3);
  EXPECT_EQ(ErrorOf([] { CountMatching("T:\\*.HTM"); }), 53);
  // The name exists but is a directory, so no file matches and the error is 53, as for a pattern
  // that fits nothing.
  EXPECT_EQ(ErrorOf([] { CountMatching("T:\\dir.tin"); }), 53);
  EXPECT_EQ(ErrorOf([] { CountMatching("T:\\NOPE\\*.TIN"); }), 76);
  EXPECT_EQ(ErrorOf([] { CountMatching("T:\\*.A.B"); }), 64);
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{".hidden.tin", "a.tin", "b.tin",
                                      "dir.tin", "keep.txt"}));
}

// A failure names the file as the caller gave it and as the host has it;
// a reading one also the line it was reading.
TEST_F(Disk, FailuresNameTheirFile) {
  WriteHost("two.txt", "one\r\ntwo\r\n");
  WriteHost("a.tin", "");
  const struct {
    const char* what;
    std::function<void()> step;
    int number;
    // The expected context: the path as the caller spelled it, the host path, empty where there is
    // none to give, and the line, 0 where no line was being read.
    FileContext file;
  } cases[] = {
      {"missing file",
       [] { OpenForInput("T:\\NONE.TIN", 1); },
       53,
       {"T:\\NONE.TIN", root + "/none.tin", 0}},
      {"missing directory",
       [] { OpenForInput("T:\\NODIR\\X.TIN", 1); },
       76,
       {"T:\\NODIR\\X.TIN", "", 0}},
      {"past the end",
       [] {
         OpenForInput("two.txt", 1);
         ReadLine(1);
         ReadLine(1);
         ReadLine(1);
       },
       62,
       {"two.txt", root + "/two.txt", 3}},
      {"read fault",
       [] {
         OpenForInput("TWO.TXT", 1);
         // Set after the open, so that the read which fails is the one ReadLine makes.
         hostfs::InjectFault(hostfs::Operation::Read, 1, EIO);
         ReadLine(1);
       },
       57,
       {"TWO.TXT", root + "/two.txt", 1}},
      {"output into a missing directory",
       [] { OpenForOutput("T:\\NODIR\\OUT.TXT", 1); },
       76,
       {"T:\\NODIR\\OUT.TXT", "", 0}},
      {"write fault",
       [] {
         OpenForOutput("OUT.TXT", 1);
         Print(1, "x");
         hostfs::InjectFault(hostfs::Operation::Write, 1, ENOSPC);
         CloseChannel(1);
       },
       61,
       {"OUT.TXT", root + "/out.txt", 0}},
      {"rename refused",
       [] {
         OpenForOutput("T:\\OUT.TXT", 1);
         hostfs::InjectFault(hostfs::Operation::Rename, 1, EACCES);
         CloseChannel(1);
       },
       75,
       {"T:\\OUT.TXT", root + "/out.txt", 0}},
      {"nothing to delete",
       [] { DeleteMatching("T:\\*.HTM"); },
       53,
       {"T:\\*.HTM", "", 0}},
      {"deletion refused",
       [] {
         hostfs::InjectFault(hostfs::Operation::Remove, 1, EACCES);
         // The caller gives a pattern, but the error names the single file that could not be
         // removed.
         DeleteMatching("T:\\*.TIN");
       },
       75,
       {"T:\\A.TIN", root + "/a.tin", 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.step();
      ADD_FAILURE() << "no run-time error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.number(), c.number);
      ASSERT_TRUE(error.file().has_value());
      EXPECT_EQ(error.file()->dos_path, c.file.dos_path);
      EXPECT_EQ(error.file()->host_path, c.file.host_path);
      EXPECT_EQ(error.file()->line, c.file.line);
    }
    // Some steps fail with channel 1 still open, as the read past the end does. It must be free,
    // and the faults gone, before the next case.
    CloseAllChannels();
    hostfs::ClearFaults();
  }
}

// A caller that finds a fault in what it read names the line it read last.
TEST_F(Disk, ChannelFileIsAtTheLineReadLast) {
  WriteHost("two.txt", "one\r\ntwo\r\n");
  OpenForInput("T:\\TWO.TXT", 3);
  EXPECT_EQ(ChannelFile(3).line, 0);
  ReadLine(3);
  ReadLine(3);
  const FileContext file = ChannelFile(3);
  EXPECT_EQ(file.dos_path, "T:\\TWO.TXT");
  EXPECT_EQ(file.host_path, root + "/two.txt");
  EXPECT_EQ(file.line, 2);
  CloseChannel(3);
  EXPECT_EQ(ErrorOf([] { ChannelFile(3); }), 52);
}

TEST_F(Disk, FileExistsForWhatAWriteWouldReplace) {
  WriteHost("Loot.txt", "");
  WriteHost("My tables.txt", "");
  WriteHost("dir.txt/x", "");
  // A link to a file counts as existing, like the file itself.
  fs::create_symlink(root + "/Loot.txt", root + "/link.txt");
  const struct {
    const char* path;
    bool exists;
  } cases[] = {{"T:\\loot.txt", true},        {"T:\\LOOT.TXT", true},
               {"T:\\MYTABL~1.TXT", true},    {"T:\\link.txt", true},
               {"T:\\new.txt", false},        {"T:\\dir.txt", false},
               {"T:\\NOPE\\loot.txt", false}, {"T:\\*.txt", false}};
  // A missing directory or a wildcard gives false here, where opening such a path is an error.
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
}

TEST_F(Disk, ListingOfFiveEntries) {
  fs::create_directories(root + "/here");
  WriteHost("data/alpha.tin", "");
  WriteHost("data/BETA.TXT", "");
  WriteHost("data/gamma", "");
  WriteHost("data/My tables.tin", "");
  WriteHost("data/.hidden", "");
  fs::create_directories(root + "/data/subdir");
  fs::current_path(root + "/here");
  // The first line is the drive's current directory, not the one listed.
  ListDirectory("T:\\DATA\\");
  EXPECT_EQ(RowTrimmed(1), "T:\\HERE");
  // Each entry takes 18 columns, 12 for the name and 6 for a gap or the directory mark. Four take
  // 72 of the 80 columns, so the fifth starts the next row.
  EXPECT_EQ(Row(2),
            "ALPHA   .TIN      BETA    .TXT      GAMMA             "
            "MYTABL~1.TIN      " +
                std::string(8, ' '));
  EXPECT_EQ(RowTrimmed(3), "SUBDIR      <DIR>");
  // The number of free bytes depends on the host disk, so only its form is checked.
  EXPECT_TRUE(std::regex_match(RowTrimmed(4), std::regex(" [0-9]+ Bytes free")))
      << Row(4);
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(Disk, ListingOfAFullLineHasNoEmptyLine) {
  WriteHost("a.x", "");
  WriteHost("b.x", "");
  WriteHost("c.x", "");
  fs::create_directories(root + "/d.x");
  ListDirectory("*.X");
  // Exactly four entries fill the row, and the line with the free bytes must follow directly in
  // row 3.
  EXPECT_EQ(RowTrimmed(2),
            "A       .X        B       .X        C       .X        D       .X  "
            "<DIR>");
  EXPECT_TRUE(std::regex_match(RowTrimmed(3), std::regex(" [0-9]+ Bytes free")))
      << Row(3);
}

TEST_F(Disk, ListingFailures) {
  EXPECT_EQ(ErrorOf([] { ListDirectory("T:\\*.NONE"); }), 53);
  // The heading is printed before the search, so it stays on the screen when nothing is found.
  EXPECT_EQ(RowTrimmed(1), "T:\\");
  EXPECT_EQ(CursorRow(), 2);
  // An unknown drive has no current directory to show, so this fails before printing and the next
  // heading still lands in row 2.
  EXPECT_EQ(ErrorOf([] { ListDirectory("Q:\\*.*"); }), 68);
  EXPECT_EQ(RowTrimmed(2), "");
  EXPECT_EQ(ErrorOf([] { ListDirectory("T:\\NOPE\\*."); }), 76);
  EXPECT_EQ(RowTrimmed(2), "T:\\");
}

TEST_F(Disk, ResumeNextAbandonsOnlyTheFailingStep) {
  std::vector<int> steps;
  // The error ends this step at the listing, so 2 is not recorded, and it does not leave
  // ResumeNext. The next step runs as usual.
  ResumeNext([&] {
    steps.push_back(1);
    ListDirectory("T:\\NOPE\\*.");
    steps.push_back(2);
  });
  ResumeNext([&] { steps.push_back(3); });
  EXPECT_EQ(steps, (std::vector<int>{1, 3}));
  EXPECT_EQ(RowTrimmed(1), "T:\\");
}

}  // namespace
