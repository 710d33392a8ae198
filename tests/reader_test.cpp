/*
 * Checks ReadTableInput by writing small files into a scratch directory, loading them by DOS path
 * and looking at the shared table model. A good load fills TableHeader and EntryTable, sets
 * TableLoaded and clears TableGenerated. A failing one throws a RunTimeError with a number and the
 * file and line at fault, and leaves the model alone. Since the model is global, ReaderTest resets
 * it before each test and closes the channels after it. A second fixture covers the empty path,
 * where the file is picked in the selector with scripted keys.
 */
#include "app/reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/model.h"
#include "files/select.h"
#include "platform/hostfs.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/disk.h"
#include "toolkit/prompts.h"
#include "toolkit/run_error.h"

namespace {

using namespace std::string_literals;

// Gives the text as a fixed-width field holds it, filled up with blanks or cut. It counts bytes,
// so it suits ASCII text; the tests with wider characters build their expected fields another way.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// A file of a title line and entry lines, each ended by CR LF.
std::string TinFile(const std::string& title,
                    const std::vector<std::string>& entries) {
  std::string text = title + "\r\n";
  for (const std::string& entry : entries) text += entry + "\r\n";
  return text;
}

// Entry i carries its own number, so a result found in the wrong slot of EntryTable shows.
std::vector<std::string> NumberedEntries(int count) {
  std::vector<std::string> entries;
  for (int i = 1; i <= count; ++i)
    entries.push_back("Entry " + std::to_string(i) + " {1}");
  return entries;
}

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The model is global and would otherwise carry a table over from the test before.
    ResetModel();
    ASSERT_FALSE(scratch_.path().empty());
  }
  // An error leaves the reader's channel open, as the program would end.
  void TearDown() override { CloseAllChannels(); }

  // Writes the file and gives its DOS path.
  std::string Put(const std::string& name, const std::string& bytes) {
    // The name is written as given, while the returned path has DOS form, which is what
    // ReadTableInput takes.
    scratch_.Write(name, bytes);
    return Dos(name);
  }
  std::string Dos(const std::string& name) const {
    return hostfs::DosPathOf(scratch_.path()).path + "\\" + name;
  }

  // The error number a load raises, 0 when it completes.
  static int LoadError(const std::string& path) {
    // Catches RunTimeError alone; another exception would go on to GoogleTest and fail the test
    // there.
    try {
      ReadTableInput(path);
    } catch (const RunTimeError& error) {
      return error.number();
    }
    return 0;
  }

  // The file a failing load names; the test fails when the load completes.
  static FileContext FailingFile(const std::string& path) {
    try {
      ReadTableInput(path);
    } catch (const RunTimeError& error) {
      // Returned as a copy, because the error that holds the context is gone once the handler
      // ends.
      if (error.file()) return *error.file();
      ADD_FAILURE() << "error " << error.number() << " names no file";
      return {};
    }
    ADD_FAILURE() << "the load completed";
    return {};
  }

  ScratchDirectory scratch_;
};

struct Entry {
  // The text before the brace without the field's padding, but with its own trailing blank: "A gem
  // {5}" gives "A gem ".
  std::string result;
  float shares;
};

struct LoadCase {
  // Also becomes the name of the generated test, so it must be unique within its table and made of
  // letters and digits.
  const char* name;
  std::string bytes;
  std::string title;
  std::vector<Entry> entries;
};

// GoogleTest shows the case by its name instead of dumping its fields as bytes.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class ReaderLoadTest : public ReaderTest,
                       public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ReaderLoadTest, LoadsTitleAndEntries) {
  const LoadCase& c = GetParam();
  ASSERT_EQ(LoadError(Put("table.tin", c.bytes)), 0);
  EXPECT_EQ(TableHeader.title.str(), Padded(c.title, 80));
  // An ASSERT, because the loop below would otherwise compare entries that were not loaded. The
  // count is held as a float in the header.
  ASSERT_EQ(TableHeader.records, static_cast<float>(c.entries.size()));
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    // EntryTable counts from 1, the expected list from 0.
    EXPECT_EQ(EntryTable[i + 1].result.str(), Padded(c.entries[i].result, 65))
        << "entry " << i + 1;
    EXPECT_EQ(EntryTable[i + 1].shares, c.entries[i].shares)
        << "entry " << i + 1;
  }
  EXPECT_EQ(TableLoaded, 1);
}

// The digits at the end show where a cut falls: 65 characters keep the 60 letters and "01234". In
// the same way the 80 kept from k90 are 75 letters and "01234".
const std::string k70 = std::string(60, 'r') + "0123456789";
const std::string k90 = std::string(75, 't') + "0123456789abcde";

// The first pair of braces counts: "Gem {2} {3}" has 2 shares. Shares that are empty or not a
// number load as 0. The first line without an opening brace ends the table, so the misplaced
// braces in "C } {" after "Notes" raise no error, nor does "bad {" after Ctrl-Z. A table may load
// with no entries, as in EmptyLineEndsTable. The literals are split after \x1a and before 5
// because the next character would be taken into the escape.
INSTANTIATE_TEST_SUITE_P(
    Files, ReaderLoadTest,
    ::testing::Values(
        LoadCase{"Treasure",
                 TinFile("Treasure", {"Copper coins {70}", "Silver coins {25}",
                                      "A gem {5}"}),
                 "Treasure",
                 {{"Copper coins ", 70}, {"Silver coins ", 25}, {"A gem ", 5}}},
        // Lines that end in LF alone, as this host's editors write them.
        LoadCase{"LineFeedsAlone",
                 "Treasure\nCopper coins {70}\nA gem {30}\n",
                 "Treasure",
                 {{"Copper coins ", 70}, {"A gem ", 30}}},
        LoadCase{"OnlyBraces", TinFile("T", {"{7}"}), "T", {{"", 7}}},
        LoadCase{"SharesText",
                 TinFile("T", {"Gem {}", "Gem {many}", "Gem {2} {3}",
                               "Gem {1.5} rare"}),
                 "T",
                 {{"Gem ", 0}, {"Gem ", 0}, {"Gem ", 2}, {"Gem ", 1.5f}}},
        LoadCase{"LongResultKeeps65",
                 TinFile("T", {k70 + "{4}"}),
                 "T",
                 {{k70.substr(0, 65), 4}}},
        LoadCase{"LongTitleKeeps80",
                 TinFile(k90, {"A {1}"}),
                 k90.substr(0, 80),
                 {{"A ", 1}}},
        LoadCase{"EmptyLineEndsTable",
                 TinFile("T", {"", "A {1}", "B {2}"}),
                 "T",
                 {}},
        LoadCase{"LineWithoutBraceEndsTable",
                 TinFile("T", {"A {1}", "Notes", "B {2}", "C } {"}),
                 "T",
                 {{"A ", 1}}},
        LoadCase{"LastLineWithoutLineEnd",
                 "T\r\nA {1}\r\nB {2}",
                 "T",
                 {{"A ", 1}, {"B ", 2}}},
        LoadCase{"CtrlZEndsFile",
                 "T\r\nA {1}\r\n\x1a"
                 "B {2}\r\nbad {\r\n",
                 "T",
                 {{"A ", 1}}},
        LoadCase{"CodeZeroDropped",
                 "Tre\0asure\r\nG\0em {\0"
                 "5}\r\n"s,
                 "Treasure",
                 {{"Gem ", 5}}}),
    [](const auto& test) { return std::string(test.param.name); });

// Which encoding a table has, told by its bytes: "Épée", "Könige",
// "Dragon’s" (a typographic apostrophe) and "剣" in UTF-8 or code page 437.
struct EncodingCase {
  const char* name;
  std::string bytes;
  Encoding encoding;
  // Expected in UTF-8 whatever the file's encoding, because the model holds decoded text.
  std::string title;
  std::vector<std::string> results;  // without their trailing blanks
};

void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.name; }

class ReaderEncodingTest : public ReaderTest,
                           public ::testing::WithParamInterface<EncodingCase> {
};

TEST_P(ReaderEncodingTest, DecodesTheTableInItsEncoding) {
  const EncodingCase& c = GetParam();
  ASSERT_EQ(LoadError(Put("table.tin", c.bytes)), 0);
  EXPECT_EQ(TableHeader.encoding, c.encoding);
  // Compared without the padding, since a field of accented or wide characters has more bytes than
  // columns.
  EXPECT_EQ(TableHeader.title.Trimmed(), c.title);
  ASSERT_EQ(TableHeader.records, static_cast<float>(c.results.size()));
  for (std::size_t i = 0; i < c.results.size(); ++i)
    EXPECT_EQ(EntryTable[i + 1].result.Trimmed(), c.results[i])
        << "entry " << i + 1;
}

// A file of plain ASCII counts as code page 437 even behind a byte order mark; its text is the
// same in both encodings. The mark itself is not part of the title. In InvalidUtf8 the single byte
// 94 in the second line changes how the first is read: C3 89, one "É" in UTF-8, becomes the two
// characters "├ë".
INSTANTIATE_TEST_SUITE_P(
    Files, ReaderEncodingTest,
    ::testing::Values(
        EncodingCase{"ValidUtf8",
                     "\xC3\x89p\xC3\xA9"
                     "e\nSchwert der K\xC3\xB6nige {1}\n"
                     "Dragon\xE2\x80\x99s hoard {1}\n\xE5\x89\xA3 {1}\n",
                     Encoding::kUtf8,
                     "\xC3\x89p\xC3\xA9"
                     "e",
                     {"Schwert der K\xC3\xB6nige", "Dragon\xE2\x80\x99s hoard",
                      "\xE5\x89\xA3"}},
        EncodingCase{"CodePage437",
                     "\x90p\x82"
                     "e\r\nSchwert der K\x94nige {1}\r\n",
                     Encoding::kCp437,
                     "\xC3\x89p\xC3\xA9"
                     "e",
                     {"Schwert der K\xC3\xB6nige"}},
        // One byte that is not UTF-8 makes the whole file code page 437.
        EncodingCase{"InvalidUtf8",
                     "\xC3\x89p\xC3\xA9"
                     "e\r\nK\x94nige {1}\r\n",
                     Encoding::kCp437,
                     "\xE2\x94\x9C\xC3\xABp\xE2\x94\x9C\xE2\x8C\x90"
                     "e",
                     {"K\xC3\xB6nige"}},
        EncodingCase{"ByteOrderMark",
                     "\xEF\xBB\xBF\xC3\x89p\xC3\xA9"
                     "e\r\nGold {1}\r\n",
                     Encoding::kUtf8,
                     "\xC3\x89p\xC3\xA9"
                     "e",
                     {"Gold"}},
        EncodingCase{"ByteOrderMarkBeforeAscii",
                     "\xEF\xBB\xBFTreasure\r\nGold {1}\r\n",
                     Encoding::kCp437,
                     "Treasure",
                     {"Gold"}},
        EncodingCase{"PureAscii",
                     TinFile("Treasure", {"Gold {1}"}),
                     Encoding::kCp437,
                     "Treasure",
                     {"Gold"}},
        // "e" and a combining acute are one "é".
        EncodingCase{"Composed",
                     "E\xCC\x81p\x65\xCC\x81"
                     "e\nGold {1}\n",
                     Encoding::kUtf8,
                     "\xC3\x89p\xC3\xA9"
                     "e",
                     {"Gold"}}),
    [](const auto& test) { return std::string(test.param.name); });

// The result field is 65 columns: 40 "É" fit whole, 40 "剣" are 80 columns
// and keep 32, cut at a whole character, with one blank after them.
TEST_F(ReaderTest, ResultFieldIsCutAtAWholeCharacter) {
  std::string e40;
  std::string sword40;
  for (int i = 0; i < 40; ++i) {
    e40 += "\xC3\x89";
    sword40 += "\xE5\x89\xA3";
  }
  ASSERT_EQ(
      LoadError(Put("wide.tin", TinFile("T", {e40 + "{1}", sword40 + "{1}"}))),
      0);
  // 40 columns of text and 25 blanks make up the 65, although the text alone is 80 bytes.
  EXPECT_EQ(EntryTable[1].result.str(), e40 + std::string(25, ' '));
  // 32 characters of two columns fill 64 of the 65, and a 33rd would need 66. They are 32 * 3 = 96
  // bytes.
  EXPECT_EQ(EntryTable[2].result.str(), sword40.substr(0, 96) + " ");
}

// The largest table that loads; one entry more is the MoreThan200Entries case below.
TEST_F(ReaderTest, TwoHundredEntriesAllLoad) {
  ASSERT_EQ(LoadError(Put("big.tin", TinFile("T", NumberedEntries(200)))), 0);
  EXPECT_EQ(TableHeader.records, 200);
  EXPECT_EQ(EntryTable[200].result.str(), Padded("Entry 200 ", 65));
}

struct FailCase {
  const char* name;
  std::string bytes;
  // The number of the RunTimeError that ends the load.
  int error;
  int line;  // the line the error names
};

void PrintTo(const FailCase& c, std::ostream* out) { *out << c.name; }

class ReaderFailTest : public ReaderTest,
                       public ::testing::WithParamInterface<FailCase> {};

// The model starts out reset, so a TableLoaded of 0 shows that the flag is not set before the
// whole file has been accepted.
TEST_P(ReaderFailTest, EndsWithRunTimeError) {
  EXPECT_EQ(LoadError(Put("bad.tin", GetParam().bytes)), GetParam().error);
  EXPECT_EQ(TableLoaded, 0);
}

TEST_P(ReaderFailTest, NamesTheFileAndTheLine) {
  const FileContext file = FailingFile(Put("bad.tin", GetParam().bytes));
  // Both names of the file are kept in the error: the DOS path as it was asked for and the path on
  // the host.
  EXPECT_EQ(file.dos_path, Dos("bad.tin"));
  EXPECT_EQ(file.host_path, scratch_ / "bad.tin");
  EXPECT_EQ(file.line, GetParam().line);
}

// The table is read aside: whatever line fails, the earlier table, its
// ranges and both flags stay as they were.
TEST_P(ReaderFailTest, KeepsTheEarlierTable) {
  // These values differ from what the failing files hold and from a cleared model, so both a
  // partial load and an early reset would show.
  TableHeader.title = "Earlier";
  TableHeader.records = 2;
  TableHeader.die = 10;
  TableHeader.bias = -1;
  // Clears the fields that are not set below, so that nothing from another test stays in the
  // entry.
  EntryTable[1] = {};
  EntryTable[1].result = "Old one";
  EntryTable[1].shares = 3;
  EntryTable[1].high = 6;
  EntryTable[2].result = "Old two";
  EntryTable[2].shares = 2;
  TableLoaded = 1;
  TableGenerated = 1;
  // The error number is left aside here; EndsWithRunTimeError checks it for the same file.
  LoadError(Put("bad.tin", GetParam().bytes));
  EXPECT_EQ(TableHeader.title.str(), Padded("Earlier", 80));
  EXPECT_EQ(TableHeader.records, 2);
  EXPECT_EQ(TableHeader.die, 10);
  EXPECT_EQ(TableHeader.bias, -1);
  EXPECT_EQ(EntryTable[1].result.str(), Padded("Old one", 65));
  EXPECT_EQ(EntryTable[1].shares, 3);
  EXPECT_EQ(EntryTable[1].high, 6);
  EXPECT_EQ(EntryTable[2].result.str(), Padded("Old two", 65));
  EXPECT_EQ(TableLoaded, 1);
  EXPECT_EQ(TableGenerated, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReaderFailTest,
    ::testing::Values(
        // Reading past the end names the line that was looked for.
        FailCase{"EmptyFile", "", 62, 1},
        FailCase{"TitleOnly", "Treasure\r\n", 62, 2},
        FailCase{"TitleWithoutLineEnd", "Treasure", 62, 2},
        FailCase{"CtrlZAfterTitle",
                 "Treasure\r\n\x1a"
                 "A {1}\r\n",
                 62, 2},
        FailCase{"NoClosingBrace", TinFile("T", {"A {1}", "Gem {3"}), 5, 3},
        // The lines are all read before they are taken apart: the fault's
        // own line is named, not the last one read.
        FailCase{"NoClosingBraceBeforeGoodLines",
                 TinFile("T", {"Gem {3", "A {1}", "B {2}"}), 5, 2},
        FailCase{"NoClosingBraceInAUtf8Table",
                 TinFile("\xEF\xBB\xBF\xC3\x89p\xC3\xA9"
                         "es",
                         {"\xE5\x89\xA3 {1}", "\xC3\x89 {2", "B {2}"}),
                 5, 3},
        FailCase{"ClosingBraceFirst", TinFile("T", {"Gem } {3}"}), 5, 2},
        // The number's own layer raises it, knowing no file: the reader
        // names the line.
        FailCase{"SharesBeyondTheSingles",
                 TinFile("T", {"A {1}", "B {2}", "Gem {1E+99}"}), 6, 4},
        FailCase{"MoreThan200Entries", TinFile("T", NumberedEntries(201)), 200,
                 202}),
    [](const auto& test) { return std::string(test.param.name); });

// The 200 passed in is the error number, the one raised by the 201st entry. The text names the
// limit as well, so the two have to be changed together.
TEST_F(ReaderTest, TooManyEntriesHasAMessageOfItsOwn) {
  EXPECT_EQ(ErrorMessage(200), "Too many entries in table (at most 200)");
}

// A missing file is named with the host path where it was looked for; a
// missing directory has no host path to show.
TEST_F(ReaderTest, MissingFileAndMissingDirectory) {
  // The two failures have different numbers: 53 when just the file is missing, 76 when its
  // directory is.
  EXPECT_EQ(LoadError(Dos("absent.tin")), 53);
  EXPECT_EQ(LoadError(Dos("NODIR\\TABLE.TIN")), 76);
  EXPECT_EQ(TableLoaded, 0);
  const FileContext absent = FailingFile(Dos("ABSENT.TIN"));
  EXPECT_EQ(absent.dos_path, Dos("ABSENT.TIN"));
  // Asked for in upper case, the missing file is shown under the lower-case name on the host.
  EXPECT_EQ(absent.host_path, scratch_ / "absent.tin");
  EXPECT_EQ(absent.line, 0);
  const FileContext no_directory = FailingFile(Dos("NODIR\\TABLE.TIN"));
  EXPECT_EQ(no_directory.dos_path, Dos("NODIR\\TABLE.TIN"));
  EXPECT_EQ(no_directory.host_path, "");
}

TEST_F(ReaderTest, UpperCasedPathFindsLowerCaseFile) {
  // The command line reaches the reader upper-cased.
  scratch_.Write("treasure.tin", TinFile("Treasure", {"A gem {5}"}));
  // The whole path is upper-cased, directories included, and must still lead to the lower-case
  // names on the host.
  ASSERT_EQ(LoadError(hostfs::UpperCase(Dos("treasure.tin"))), 0);
  EXPECT_EQ(TableHeader.records, 1);
}

// The old ranges stay in the entries, but the table counts as generated only
// after its own generation.
TEST_F(ReaderTest, LoadClearsSummaryAndGeneratedFlagButKeepsRanges) {
  // Each summary field gets a value other than 0, so that one the load forgets to clear would
  // show.
  TableHeader.records = 30;
  TableHeader.totalShares = 100;
  TableHeader.maxShares = 70;
  TableHeader.minShares = 5;
  TableHeader.one = 1;
  TableHeader.die = 100;
  TableHeader.bias = -1;
  TableGenerated = 1;
  // Ranges as a generated table has them, 1 to 70 and 71 to 100 on a die of 100. After the load
  // they belong to no valid generation, so code that uses them must look at TableGenerated first.
  EntryTable[1].low = 1;
  EntryTable[1].high = 70;
  EntryTable[2].low = 71;
  EntryTable[2].high = 100;
  // Lies beyond the two entries of the new table. The load leaves such slots alone, so
  // TableHeader.records decides which entries count.
  EntryTable[3].result = "old third";

  ASSERT_EQ(LoadError(Put("new.tin", TinFile("New", {"X {1}", "Y {2}"}))), 0);

  EXPECT_EQ(TableHeader.records, 2);
  EXPECT_EQ(TableHeader.totalShares, 0);
  EXPECT_EQ(TableHeader.maxShares, 0);
  EXPECT_EQ(TableHeader.minShares, 0);
  EXPECT_EQ(TableHeader.one, 0);
  EXPECT_EQ(TableHeader.die, 0);
  EXPECT_EQ(TableHeader.bias, 0);
  EXPECT_EQ(TableGenerated, 0);
  EXPECT_EQ(TableLoaded, 1);
  EXPECT_EQ(EntryTable[1].low, 1);
  EXPECT_EQ(EntryTable[1].high, 70);
  EXPECT_EQ(EntryTable[2].low, 71);
  EXPECT_EQ(EntryTable[2].high, 100);
  EXPECT_EQ(EntryTable[3].result.str(), Padded("old third", 65));
}

// The count drops from 5 to 1 and slot 1 is written over. Slots 2 to 5 are not checked, as a load
// does not clear the slots past its last entry.
TEST_F(ReaderTest, SecondLoadReplacesTheWholeTable) {
  ASSERT_EQ(LoadError(Put("a.tin", TinFile("First", NumberedEntries(5)))), 0);
  ASSERT_EQ(LoadError(Put("b.tin", TinFile("Second", {"Only {9}"}))), 0);
  EXPECT_EQ(TableHeader.title.str(), Padded("Second", 80));
  EXPECT_EQ(TableHeader.records, 1);
  EXPECT_EQ(EntryTable[1].result.str(), Padded("Only ", 65));
  EXPECT_EQ(EntryTable[1].shares, 9);
}

// Without a path the user names the file in the selector.
class ReaderSelectTest : public ScreenTest {
 protected:
  void SetUp() override {
    // Runs first, so that the simulated screen and keys are ready before the test uses them.
    ScreenTest::SetUp();
    ASSERT_FALSE(scratch_.path().empty());
    scratch_.Write("treasure.tin",
                   TinFile("Treasure", {"Copper coins {70}", "A gem {30}"}));
    // Points the selector at the scratch directory, so that its listing holds the one table
    // written above.
    LastDirectory = hostfs::DosPathOf(scratch_.path()).path;
  }
  // The channels are closed while the screen fixture is still up; its own teardown comes last.
  void TearDown() override {
    CloseAllChannels();
    ScreenTest::TearDown();
  }
  ScratchDirectory scratch_;
};

TEST_F(ReaderSelectTest, LoadsTheListedFileThatIsChosen) {
  // The empty key lets the listing print its entry without being stopped.
  Keys({keys::kEnter, "", "1", keys::kEnter});
  ReadTableInput("");
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_NE(Row(1).find("Select input file to load"), std::string::npos);
  // The model is filled just as by a load with a path: the selector supplies the name and the rest
  // of the way is the same.
  EXPECT_EQ(TableHeader.title.str(), Padded("Treasure", 80));
  EXPECT_EQ(TableHeader.records, 2);
  EXPECT_EQ(TableLoaded, 1);
}

// Leaving the selector without a file is not an error: the call returns normally. The old header
// and TableGenerated must survive, so nothing may be cleared before a file has been named and
// read.
TEST_F(ReaderSelectTest, AbandonedSelectorLeavesModelAsItWas) {
  TableHeader.title = "Old";
  TableHeader.records = 5;
  TableHeader.die = 100;
  TableGenerated = 1;
  Keys({keys::kEnter, "", "3", keys::kEnter, keys::kEnter});
  ReadTableInput("");
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(TableHeader.title.str(), Padded("Old", 80));
  EXPECT_EQ(TableHeader.records, 5);
  EXPECT_EQ(TableHeader.die, 100);
  EXPECT_EQ(TableLoaded, 0);
  EXPECT_EQ(TableGenerated, 1);
}

}  // namespace
