/*
 * Checks the table writers by setting up a small table, letting a writer produce a file in a
 * scratch directory, and reading the bytes back. WritersTest calls the writers directly on file
 * channel 1 and compares layout, padding, encoding and escaping. HtmlReadBackTest hands the page
 * to tidy or a browser, when one is installed, and looks for the original texts in what the tool
 * prints. WriterSelectTest goes through the file selector instead: a list of keys is queued first,
 * then the writer runs and consumes it, and the test looks at the file, the descriptions and the
 * screen. The table is global state, so a test must set it before it calls a writer.
 */
#include "app/writers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/model.h"
#include "app/table_files.h"
#include "files/descriptions.h"
#include "files/select.h"
#include "platform/hostfs.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/table_fixture.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/prompts.h"
#include "toolkit/text.h"

namespace {

// The width is counted in bytes and a longer text is cut to it, so this suits ASCII only. Tests
// with other characters append their blanks by hand.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The lines, each ended by CR LF.
std::string Lines(const std::vector<std::string>& lines) {
  // The last line gets its CR LF too, so a comparison of whole files also checks how the file
  // ends.
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Common ground of the tests here: a scripted screen from ScreenTest plus one scratch directory
// per test.
class WritersTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a path built
    // from an empty directory name.
    ASSERT_FALSE(scratch_.path().empty());
  }
  void TearDown() override {
    // Channels are closed while the base fixture is still set up, so that a channel left open by a
    // failed test does not stay in use for the next one, which opens channel 1 again.
    CloseAllChannels();
    ScreenTest::TearDown();
  }

  std::string Directory() const {
    // OpenForOutput and the selector work with DOS paths, while scratch_ knows the host path of
    // the same directory.
    return hostfs::DosPathOf(scratch_.path()).path;
  }

  // Writes one form of the table through a file channel and reads it back.
  std::string Written(void (*write)(int channel)) {
    // The file is opened as OUT.FIL and read back as out.fil, since a new file gets a lower-case
    // host name. The channel has to be closed before the read, so that all that was written is in
    // the file. A second call in one test reuses the same name.
    OpenForOutput(Directory() + "\\OUT.FIL", 1);
    write(1);
    CloseChannel(1);
    return scratch_.Read("out.fil");
  }

  // Lives as long as the fixture object, so the files are still there during TearDown.
  ScratchDirectory scratch_;
};

// The range takes 14 columns and the result 65, which makes entry lines of 79. The title has 8
// characters and so 39 - 8 / 2 = 35 blanks before it. The title and the two heading lines carry no
// trailing blanks.
const std::string kTreasureText = Lines({
    std::string(35, ' ') + "Treasure",
    "",
    " d 100        Result",
    " ------       ------",
    Padded(" 1 - 70       Copper coins", 79),
    Padded(" 71 - 95      Silver coins", 79),
    Padded(" 96 - 100     A gem", 79),
});

// The page has 20 lines up to the end of the heading row, 8 for an entry and 3 to close, here 20 +
// 3 * 8 + 3 = 47. Results are padded to the 65 columns they have in the text file.
const std::string kTreasureHtml = Lines({
    "<HTML>",
    "<HEAD>",
    "<TITLE>Treasure</TITLE>",
    "</HEAD>",
    "",
    "<BODY>",
    "",
    "<H1>Treasure</H1>",
    "",
    "<TABLE WIDTH=\"100%\" BORDER=1>",
    "",
    "",
    "  <TR>",
    "    <TH>",
    "    d 100 ",
    "    </TH>",
    "    <TH>",
    "    Result",
    "    </TH>",
    "  </TR>",
    "  <TR>",
    "    <TD>",
    " 1 - 70 ",
    "    </TD>",
    "    <TD>",
    Padded("Copper coins", 65),
    "    </TD>",
    "  </TR>",
    "  <TR>",
    "    <TD>",
    " 71 - 95 ",
    "    </TD>",
    "    <TD>",
    Padded("Silver coins", 65),
    "    </TD>",
    "  </TR>",
    "  <TR>",
    "    <TD>",
    " 96 - 100 ",
    "    </TD>",
    "    <TD>",
    Padded("A gem", 65),
    "    </TD>",
    "  </TR>",
    "</TABLE>",
    "</BODY>",
    "</HTML>",
});

// Comparing the whole file also fixes the trailing blanks and line ends, which a search for single
// lines could miss.
TEST_F(WritersTest, TreasureTextFileByteForByte) {
  SetTreasure();
  EXPECT_EQ(Written(WriteTextFile), kTreasureText);
}

TEST_F(WritersTest, TreasureHtmlFileByteForByte) {
  SetTreasure();
  EXPECT_EQ(Written(WriteHtmlFile), kTreasureHtml);
}

TEST_F(WritersTest, SingleValueRangesAreWrittenOnce) {
  // Bounds lose their fraction before they are compared: 98.6 becomes 98, not 99, and 99 to 99.9
  // becomes 99 to 99, which is written as a single number.
  SetTable("Split", 100,
           {{1, 98.6f, "Most"}, {99, 99.9f, "Rare"}, {100, 100, "Rarest"}});
  const std::string text = Written(WriteTextFile);
  EXPECT_NE(text.find("\r\n" + Padded(" 1 - 98       Most", 79) + "\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\r\n" + Padded(" 99           Rare", 79) + "\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\r\n" + Padded(" 100          Rarest", 79) + "\r\n"),
            std::string::npos);

  const std::string html = Written(WriteHtmlFile);
  // The cell holds the number between two blanks and no dash, so the HTML writer follows the same
  // rule as the text writer.
  EXPECT_NE(html.find("    <TD>\r\n 99 \r\n    </TD>"), std::string::npos);
  EXPECT_NE(html.find("    <TD>\r\n 100 \r\n    </TD>"), std::string::npos);
}

// A title length and the blanks expected before it: 39 - length / 2 in whole numbers, but not
// below 0.
struct TitleCase {
  std::size_t length;
  std::size_t blanks;
};

// GoogleTest finds this by argument-dependent lookup and would print the raw bytes of the struct
// without it, so it must stay in the namespace of TitleCase.
void PrintTo(const TitleCase& c, std::ostream* out) {
  *out << "title of " << c.length << " characters";
}

class TextTitleTest : public WritersTest,
                      public ::testing::WithParamInterface<TitleCase> {};

// Only the first line is compared. For length 0 it still consists of 39 blanks, so an empty title
// does not give an empty line.
TEST_P(TextTitleTest, TitleLineIsCentredOnColumnForty) {
  const std::string title(GetParam().length, 'T');
  SetTable(title, 10, {});
  const std::string text = Written(WriteTextFile);
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            std::string(GetParam().blanks, ' ') + title);
}

// 0 and 1, and 8 and 9, show that an odd length is rounded down. 77 is the last length with a
// blank before it, and at 80 the formula gives -1, which has to end up as no blanks.
INSTANTIATE_TEST_SUITE_P(Lengths, TextTitleTest,
                         ::testing::Values(TitleCase{0, 39}, TitleCase{1, 39},
                                           TitleCase{8, 35}, TitleCase{9, 35},
                                           TitleCase{77, 1}, TitleCase{78, 0},
                                           TitleCase{79, 0}, TitleCase{80, 0}));

// With its three trailing blanks the title would count 7 characters and get 39 - 3 = 36 blanks.
// The expected 37 come from the 4 of "Gems", and the line ends right after the word.
TEST_F(WritersTest, TitleTrailingBlanksAreNotCounted) {
  SetTable("Gems   ", 10, {});
  const std::string text = Written(WriteTextFile);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), std::string(37, ' ') + "Gems");
}

// With its surrounding blanks, " 1000 - 10000 " has exactly 14 characters and leaves room for the
// result on the same line. " 10000 - 20000 " has 15, so it stands alone without padding and the
// result follows on a line that starts with 14 blanks. The ranges overlap because only their
// widths matter here.
TEST_F(WritersTest, RangeTextOfFifteenCharactersPutsResultOnItsOwnLine) {
  SetTable("Big", 100000,
           {{1, 9999, "Narrow"},
            {1000, 10000, "Fourteen"},
            {10000, 20000, "Fifteen"}});
  EXPECT_EQ(Written(WriteTextFile),
            Lines({std::string(38, ' ') + "Big", "", " d 100000     Result",
                   " ------       ------", Padded(" 1 - 9999     Narrow", 79),
                   Padded(" 1000 - 10000 Fourteen", 79), " 10000 - 20000 ",
                   Padded(std::string(14, ' ') + "Fifteen", 79)}));
}

// The tags must touch, with no blank between them, unlike the text file, which fills the title
// line of an empty title with blanks.
TEST_F(WritersTest, EmptyTitleGivesEmptyHtmlTitleAndHeading) {
  SetTable("", 10, {{1, 10, "All"}});
  const std::string html = Written(WriteHtmlFile);
  EXPECT_NE(html.find("\r\n<TITLE></TITLE>\r\n"), std::string::npos);
  EXPECT_NE(html.find("\r\n<H1></H1>\r\n"), std::string::npos);
}

// "&", "<" and ">" become entities in the title and the results; quotes,
// apostrophes and every other byte stay as they are.
TEST_F(WritersTest, HtmlTextsAreEscaped) {
  SetTable("Salt & <Pepper>", 10,
           {{1, 5, "<script>alert(1)</script>"}, {6, 10, "A & B \"q\" 'a' >"}});
  const std::string html = Written(WriteHtmlFile);
  // Everything before the first table row is compared whole, so both places that carry the title
  // are covered.
  EXPECT_EQ(
      html.substr(0, html.find("  <TR>")),
      Lines({"<HTML>", "<HEAD>", "<TITLE>Salt &amp; &lt;Pepper&gt;</TITLE>",
             "</HEAD>", "", "<BODY>", "", "<H1>Salt &amp; &lt;Pepper&gt;</H1>",
             "", "<TABLE WIDTH=\"100%\" BORDER=1>", "", ""}));
  // Blanks are counted on the text before escaping: the script text has 25 characters and gets 65
  // - 25 = 40 blanks, although its escaped form is longer.
  EXPECT_NE(html.find("    <TD>\r\n&lt;script&gt;alert(1)&lt;/script&gt;" +
                      std::string(40, ' ') + "\r\n    </TD>"),
            std::string::npos);
  // The raw text has 15 characters, hence 50 blanks, and both kinds of quotes pass through
  // unchanged.
  EXPECT_NE(html.find("    <TD>\r\nA &amp; B \"q\" 'a' &gt;" +
                      std::string(50, ' ') + "\r\n    </TD>"),
            std::string::npos);
}

// "Épée", "Schwert der Könige", "Dragon’s hoard" (a typographic
// apostrophe) and "剣", which a terminal shows two columns wide.
const std::string kEpee =
    "\xC3\x89p\xC3\xA9"
    "e";
// The "n" after \xB6 is no hex digit, so this literal can go on in one piece. In kEpee the "e"
// would be read as part of the escape, which is why that literal is split.
const std::string kKoenige = "Schwert der K\xC3\xB6nige";
const std::string kHoard = "Dragon\xE2\x80\x99s hoard";
const std::string kSword = "\xE5\x89\xA3";

// The texts are UTF-8 in memory for either encoding. The sword character has no code page 437
// byte, so the code page 437 form is used for the HTML page only, where it becomes a numeric
// reference.
void SetSwordTable(Encoding encoding) {
  SetTable(kEpee, 100,
           {{1, 50, kKoenige}, {51, 80, kHoard}, {81, 100, kSword}});
  TableHeader.encoding = encoding;
}

// Every result starts in column 15 and every entry line is 79 columns, as a
// terminal counts them.
TEST_F(WritersTest, Utf8TableGivesUtf8TextAlignedByColumns) {
  // Blanks follow columns, not bytes: "Schwert der Könige" has 19 bytes but 18 columns and gets 65
  // - 18 = 47, and the sword has 3 bytes but 2 columns and gets 63.
  SetSwordTable(Encoding::kUtf8);
  EXPECT_EQ(Written(WriteTextFile),
            Lines({std::string(37, ' ') + kEpee, "", " d 100        Result",
                   " ------       ------",
                   " 1 - 50       " + kKoenige + std::string(47, ' '),
                   " 51 - 80      " + kHoard + std::string(51, ' '),
                   " 81 - 100     " + kSword + std::string(63, ' ')}));
}

// Direction marks and zero-width spaces take no column: each result starts
// in column 15 and gets the blanks of its plain twin, the marks kept.
TEST_F(WritersTest, FormatCharactersTakeNoColumnInTheTextFile) {
  // A left-to-right mark and a zero-width space, three bytes each in UTF-8 and no columns on the
  // screen.
  const std::string ltr = "\xE2\x80\x8E";
  const std::string zwsp = "\xE2\x80\x8B";
  SetTable("Marks", 100,
           {{1, 25, "Gems"},
            {26, 50, ltr + "Gems"},
            {51, 75, "Ge" + zwsp + "ms" + ltr},
            {76, 100, ltr + zwsp + ltr + "Gems" + zwsp}});
  TableHeader.encoding = Encoding::kUtf8;
  // 65 - 4 for the four visible letters of "Gems", the same in all four entries however many marks
  // are mixed in.
  const std::string blanks(61, ' ');
  EXPECT_EQ(
      Written(WriteTextFile),
      Lines({std::string(37, ' ') + "Marks", "", " d 100        Result",
             " ------       ------", " 1 - 25       Gems" + blanks,
             " 26 - 50      " + ltr + "Gems" + blanks,
             " 51 - 75      Ge" + zwsp + "ms" + ltr + blanks,
             " 76 - 100     " + ltr + zwsp + ltr + "Gems" + zwsp + blanks}));
}

// A code page 437 table's letters go back to their own bytes.
TEST_F(WritersTest, CodePage437TableGivesItsOwnBytes) {
  // No encoding is set here, so the test relies on SetTable leaving the table in code page 437.
  // The ten characters of the result become ten bytes, followed by 55 blanks.
  SetTable(kEpee, 10,
           {{1, 10, "K\xC3\xB6nige \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"}});
  EXPECT_EQ(
      Written(WriteTextFile),
      Lines({std::string(37, ' ') + "\x90p\x82"
                                    "e",
             "", " d 10         Result", " ------       ------",
             " 1 - 10       K\x94nige \xC9\xCD\xBB" + std::string(55, ' ')}));
}

// Pure ASCII in either encoding: every character beyond ASCII a numeric
// reference, code page 437 letters by their Unicode characters.
TEST_F(WritersTest, HtmlPageIsPureAsciiWithNumericReferences) {
  // The page must come out the same for both encodings, since a reference names the Unicode
  // character and not a byte of the table's code page.
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kCp437}) {
    SetSwordTable(encoding);
    const std::string html = Written(WriteHtmlFile);
    EXPECT_NE(html.find("\r\n<TITLE>&#201;p&#233;e</TITLE>\r\n"),
              std::string::npos);
    EXPECT_NE(html.find("\r\n<H1>&#201;p&#233;e</H1>\r\n"), std::string::npos);
    EXPECT_NE(html.find("\r\nSchwert der K&#246;nige" + std::string(47, ' ') +
                        "\r\n"),
              std::string::npos);
    EXPECT_NE(
        html.find("\r\nDragon&#8217;s hoard" + std::string(51, ' ') + "\r\n"),
        std::string::npos);
    // 21091 is 0x5263, the code point of the sword. It is padded by its 2 columns to 63 blanks,
    // not by the 8 characters of the reference.
    EXPECT_NE(html.find("\r\n&#21091;" + std::string(63, ' ') + "\r\n"),
              std::string::npos);
    // Where char is signed, a byte from 0x80 up is negative and would pass the comparison without
    // the cast.
    for (const char c : html) EXPECT_LT(static_cast<unsigned char>(c), 128u);
  }
}

// 40 "É" fit the 65 columns of the result; 40 "剣" are cut after 32.
TEST_F(WritersTest, LongResultsAreCutAtAWholeCharacter) {
  // The first text is 80 bytes but 40 columns wide and must survive whole. The second is 80
  // columns wide and must be cut.
  std::string e40;
  std::string sword40;
  for (int i = 0; i < 40; ++i) {
    e40 += "\xC3\x89";
    sword40 += kSword;
  }
  SetTable("T", 10, {{1, 5, e40}, {6, 10, sword40}});
  TableHeader.encoding = Encoding::kUtf8;
  const std::string text = Written(WriteTextFile);
  EXPECT_NE(
      text.find("\r\n 1 - 5        " + e40 + std::string(25, ' ') + "\r\n"),
      std::string::npos);
  // 32 swords fill 64 columns and a 33rd would need column 66, so one blank fills column 65. In
  // bytes the kept part is 32 * 3 = 96.
  EXPECT_NE(text.find("\r\n 6 - 10       " + sword40.substr(0, 96) + " \r\n"),
            std::string::npos);
  const std::string html = Written(WriteHtmlFile);
  std::string references;
  for (int i = 0; i < 32; ++i) references += "&#21091;";
  // The HTML writer cuts at the same place, counting columns of the text and not characters of the
  // references.
  EXPECT_NE(html.find("\r\n" + references + " \r\n"), std::string::npos);
}

// Runs a command and gives its standard output; exit_code gets its status.
std::string Output(const std::string& command, int& exit_code) {
  // The command goes to a shell, so callers quote paths and choose with redirections what becomes
  // of standard error. An exit code of -1 means that the pipe could not be opened or that the
  // command did not end normally, for example by a signal.
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    exit_code = -1;
    return text;
  }
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    text.append(buffer, n);
  // The pipe is read to its end first. Closing it earlier could stop a command that still has
  // output to write.
  const int status = pclose(pipe);
  exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return text;
}

// "command -v" is built into the shell and gives status 0 when it finds the program. The name goes
// into the command unquoted, so it has to be a plain word.
bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) ==
         0;
}

// A page whose texts hold "<", ">" and "&", as HTML readers see it: each tool
// parses the page and writes the texts it found back out in its own form.
class HtmlReadBackTest : public WritersTest {
 protected:
  // Written leaves its result in out.fil. The page is stored again with the extension .htm because
  // a browser judges a local file's type by its extension. The host path is returned, as the tools
  // know no DOS paths.
  std::string Page() {
    SetTable("Salt & <Pepper>", 10, {{1, 10, "<Sword> & <script>x</script>"}});
    scratch_.Write("page.htm", Written(WriteHtmlFile));
    return scratch_ / "page.htm";
  }
  // The page of "Épée", "Schwert der Könige", "Dragon’s hoard" and "剣".
  std::string SwordPage() {
    // The page holds ASCII only, so its texts do not depend on which ASCII-based encoding a reader
    // assumes for a page that names none.
    SetSwordTable(Encoding::kUtf8);
    scratch_.Write("swords.htm", Written(WriteHtmlFile));
    return scratch_ / "swords.htm";
  }
  // The DOM as the browser built it, serialised again; "" without a browser.
  std::string BrowserDom(const std::string& page) {
    // The first of the three names that is installed is used. An empty result lets the caller skip
    // its test, which a helper that returns a string cannot do itself.
    std::string browser;
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"})
      if (browser.empty() && Installed(name)) browser = name;
    if (browser.empty()) return "";
    int status = 0;
    // A home of its own, so that the run touches no one's settings.
    const std::string home = scratch_ / "home";
    // Standard error is dropped so that the browser's log does not mix with the page. Paths stand
    // in single quotes for the shell.
    const std::string dom =
        Output("HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                   "' XDG_CACHE_HOME='" + home + "' " + browser +
                   " --headless --no-sandbox --disable-gpu --user-data-dir='" +
                   home + "' --dump-dom 'file://" + page + "' 2>/dev/null",
               status);
    // A non-fatal check, because the fatal ASSERT forms need a function that returns void.
    EXPECT_EQ(status, 0);
    return dom;
  }
};

TEST_F(HtmlReadBackTest, TidyFindsNoErrorAndTheTexts) {
  if (!Installed("tidy"))
    GTEST_SKIP() << "tidy is not installed (Debian package tidy)";
  const std::string page = Page();
  int status = 0;
  Output("tidy -q -e '" + page + "' 2>&1", status);
  EXPECT_LT(status, 2)
      << "tidy reports errors";  // 1: warnings, as of the missing DOCTYPE
  // This second run turns the page into XHTML, which shows the texts as tidy understood them. The
  // first run only reports problems.
  const std::string xhtml =
      Output("tidy -q -asxml -raw '" + page + "' 2>/dev/null", status);
  EXPECT_NE(xhtml.find("<title>Salt &amp; &lt;Pepper&gt;</title>"),
            std::string::npos)
      << xhtml;
  EXPECT_NE(xhtml.find("<h1>Salt &amp; &lt;Pepper&gt;</h1>"), std::string::npos)
      << xhtml;
  EXPECT_NE(xhtml.find("&lt;Sword&gt; &amp; &lt;script&gt;x&lt;/script&gt;"),
            std::string::npos)
      << xhtml;
  // Escaped text reads "&lt;script" and does not match. A hit would mean that the cell's text had
  // become an element.
  EXPECT_EQ(xhtml.find("<script"), std::string::npos) << xhtml;
}

TEST_F(HtmlReadBackTest, BrowserShowsTheTexts) {
  // The browser is looked for before the page is made, so a skipped test writes nothing.
  std::string browser;
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"})
    if (browser.empty() && Installed(name)) browser = name;
  if (browser.empty())
    GTEST_SKIP() << "no chromium to parse the page (Debian package chromium)";
  const std::string page = Page();
  int status = 0;
  // The DOM as the browser built it: the title's and the cell's text nodes,
  // serialised again, and no script element.
  // A home of its own, so that the run touches no one's settings.
  const std::string home = scratch_ / "home";
  const std::string dom =
      Output("HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                 "' XDG_CACHE_HOME='" + home + "' " + browser +
                 " --headless --no-sandbox --disable-gpu --user-data-dir='" +
                 home + "' --dump-dom 'file://" + page + "' 2>/dev/null",
             status);
  // Fatal, since after a failed run the searches below would only add misleading failures.
  ASSERT_EQ(status, 0);
  EXPECT_NE(dom.find("<title>Salt &amp; &lt;Pepper&gt;</title>"),
            std::string::npos)
      << dom;
  EXPECT_NE(dom.find("<h1>Salt &amp; &lt;Pepper&gt;</h1>"), std::string::npos)
      << dom;
  EXPECT_NE(dom.find("&lt;Sword&gt; &amp; &lt;script&gt;x&lt;/script&gt;"),
            std::string::npos)
      << dom;
  EXPECT_EQ(dom.find("<script"), std::string::npos) << dom;
}

// The numeric references read back as the very texts, in UTF-8.
TEST_F(HtmlReadBackTest, TidyReadsTheCharactersBack) {
  if (!Installed("tidy"))
    GTEST_SKIP() << "tidy is not installed (Debian package tidy)";
  const std::string page = SwordPage();
  int status = 0;
  // With -utf8 tidy reads and writes UTF-8, so the numeric references come out as characters that
  // can be compared with the constants.
  const std::string xhtml =
      Output("tidy -q -asxml -raw -utf8 '" + page + "' 2>/dev/null", status);
  EXPECT_NE(xhtml.find("<title>" + kEpee + "</title>"), std::string::npos)
      << xhtml;
  for (const std::string& text : {kKoenige, kHoard, kSword})
    EXPECT_NE(xhtml.find(text), std::string::npos) << xhtml;
}

TEST_F(HtmlReadBackTest, BrowserShowsTheCharacters) {
  const std::string dom = BrowserDom(SwordPage());
  if (dom.empty())
    GTEST_SKIP() << "no chromium to parse the page (Debian package chromium)";
  EXPECT_NE(dom.find("<title>" + kEpee + "</title>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("<h1>" + kEpee + "</h1>"), std::string::npos) << dom;
  // The blank after the text is part of the padding, which the DOM keeps. It shows that the text
  // ends where it should.
  for (const std::string& text : {kKoenige, kHoard, kSword})
    EXPECT_NE(dom.find(text + " "), std::string::npos) << dom;
}

TEST_F(WritersTest, TwoHundredEntriesGiveAllTheirLines) {
  // Entry i covers 5i - 4 to 5i, so the first is 1 to 5 and the last 996 to 1000, which closes the
  // range of the 1000-sided die without gaps.
  std::vector<Range> ranges;
  for (int i = 1; i <= 200; ++i)
    ranges.push_back({static_cast<float>(5 * i - 4), static_cast<float>(5 * i),
                      "Entry " + std::to_string(i)});
  SetTable("Many", 1000, ranges);

  const std::string html = Written(WriteHtmlFile);
  std::size_t lines = 0;
  for (std::size_t at = html.find("\r\n"); at != std::string::npos;
       at = html.find("\r\n", at + 2))
    ++lines;
  // 20 lines up to the end of the heading row, 200 entries of 8 lines, and 3 closing lines. A lost
  // or doubled entry changes the sum by 8.
  EXPECT_EQ(lines, 20u + 1600u + 3u);
  EXPECT_NE(html.find("\r\n 996 - 1000 \r\n"), std::string::npos);
  const std::string tail = "  </TR>\r\n</TABLE>\r\n</BODY>\r\n</HTML>\r\n";
  // The end is compared as well, so that a page of the right length but with a misplaced closing
  // part is noticed.
  EXPECT_EQ(html.substr(html.size() - tail.size()), tail);

  const std::string text = Written(WriteTextFile);
  EXPECT_NE(text.find("\r\n" + Padded(" 996 - 1000   Entry 200", 79) + "\r\n"),
            std::string::npos);
}

// Through the file selector, on the script device.
class WriterSelectTest : public WritersTest {
 protected:
  // The selector starts in LastDirectory, so it must point at the scratch directory before a
  // writer runs. Otherwise the scripted keys would act on some other listing.
  void SetUp() override {
    WritersTest::SetUp();
    LastDirectory = Directory();
    SetTreasure();
  }
  // Keys that type a new name on an empty listing and confirm its creation.
  static std::vector<std::string> CreateKeys(const std::string& name) {
    // The name is typed without an extension, which the writer adds. It goes in one byte per key,
    // so it must be ASCII. The last Enter accepts the creation, which is the preset answer for a
    // new file.
    std::vector<std::string> script = {keys::kEnter, keys::kEnter};
    for (char ch : name) script.push_back(std::string(1, ch));
    script.push_back(keys::kEnter);
    script.push_back(keys::kEnter);
    return script;
  }
  // The stored text is padded with blanks, which are removed here. With nothing but blanks, or no
  // description, find_last_not_of gives npos, npos + 1 is 0, and the result is empty.
  std::string Description(const std::string& name) const {
    std::string text = ReadDescription(Directory(), name);
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  // Takes the host spelling, where upper and lower case differ.
  bool Exists(const std::string& host_name) const {
    return std::filesystem::exists(scratch_ / host_name);
  }
};

TEST_F(WriterSelectTest, TextTableGoesToTheChosenFileWithDescriptions) {
  // The keys must be queued before the writer starts. That none is left afterwards shows that the
  // dialogue asked exactly the questions the script answers.
  Keys(CreateKeys("out"));
  WriteTextTable();
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(scratch_.Read("out.txt"), kTreasureText);
  EXPECT_NE(Row(1).find("Select table file for Treasure"), std::string::npos);
  EXPECT_EQ(Description("OUT.TXT"), "Treasure");
  // The table-input name gets the description too, although no such file exists in this test.
  EXPECT_EQ(Description("OUT.TIN"), "Treasure");
}

TEST_F(WriterSelectTest, HtmlTableGoesToTheChosenFileWithDescriptions) {
  Keys(CreateKeys("page"));
  WriteHtmlTable();
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(scratch_.Read("page.htm"), kTreasureHtml);
  EXPECT_EQ(Description("PAGE.HTM"), "Treasure");
  EXPECT_EQ(Description("PAGE.TIN"), "Treasure");
}

TEST_F(WriterSelectTest, DescriptionKeepsFortyCharactersOfTheTitle) {
  // The title has 49 characters. The first 40 are all "x", so neither "tail" nor the last five "x"
  // may appear in the description.
  const std::string title = std::string(45, 'x') + "tail";
  TableHeader.title = title;
  Keys(CreateKeys("out"));
  WriteTextTable();
  EXPECT_EQ(Description("OUT.TXT"), title.substr(0, 40));
}

// A DESCRIPT.ION that links elsewhere: the table is written, the linked file
// stays as it was, and the user is told that the descriptions were skipped.
TEST_F(WriterSelectTest, TableIsWrittenButNoDescriptionThroughALink) {
  // A second directory, so that the link leads out of the one the table is written to.
  const ScratchDirectory outside;
  outside.Write("victim", "kept\r\n");
  std::filesystem::create_symlink(outside / "victim",
                                  scratch_ / "descript.ion");
  // The extra key answers the message at the end. It would be left over if the message did not
  // wait for a key.
  std::vector<std::string> script = CreateKeys("out");
  script.push_back("x");
  Keys(script);
  WriteTextTable();
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(scratch_.Read("out.txt"), kTreasureText);
  EXPECT_EQ(outside.Read("victim"), "kept\r\n");
  // The link itself must also survive and not be replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(scratch_ / "descript.ion"));
  EXPECT_EQ(RowTrimmed(22),
            "Descriptions not recorded: DESCRIPT.ION is a link or not a "
            "regular file");
  EXPECT_EQ(RowTrimmed(23), "Hit any key to continue");
}

// A listed file with a long host name, and the table-input file of that
// host name, whose alias has another number.
TEST_F(WriterSelectTest, LongNamedTableIsDescribedUnderItsHostName) {
  // Both .tin names shorten to MYTABL, so "My tabla.tin" takes ~1 and "My table.tin" gets ~2.
  // Swapping the extension of MYTABL~1.TXT would therefore describe the wrong file, which the last
  // check rules out.
  scratch_.Write("My table.txt", "old");
  scratch_.Write("My tabla.tin", "other");
  scratch_.Write("My table.tin", "input");
  Keys({keys::kEnter, "", "1", keys::kEnter, "2", keys::kEnter});
  WriteTextTable();
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(scratch_.Read("My table.txt"), kTreasureText);
  EXPECT_EQ(Description("MYTABL~1.TXT"), "Treasure");
  EXPECT_EQ(Description("MYTABL~2.TIN"), "Treasure");
  EXPECT_EQ(Description("MYTABL~1.TIN"), "");
}

// The new file keeps its lower-case name, the table-input file the host's
// spelling of it.
TEST_F(WriterSelectTest, ShortNamesAreRecordedAsTheHostSpellsThem) {
  // Only the table-input file exists beforehand. The name is typed in capitals, yet the new file
  // is expected as kanji.txt.
  scratch_.Write("kanji.tin", "input");
  Keys(CreateKeys("KANJI"));
  WriteTextTable();
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(scratch_.Read("kanji.txt"), kTreasureText);
  // 8 letters and 32 blanks make up the 40 characters of a description in the file.
  const std::string title = "Treasure" + std::string(32, ' ');
  EXPECT_EQ(scratch_.Read("descript.ion"),
            "kanji.txt " + title + "\r\nkanji.tin " + title + "\r\n");
}

TEST_F(WriterSelectTest, OverwriteReplacesTheOldContentsCompletely) {
  // Longer than the new table, so old bytes would remain at the end if the file were not emptied
  // first.
  scratch_.Write("out.txt", std::string(5000, 'o'));
  // The listed file by its number, then "Yes, do it" on the overwrite bar;
  // the empty key lets the listing print its entry without being stopped.
  Keys({keys::kEnter, "", "1", keys::kEnter, "2", keys::kEnter});
  WriteTextTable();
  EXPECT_EQ(device.KeysLeft(), 0u);
  EXPECT_EQ(scratch_.Read("out.txt"), kTreasureText);
}

// A way to leave the selector without writing. The name becomes part of the test's name, so it may
// hold only letters, digits and underscores.
struct GiveUpCase {
  const char* name;
  std::vector<std::string> keys;
};

void PrintTo(const GiveUpCase& c, std::ostream* out) { *out << c.name; }

class WriterGiveUpTest : public WriterSelectTest,
                         public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(WriterGiveUpTest, WritesNothingAndRecordsNoDescription) {
  // One listed file for either writer: keys "1" to "3" are that file,
  // "ENTER NEW FILENAME" and "OPTIONS".
  scratch_.Write("keep.txt", "old");
  // Gives the HTML writer one listed file as well, so that the same key numbers mean the same
  // choices for both writers.
  scratch_.Write("keep.htm", "old");
  for (void (*writer)() : {WriteTextTable, WriteHtmlTable}) {
    Keys(GetParam().keys);
    writer();
    // Checked after each writer, so keys left by the first cannot steer the second unnoticed.
    EXPECT_EQ(device.KeysLeft(), 0u);
  }
  EXPECT_EQ(scratch_.Read("keep.txt"), "old");
  EXPECT_EQ(scratch_.Read("keep.htm"), "old");
  EXPECT_FALSE(Exists("out.txt"));
  EXPECT_FALSE(Exists("out.htm"));
  // Giving up must not even create an empty description file.
  EXPECT_FALSE(Exists("descript.ion"));
}

// The preset answers differ: creating a new file is accepted by Enter alone and refused with "1",
// while overwriting is refused by Enter alone and accepted with "2". That is why "NoDont" needs
// one more key than the overwrite cases.
INSTANTIATE_TEST_SUITE_P(
    Selector, WriterGiveUpTest,
    ::testing::Values(
        GiveUpCase{"Abandon",
                   {keys::kEnter, "", "3", keys::kEnter, keys::kEnter}},
        GiveUpCase{"NoDont",
                   {keys::kEnter, "", "2", keys::kEnter, "o", "u", "t",
                    keys::kEnter, "1", keys::kEnter}},
        GiveUpCase{"NoDontOnOverwrite",
                   {keys::kEnter, "", "1", keys::kEnter, keys::kEnter}},
        // The name of the listed file typed in: Enter is "No! Don't!" too.
        GiveUpCase{"NoDontOnTypedExistingName",
                   {keys::kEnter, "", "2", keys::kEnter, "K", "e", "e", "p",
                    keys::kEnter, keys::kEnter}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
