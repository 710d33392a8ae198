/*
 * Pins the exact text that the table exports produce in Markdown, CSV, JSON and HTML, and the
 * escapes each of them relies on. The escape functions are tested first on single texts through
 * TextCase, then the whole documents on small ExportTable values, several of them on the shared
 * kTreasure. A further group puts one sign at every offset of a longer text, for escapes that scan
 * several bytes at once. The last test sends a large table through FormatOutput and checks that
 * the pieces, joined, equal the text made whole.
 */
#include "table/export_formats.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Shared by the Markdown, CSV, JSON, HTML and terminal tests; each fixture applies its own
// function to text.
struct TextCase {
  std::string text;
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const TextCase& c) {
  return out << "\"" << c.text << "\"";
}

// The ranges run from 1 to 100 without a gap and each is as wide as its shares, so on this d100
// the shares and the percent chance are the same numbers.
const ExportTable kTreasure = {"Treasure",
                               100,
                               {{{1, 70}, "Copper coins", 70},
                                {{71, 95}, "Silver coins", 25},
                                {{96, 100}, "A gem", 5}}};

class MarkdownTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(MarkdownTextTest, ShowsTheTextAsWritten) {
  EXPECT_EQ(MarkdownText(GetParam().text), GetParam().expected);
}

// Only signs that could start markup get a backslash: "<" does and ">" does not, and with its
// brackets escaped a link needs nothing done to its parentheses. The "&" is escaped so that
// "&amp;" shows as those five characters. A C1 or bidirectional control becomes its code in angle
// brackets, whose "<" needs the backslash too.
INSTANTIATE_TEST_SUITE_P(
    Escapes, MarkdownTextTest,
    ::testing::Values(
        TextCase{"Copper coins", "Copper coins"}, TextCase{"a | b", "a \\| b"},
        TextCase{"C:\\dir", "C:\\\\dir"},
        TextCase{"<i>Eel</i> pie", "\\<i>Eel\\</i> pie"},
        TextCase{"&amp; &#42;", "\\&amp; \\&#42;"},
        TextCase{"*bold* _it_", "\\*bold\\* \\_it\\_"},
        TextCase{"`code`", "\\`code\\`"},
        TextCase{"[link](x) ![img](y)", "\\[link\\](x) !\\[img\\](y)"},
        TextCase{"~~gone~~ $5", "\\~\\~gone\\~\\~ \\$5"},
        // Left alone: they mean nothing inside a cell.
        TextCase{"#1 - 2. > +", "#1 - 2. > +"}, TextCase{"Épée 剣", "Épée 剣"},
        TextCase{"bell\x07", "bell\u2407"}, TextCase{"tab\there", "tab\there"},
        TextCase{"csi\u009B2J rtl\u202E", "csi\\<U+009B>2J rtl\\<U+202E>"}));

// The die column is headed by the table's die and aligned right by "---:". The shares do not
// appear in this format.
TEST(MarkdownTableTest, HeadingThenPipeTable) {
  EXPECT_EQ(MarkdownTable(kTreasure),
            "# Treasure\n"
            "\n"
            "| d100 | Result |\n"
            "| ---: | --- |\n"
            "| 1-70 | Copper coins |\n"
            "| 71-95 | Silver coins |\n"
            "| 96-100 | A gem |\n");
}

// Markdown drops blanks at the ends of a cell or heading, and a closing run of "#" from a heading.
// Blanks at the ends are therefore written as character references, each one separately, while the
// blank inside "two blanks" stays. The range from 10 to 10 is written as "10", and an empty text
// still keeps its cell.
TEST(MarkdownTableTest, EndsOfTextsAndTitleSurviveTheTrim) {
  const ExportTable table = {
      " Loot ##", 10, {{{1, 9}, "  two blanks\t", 1}, {{10, 10}, "", 1}}};
  EXPECT_EQ(MarkdownTable(table),
            "# &#32;Loot \\#\\#\n"
            "\n"
            "| d10 | Result |\n"
            "| ---: | --- |\n"
            "| 1-9 | &#32;&#32;two blanks&#9; |\n"
            "| 10 |  |\n");
}

// Without a title the blank line after the heading goes too, so the table starts at the first
// byte.
TEST(MarkdownTableTest, NoHeadingForAnEmptyTitle) {
  const ExportTable table = {"", 10, {{{1, 10}, "All", 1}}};
  EXPECT_EQ(MarkdownTable(table),
            "| d10 | Result |\n| ---: | --- |\n| 1-10 | All |\n");
}

class CsvFieldTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(CsvFieldTest, QuotesOnlyWhereNeeded) {
  EXPECT_EQ(CsvField(GetParam().text), GetParam().expected);
}

// A comma or quotation mark puts the field in quotes, with inner quotation marks doubled. A text
// that starts with "=", "+", "-" or "@" also gets an apostrophe in front; in "a=b" the sign is not
// first, so nothing changes. Apostrophes before such a sign gain one more, which keeps "=1+1" and
// "'=1+1" distinct in the output: "'=1+1" and "''=1+1".
INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvFieldTest,
    ::testing::Values(
        TextCase{"Copper coins", "Copper coins"}, TextCase{"", ""},
        TextCase{"gold, silver", "\"gold, silver\""},
        TextCase{"the \"Eel\"", "\"the \"\"Eel\"\"\""},
        TextCase{" padded ", " padded "}, TextCase{"Épée", "Épée"},
        // A spreadsheet would run these as formulas.
        TextCase{"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        TextCase{"+1 sword", "\"'+1 sword\""},
        TextCase{"-1 to hit", "\"'-1 to hit\""},
        TextCase{"@user", "\"'@user\""}, TextCase{"a=b", "a=b"},
        // A text's own apostrophe before such a sign is not the mark.
        TextCase{"'=1+1", "\"''=1+1\""}, TextCase{"''-1", "\"'''-1\""},
        TextCase{"'tis", "'tis"}, TextCase{"''", "''"}));

// The line ends are CR LF, as RFC 4180 has them, after the last row too. The chance is the width
// of the range in percent of the die: 71 to 95 is 25 of 100.
TEST(CsvTableTest, HeaderAndRowsWithCrLf) {
  EXPECT_EQ(CsvTable(kTreasure),
            "low,high,result,shares,chance\r\n"
            "1,70,Copper coins,70,70\r\n"
            "71,95,Silver coins,25,25\r\n"
            "96,100,A gem,5,5\r\n");
}

class JsonStringTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(JsonStringTest, Escapes) {
  EXPECT_EQ(JsonString(GetParam().text), GetParam().expected);
}

// The expected texts include the surrounding quotation marks, which JsonString adds itself. DEL,
// the C1 codes and the bidirectional controls are escaped although JSON would allow them raw;
// other characters beyond ASCII stay as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Rfc8259, JsonStringTest,
    ::testing::Values(TextCase{"Copper coins", "\"Copper coins\""},
                      TextCase{"say \"hi\"", "\"say \\\"hi\\\"\""},
                      TextCase{"C:\\dir", "\"C:\\\\dir\""},
                      TextCase{"a\tb", "\"a\\tb\""},
                      TextCase{"\x01\x1f", "\"\\u0001\\u001f\""},
                      TextCase{
                          "\x7f\u009B\u202A\u202E\u2066\u2069",
                          "\"\\u007f\\u009b\\u202a\\u202e\\u2066\\u2069\""},
                      TextCase{"</script> &", "\"</script> &\""},
                      TextCase{"Épée 剣", "\"Épée 剣\""}));

// Compares the document byte for byte, so the order of the fields, the blanks and the line ends
// are fixed as well. Each result repeats its text in three fields and takes one line.
TEST(FoundryJsonTest, RollTableDocument) {
  EXPECT_EQ(
      FoundryJson(kTreasure),
      "{\n"
      "  \"name\": \"Treasure\",\n"
      "  \"formula\": \"1d100\",\n"
      "  \"replacement\": true,\n"
      "  \"displayRoll\": true,\n"
      "  \"results\": [\n"
      "    {\"type\": \"text\", \"text\": \"Copper coins\", \"name\": "
      "\"Copper coins\", \"description\": \"Copper coins\", \"range\": [1, "
      "70], \"weight\": 70, \"drawn\": false},\n"
      "    {\"type\": \"text\", \"text\": \"Silver coins\", \"name\": "
      "\"Silver coins\", \"description\": \"Silver coins\", \"range\": [71, "
      "95], \"weight\": 25, \"drawn\": false},\n"
      "    {\"type\": \"text\", \"text\": \"A gem\", \"name\": \"A gem\", "
      "\"description\": \"A gem\", \"range\": [96, 100], \"weight\": 5, "
      "\"drawn\": false}\n"
      "  ]\n"
      "}\n");
}

// "text" and "description" are read as HTML, "name" as plain text; the JSON
// escapes of each stay those of a string.
TEST(FoundryJsonTest, TheHtmlFieldsEscapeWhatWouldBeMarkup) {
  // html and name are the expected bytes inside the JSON quotes, so JSON escapes are already
  // applied. In the "Tea" case the quotation marks come out as \" in both forms, not as &quot;:
  // the HTML fields escape only "&" and "<" and ">" here.
  struct FieldCase {
    std::string result;
    std::string html;
    std::string name;
  };
  const FieldCase cases[] = {
      {"Cod & chips", "Cod &amp; chips", "Cod & chips"},
      {"<b>Eel</b> pie", "&lt;b&gt;Eel&lt;/b&gt; pie", "<b>Eel</b> pie"},
      {"&amp; is kept", "&amp;amp; is kept", "&amp; is kept"},
      {"\"Tea\" \\ \x1b", "\\\"Tea\\\" \\\\ \\u001b",
       "\\\"Tea\\\" \\\\ \\u001b"},
  };
  for (const FieldCase& c : cases) {
    const std::string json =
        FoundryJson({"Fish & <Chips>", 10, {{{1, 10}, c.result, 1}}});
    // The three fields are sought as one string, so they must also stand next to each other in
    // this order.
    EXPECT_NE(json.find("\"text\": \"" + c.html + "\", \"name\": \"" + c.name +
                        "\", \"description\": \"" + c.html + "\","),
              std::string::npos)
        << json;
    // The table's own name is plain text, so its "&" and "<" stay as they are.
    EXPECT_NE(json.find("\"name\": \"Fish & <Chips>\",\n"), std::string::npos);
  }
}

TEST(FoundryJsonTest, ABlankTitleGivesWayToTheUntitledName) {
  for (const char* title : {"", "   ", "\t"}) {
    ExportTable table = kTreasure;
    table.title = title;
    table.untitled_name = "Tavern Names";
    // rfind with position 0 matches only at the start of the text, so this is the document's name
    // and not that of a result.
    EXPECT_EQ(FoundryJson(table).rfind("{\n  \"name\": \"Tavern Names\",\n", 0),
              0u)
        << "\"" << title << "\"";
  }
  // With a title that is not blank, untitled_name must leave no trace in the document.
  ExportTable titled = kTreasure;
  titled.untitled_name = "treasure";
  EXPECT_EQ(FoundryJson(titled), FoundryJson(kTreasure));
}

class HtmlEscapedTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(HtmlEscapedTest, Escapes) {
  EXPECT_EQ(HtmlEscaped(GetParam().text), GetParam().expected);
}

// The "&" of an existing "&amp;" is escaped again, so the page shows the text as it was typed. An
// apostrophe stays, which is enough for element text and for attributes in double quotes. Control
// codes appear as their picture characters, C1 and bidirectional ones as their code between
// escaped angle brackets.
INSTANTIATE_TEST_SUITE_P(
    Html, HtmlEscapedTest,
    ::testing::Values(
        TextCase{"<i>Eel</i> pie", "&lt;i&gt;Eel&lt;/i&gt; pie"},
        TextCase{"&amp; \"q\" 'a'", "&amp;amp; &quot;q&quot; 'a'"},
        TextCase{"Épée 剣", "Épée 剣"}, TextCase{"a\tb", "a\tb"},
        TextCase{"\x1b[0m\x7f", "\u241b[0m\u2421"},
        TextCase{"\u009B2J\u2067", "&lt;U+009B&gt;2J&lt;U+2067&gt;"}));

// Each escape finds a sign wherever it stands in a text: at the start, in
// the middle and at the end of the bytes that a scan takes at once.
struct SignCase {
  const char* what;
  // The escape under test, held as a plain function pointer so that one test body serves the three
  // formats.
  std::string (*escape)(std::string_view);
  std::string sign;
  std::string escaped;
  // Only the JSON cases set it, since JsonString puts its result in quotation marks.
  const char* quote = "";  // around the whole text
};

std::ostream& operator<<(std::ostream& out, const SignCase& c) {
  return out << c.what;
}

class SignAtEveryOffsetTest : public ::testing::TestWithParam<SignCase> {};

TEST_P(SignAtEveryOffsetTest, IsEscapedWhereverItStands) {
  const SignCase& c = GetParam();
  // Holds nothing that any of the three formats escapes, so the inserted sign is the only possible
  // change. Its 38 bytes let the sign cross the edges of blocks of 8, 16 and 32 bytes.
  const std::string plain = "Copper coins of the realm and a gem Ab";
  // The bound is inclusive: the last round puts the sign after the final byte.
  for (std::size_t at = 0; at <= plain.size(); ++at) {
    const std::string text = plain.substr(0, at) + c.sign + plain.substr(at);
    const std::string expected =
        c.quote + plain.substr(0, at) + c.escaped + plain.substr(at) + c.quote;
    EXPECT_EQ(c.escape(text), expected) << "at byte " << at;
  }
}

// Signs of two and three bytes can also lie across the edge of a block. The last case is a letter
// beginning with E2, as U+202E does (E2 80 AE), so the lead byte alone must not decide.
INSTANTIATE_TEST_SUITE_P(
    Formats, SignAtEveryOffsetTest,
    ::testing::Values(
        SignCase{"Markdown: a pipe", MarkdownText, "|", "\\|"},
        SignCase{"Markdown: a C1 code", MarkdownText, "\xC2\x9B", "\\<U+009B>"},
        SignCase{"HTML: a less-than sign", HtmlEscaped, "<", "&lt;"},
        SignCase{"HTML: a quotation mark", HtmlEscaped, "\"", "&quot;"},
        SignCase{"HTML: a right-to-left override", HtmlEscaped, "\xE2\x80\xAE",
                 "&lt;U+202E&gt;"},
        SignCase{"HTML: DEL", HtmlEscaped, "\x7F", "\xE2\x90\xA1"},
        SignCase{"JSON: a backslash", JsonString, "\\", "\\\\", "\""},
        SignCase{"JSON: a control code", JsonString, "\x01", "\\u0001", "\""},
        SignCase{"JSON: a letter that shares the lead byte of the controls",
                 JsonString, "\xE2\x82\xAC", "\xE2\x82\xAC", "\""}));

class VisibleTextTest : public ::testing::TestWithParam<TextCase> {};

// What a terminal would act on is shown, one form for each code, and every
// other character stays as it is.
TEST_P(VisibleTextTest, ShowsWhatATerminalWouldActOn) {
  EXPECT_EQ(VisibleText(GetParam().text), GetParam().expected);
}

// A code below 0x20 is shown as the picture at 0x2400 plus the code, so ESC, 0x1b, becomes U+241B;
// DEL has U+2421. Tabs and line ends are shown as well. The neighbours U+00A0, U+2029 and U+206A
// fix the edges of the ranges written as codes, which end at U+009F, begin at U+202A and end at
// U+2069.
INSTANTIATE_TEST_SUITE_P(
    Terminal, VisibleTextTest,
    ::testing::Values(
        TextCase{"Copper coins", "Copper coins"},
        TextCase{"Épée 剣 «»", "Épée 剣 «»"}, TextCase{"\x1b[2J", "\u241b[2J"},
        TextCase{"\x1b]52;c;aGk=\x07", "\u241b]52;c;aGk=\u2407"},
        TextCase{"a\tb\r\n\x7f", "a\u2409b\u240d\u240a\u2421"},
        TextCase{"\u0080\u009B\u009F", "<U+0080><U+009B><U+009F>"},
        TextCase{"\u202Aa\u202Eb\u2066c\u2069",
                 "<U+202A>a<U+202E>b<U+2066>c<U+2069>"},
        // Next to the controls, but shown by every terminal.
        TextCase{"\u00A0\u2029\u206A", "\u00A0\u2029\u206A"},
        // A path that is not UTF-8: the stray byte as its code page 437
        // letter, never as the C1 code it would be on a Latin-1 terminal.
        TextCase{"a\x9b.tin", "a\u00A2.tin"}));

// Both CR LF and a lone LF count as line ends and stay; the CR before "x" has no LF after it and
// is shown. A text without a line end does not gain one.
TEST(VisibleLinesTest, LineEndsStayEveryOtherControlIsShown) {
  EXPECT_EQ(VisibleLines("t\x1b[2J\r\n\x0c\n\rx\r\n"),
            "t\u241b[2J\r\n\u240c\n\u240dx\r\n");
  EXPECT_EQ(VisibleLines("no end\x07"), "no end\u2407");
}

TEST(HtmlPageTest, ModernPageWithHeadAndBody) {
  const std::string page =
      HtmlPage({"Eels & <Pies>", 10, {{{1, 10}, "<i>Eel</i> pie", 1}}});
  // The doctype must be the very first bytes; the parts below are only sought somewhere in the
  // page, which leaves the rest of the style free to change.
  EXPECT_EQ(page.substr(0, 16), "<!DOCTYPE html>\n");
  for (const char* part :
       {"<meta charset=\"utf-8\">\n",
        "<meta name=\"viewport\" content=\"width=device-width, "
        "initial-scale=1\">\n",
        "<title>Eels &amp; &lt;Pies&gt;</title>\n",
        "<h1>Eels &amp; &lt;Pies&gt;</h1>\n",
        "<table>\n<caption>Eels &amp; &lt;Pies&gt;</caption>\n<thead>\n"
        "<tr><th scope=\"col\" class=\"die\">d10</th><th "
        "scope=\"col\">Result</th></tr>\n"
        "</thead>\n<tbody>\n"
        "<tr><td class=\"die\">1-10</td><td>&lt;i&gt;Eel&lt;/i&gt; "
        "pie</td></tr>\n"
        "</tbody>\n</table>\n</body>\n</html>\n",
        "border-collapse: collapse",
        ".die { text-align: right; white-space: nowrap;", "@media print {\n",
        "thead { display: table-header-group; }"})
    EXPECT_NE(page.find(part), std::string::npos) << part;
}

struct ChanceCase {
  int width;
  int die;
  std::string text;
};

// The text has at most six decimals, rounded, with no zeros at the end and no exponent: 5 of 6 is
// 83.3333333... and gives "83.333333", 2 of 3 rounds up to "66.666667". For 1 of 9999999 the
// percentage is 0.000010000001, which rounds to "0.00001".
TEST(ChanceTextTest, PercentOfTheDie) {
  for (const ChanceCase& c :
       {ChanceCase{70, 100, "70"}, ChanceCase{1, 1000, "0.1"},
        ChanceCase{1, 6, "16.666667"}, ChanceCase{5, 6, "83.333333"},
        ChanceCase{1, 3, "33.333333"}, ChanceCase{2, 3, "66.666667"},
        ChanceCase{1, 10000000, "0.00001"}, ChanceCase{1, 8, "12.5"},
        ChanceCase{20, 20, "100"}, ChanceCase{1, 9999999, "0.00001"}})
    EXPECT_EQ(ChanceText(c.width, c.die), c.text) << c.width << " of " << c.die;
}

// The text is the shortest that reads back as the same single, so 0.1f gives "0.1" and not the
// digits of its exact value. It is written without an exponent even for the smallest single, about
// 1.4e-45, for which the one digit 1 at the 45th decimal is enough.
TEST(ShareTextTest, ShortestTextOfTheSingle) {
  EXPECT_EQ(ShareText(70), "70");
  EXPECT_EQ(ShareText(1.5f), "1.5");
  EXPECT_EQ(ShareText(0.1f), "0.1");
  EXPECT_EQ(ShareText(50000000), "50000000");
  EXPECT_EQ(ShareText(1e-7f), "0.0000001");
  EXPECT_EQ(ShareText(1.4e-45f),
            "0.000000000000000000000000000000000000000000001");
}

// Made a piece at a time, each format gives the same bytes as made whole;
// each piece but the last ends a row (a line, or a JSON object), so no
// character is ever cut.
TEST(FormatOutputTest, PiecesMakeTheWholeText) {
  // Sixty rows of over 700 bytes give more than 42000 bytes, enough for several pieces. The rows
  // differ in number and letter, so a lost, repeated or swapped piece shows, and each holds a
  // two-byte letter and signs that need escaping.
  ExportTable table{"Long & <wide>", 60, {}};
  for (int i = 0; i < 60; ++i)
    table.rows.push_back(
        {{i + 1, i + 1},
         std::string(700, static_cast<char>('a' + i % 26)) + " \xCE\x9E & <b>",
         1});
  using Whole = std::string (*)(const ExportTable&);
  using Pieced = void (*)(const ExportTable&, FormatOutput&);
  // Each name has two overloads; the pair's types pick the one that returns a string and the one
  // that writes to a FormatOutput.
  const std::vector<std::pair<Whole, Pieced>> formats = {
      {HtmlPage, HtmlPage},
      {MarkdownTable, MarkdownTable},
      {FoundryJson, FoundryJson}};
  for (const auto& [whole, pieced] : formats) {
    std::vector<std::string> pieces;
    // Each piece is copied into a string, because the view need not stay valid after the call.
    FormatOutput out(
        [&](std::string_view piece) { pieces.emplace_back(piece); });
    pieced(table, out);
    EXPECT_EQ(out.Finish(), "");
    ASSERT_GT(pieces.size(), 2u);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      // The last piece is whatever remains, so neither the minimum size nor the row end is asked
      // of it.
      if (i + 1 < pieces.size()) {
        // kPieceSize is a lower bound: a piece may run past it to the end of its row.
        EXPECT_GE(pieces[i].size(), FormatOutput::kPieceSize);
        // A JSON piece may end at the "}" of a result, with the comma and line end opening the
        // next piece.
        EXPECT_TRUE(pieces[i].back() == '\n' || pieces[i].back() == '}');
      }
      joined += pieces[i];
    }
    EXPECT_EQ(joined, whole(table));
  }
}

}  // namespace
