// The Markdown reader on notes as Obsidian and other note tools write them.
#include "table/import_md.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Joins the texts in the order of the entries, so one string comparison checks their number, order
// and wording. The separator is added only once there is text, so none comes before the first.
std::string Texts(const ImportedTable& table) {
  std::string texts;
  for (const ImportedEntry& entry : table.entries)
    texts += (texts.empty() ? "" : " / ") + entry.text;
  return texts;
}

// Writes each range as "low-high", a single value as "7-7" and an entry without a range as "none",
// so that the position of an entry without one still shows.
std::string Ranges(const ImportedTable& table) {
  std::string ranges;
  for (const ImportedEntry& entry : table.entries) {
    if (!ranges.empty()) ranges += " ";
    ranges += entry.range ? std::to_string(entry.range->low) + "-" +
                                std::to_string(entry.range->high)
                          : "none";
  }
  return ranges;
}

// One "line: message" per problem, each ended by a line break. Notes have the same type and go
// through it too. Comparing with "" instead of asking for an empty list makes a failure print the
// messages themselves.
std::string Problems(const std::vector<ImportProblem>& problems) {
  std::string text;
  for (const ImportProblem& problem : problems)
    text += std::to_string(problem.line) + ": " + problem.message + "\n";
  return text;
}

// ---- A cell's markup, read as its text

struct CellCase {
  // Raw Markdown put between two pipes, so a pipe within it ends the cell unless a backslash
  // stands before it.
  const char* cell;
  const char* text;
};

// The cell itself names the case in the test output.
std::ostream& operator<<(std::ostream& out, const CellCase& c) {
  return out << c.cell;
}

class CellTextTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellTextTest, ReadsAsThePageShowsIt) {
  const ImportedTable table = ReadMarkdownTable(
      std::string("| Result |\n| --- |\n| ") + GetParam().cell + " |\n", "t");
  ASSERT_EQ(Problems(table.problems), "");
  ASSERT_EQ(table.entries.size(), 1u);
  EXPECT_EQ(table.entries[0].text, GetParam().text);
}

// A pipe splits a cell even inside backquotes: "co|de" leaves "`co", and the rest is a second cell
// in a table of one column, so it is dropped. An image goes but the space after it stays, as in "
// Ruins". "==" marks text only when it touches it on the inside and has a partner, and a single
// "~" is plain text. "<br>" becomes a space, other tags vanish, and a combining accent given as an
// entity is composed with its letter.
INSTANTIATE_TEST_SUITE_P(
    Markup, CellTextTest,
    ::testing::Values(
        CellCase{"**Sword** of _fire_", "Sword of fire"},
        CellCase{"`fire` and `co|de`", "fire and `co"},
        CellCase{"`x \\| y`", "x | y"},
        CellCase{"[Shield](https://example.org/s \"t\") +1", "Shield +1"},
        CellCase{"<https://example.org>", "https://example.org"},
        CellCase{"![a map](map.png) Ruins", " Ruins"},
        CellCase{"==Riot== in ~~two~~ ~three~ towns",
                 "Riot in two ~three~ towns"},
        CellCase{"==**bold** mark==", "bold mark"},
        CellCase{"a \\=\\=b\\=\\= c `==d==`", "a ==b== c ==d=="},
        CellCase{"== not a mark == x==y", "== not a mark == x==y"},
        CellCase{"Caf&eacute; &amp; tea&#33; &#x2014;",
                 "Caf\xC3\xA9 & tea! \xE2\x80\x94"},
        CellCase{"Cafe&#x301;", "Caf\xC3\xA9"},
        CellCase{"one<br>two<br/>three <b>bold</b>", "one two three bold"},
        CellCase{"\\*not\\* \\[x\\] \\<b\\>", "*not* [x] <b>"},
        // Obsidian's links: the alias, else the note's name; an embedding
        // shows something else and is dropped.
        CellCase{"The [[Baron Vos\\|baron]] returns", "The baron returns"},
        CellCase{"[[Baron Vos]] returns", "Baron Vos returns"},
        CellCase{"A map ![[map.png]]", "A map "},
        // For the roller: table files and dice stay as written.
        CellCase{"[[gems.tin]] and [[Loot.MD]] and [[more.markdown]]",
                 "[[gems.tin]] and [[Loot.MD]] and [[more.markdown]]"},
        CellCase{"[[2d6]] gp, [[1d4+1]] sp, [[/r 1d6 # fire]]",
                 "[[2d6]] gp, [[1d4+1]] sp, [[/r 1d6 # fire]]"},
        CellCase{"[[x.csv]] beside [[Note]]", "[[x.csv]] beside Note"},
        CellCase{"`[[Note]]` kept", "[[Note]] kept"},
        CellCase{"[[unclosed [[ and ]", "[[unclosed [[ and ]"}));

// ---- Tables as notes hold them

TEST(MarkdownTableTest, TheFirstRealTableUnderTheNearestHeading) {
  // Three tables must be passed over or left unread: one in a fence, one in an HTML block and one
  // after the first real table. The front matter between the "---" lines must not be taken for a
  // heading or a table.
  const ImportedTable table = ReadMarkdownTable(
      "---\n"
      "tags: [loot]\n"
      "---\n"
      "# Campaign notes\n"
      "\n"
      "```markdown\n"
      "| Result |\n"
      "| --- |\n"
      "| Fenced |\n"
      "```\n"
      "\n"
      "<div>\n"
      "| Result |\n"
      "| --- |\n"
      "| In HTML |\n"
      "</div>\n"
      "\n"
      "Loot of the *crypt*\n"
      "===\n"
      "\n"
      "| Item | Weight |\n"
      "|:-----|-------:|\n"
      "| Copper coins | 70 |\n"
      "| A gem | 2.5 |\n"
      "\n"
      "## After\n"
      "\n"
      "| Result |\n"
      "| --- |\n"
      "| Later |\n",
      "untitled");
  EXPECT_EQ(Problems(table.problems), "");
  // The title is the nearest heading above the table, with its emphasis removed; neither the first
  // heading of the file nor the "untitled" given as a fallback.
  EXPECT_EQ(table.title, "Loot of the crypt");
  EXPECT_EQ(Texts(table), "Copper coins / A gem");
  ASSERT_EQ(table.entries.size(), 2u);
  EXPECT_EQ(table.entries[0].shares, 70);
  EXPECT_EQ(table.entries[1].shares, 2.5f);
  EXPECT_EQ(table.entries[0].line, 23);
  // A Weight column gives shares only; it makes neither ranges nor a formula.
  EXPECT_EQ(Ranges(table), "none none");
  EXPECT_EQ(table.formula, "");
}

struct DiceCase {
  const char* name;
  std::string markdown;
  std::string formula;
  // In the form that Ranges() writes, with single values as "7-7".
  std::string ranges;
};

std::ostream& operator<<(std::ostream& out, const DiceCase& c) {
  return out << c.name;
}

class RangeColumnTest : public ::testing::TestWithParam<DiceCase> {};

TEST_P(RangeColumnTest, KeepsTheSourcesRangesAndDice) {
  const ImportedTable table = ReadMarkdownTable(GetParam().markdown, "t");
  EXPECT_EQ(Problems(table.problems), "");
  EXPECT_EQ(table.formula, GetParam().formula);
  EXPECT_EQ(table.formula_line, GetParam().formula.empty() ? 0 : 3);
  EXPECT_EQ(Ranges(table), GetParam().ranges);
  // Each entry of these cases must have a range, as it is dereferenced here without a check. With
  // no weight column the shares are the width, both ends counted: 1-4 has 4.
  for (const ImportedEntry& entry : table.entries)
    EXPECT_EQ(entry.shares, static_cast<float>(entry.range->Width()));
}

// "00" on a d% is 100, and so a range of its own after 06 to 99. For 2d6 the shares are still the
// plain width, 5 for 2-6, and not the odds of the two dice. Ranges are read after their markup is
// removed, so "**1-2**" counts. The column headed Value is taken for ranges because of what its
// cells hold. The literal is split after "\x93" so that the 99 does not become part of the hex
// escape.
INSTANTIATE_TEST_SUITE_P(
    Dice, RangeColumnTest,
    ::testing::Values(
        DiceCase{"d8",
                 "# Weather\n\n| d8 | Weather |\n|---|---|\n| 1-4 | Clear |\n"
                 "| 5-6 | Rain |\n| 7 | Storm |\n| 8 | Fog |\n",
                 "d8", "1-4 5-6 7-7 8-8"},
        DiceCase{"percent",
                 "# Finds\n\n| d% | Find |\n| :-: | --- |\n| 01-05 | A ring |\n"
                 "| 06\xE2\x80\x93"
                 "99 | Dust |\n| 00 | A crown |\n",
                 "d%", "1-5 6-99 100-100"},
        DiceCase{"sum",
                 "# Foes\n\n| 2d6 | Foe |\n|---|---|\n| 2-6 | Rats |\n"
                 "| 7-12 | Bats |\n",
                 "2d6", "2-6 7-12"},
        // A heading that names no die: the ranges without a formula.
        DiceCase{"roll",
                 "# Foes\n\n| Roll | Foe |\n|---|---|\n| 1-2 | Rats |\n"
                 "| 3 | Bats |\n",
                 "", "1-2 3-3"},
        DiceCase{"unheaded",
                 "# Foes\n\n| | Foe |\n|---|---|\n| **1-2** | Rats |\n"
                 "| 3 | Bats |\n",
                 "", "1-2 3-3"},
        DiceCase{"every cell",
                 "# Foes\n\n| Value | Foe |\n|---|---|\n| 1-2 | Rats |\n"
                 "| 3 | Bats |\n",
                 "", "1-2 3-3"}));

// ---- Problems on the lines the parser gives

TEST(MarkdownTableTest, ProblemsNameTheirLinesPastFencesAndLongLines) {
  const ImportedTable table = ReadMarkdownTable(
      "# T\n\n```\n| a |\n|---|\n```\n\r\n| d6 | Result |\r|---|---|\n"
      "| 1-2 | A |\n| 3-x | B |\n| 6-4 | C |\n",
      "t");
  // A bad range does not stop the reading of the rows: the one after it is checked and reported as
  // well.
  EXPECT_EQ(Problems(table.problems),
            "11: the range \"3-x\" does not read as die values\n"
            "12: the range \"6-4\" ends below its start\n");
}

TEST(MarkdownTableTest, AByteThatIsNotUtf8IsNotedOnItsLine) {
  const ImportedTable table = ReadMarkdownTable(
      "# Caf\xE9\n\n| Result |\n|---|\n| ok \xC3\xA9 |\n| bad \xC3 \xFF\xFE "
      "|\n",
      "t");
  EXPECT_EQ(Problems(table.problems), "");
  EXPECT_EQ(table.title, "Caf\xEF\xBF\xBD");
  EXPECT_EQ(Texts(table),
            "ok \xC3\xA9 / bad \xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD");
  // One note for a line, however many bad bytes it has. The heading's line is noted too, although
  // it lies outside the table.
  EXPECT_EQ(Problems(table.notes),
            "1: a byte that is not UTF-8 reads as \"\xEF\xBF\xBD\"\n"
            "6: a byte that is not UTF-8 reads as \"\xEF\xBF\xBD\"\n");
}

// ---- A table's rows read apart from the rest of the file

std::string Everything(const ImportedTable& table) {
  // Puts title, formula, entries, problems and notes into one string, so that two readings of a
  // file are compared in one step and a failure shows where they part.
  std::string text = table.title + " (" + table.formula + ")";
  for (const ImportedEntry& entry : table.entries)
    text += " | " + std::to_string(entry.line) + " " + entry.text + " " +
            std::to_string(entry.shares) +
            (entry.range ? " " + std::to_string(entry.range->low) : "");
  return text + "\n" + Problems(table.problems) + Problems(table.notes);
}

class TwoStepsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TwoStepsTest, ReadAsOneParseOfTheWholeFile) {
  MarkdownLimits whole;
  // The default reads a table's rows in batches, apart from the rest of the file. Turning that off
  // gives one parse of everything, which serves as the yardstick here.
  whole.rows_in_batches = false;
  // No expected text is written down: the two ways of reading must agree on lines, texts, shares,
  // problems and notes.
  EXPECT_EQ(Everything(ReadMarkdownTable(GetParam(), "t")),
            Everything(ReadMarkdownTable(GetParam(), "t", whole)));
}

// A new shape needs only its Markdown, since the other reading supplies the expectation. The
// shapes try the places where finding the rows without a full parse could go astray: where a table
// begins, which line ends it, and how the lines after passed rows are counted.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TwoStepsTest,
    ::testing::Values(
        // A table that ends a paragraph, its header looking like a list.
        "Notes\n11111.\n|-|\n| a |\nb | c\n\n# After\n",
        // A header indented by a tab, in a paragraph.
        "Notes\n\t|Roll|Weight|Text|\n|-|-|-|\n|00|3|*a*|\n|02-05|2|b|\n",
        // A delimiter row among the rows: one more row.
        "| a |\n|---|\n| x |\n|---|\n| y |\n| z |\n",
        // What looks like a table under a heading is a paragraph, and then a
        // heading's text.
        "# Not | a header |\n| --- | --- |\n| 1 | x |\nwords | here\n===\n\n"
        "| Result |\n|---|\n| A |\n",
        // Rows in a fence, then the table.
        "```\n| a |\n|---|\n| b |\n| c |\n```\n| d |\n|---|\n| e |\n",
        // A row of no cells ends the table.
        "| a |\n|---|\n| x |\n|\n| y |\n",
        // A quoted table, and bytes that are not UTF-8 in passed rows.
        "> | a |\n> |---|\n> | x |\n\n| b |\n|---|\n| \xFF |\n| \xFE |\n"));

// ---- Files too large: the reader stops, within its memory

std::string Rows(int count) {
  std::string markdown = "# Many\n\n| d1000 | Result |\n|---|---|\n";
  for (int i = 1; i <= count; ++i)
    markdown +=
        "| " + std::to_string(i) + " | Result " + std::to_string(i) + " |\n";
  return markdown;
}

TEST(MarkdownTableTest, StopsAtTheFirstResultPastTheLimit) {
  MarkdownLimits limits;
  limits.most_results = 3;
  const ImportedTable table = ReadMarkdownTable(Rows(5), "t", limits);
  EXPECT_EQ(Problems(table.problems),
            "8: a table holds at most 3 results; this one has more\n");
  EXPECT_EQ(Problems(ReadMarkdownTable(Rows(3), "t", limits).problems), "");
}

TEST(MarkdownTableTest, ATablesRowsCostTheFirstParseNothing) {
  MarkdownLimits limits;
  // 1 MiB here and 8 MiB on the next line. The first bounds what the parser takes up, not the
  // length of the text: the quoted table below is only about 160 KB long and still runs into it.
  limits.feed_bytes = std::size_t{1} << 20;
  limits.most_bytes = std::size_t{8} << 20;
  const ImportedTable table = ReadMarkdownTable(Rows(20000), "t", limits);
  EXPECT_EQ(Problems(table.problems), "");
  ASSERT_EQ(table.entries.size(), 20000u);
  EXPECT_EQ(table.entries[4096].text, "Result 4097");
  EXPECT_EQ(table.entries[4096].line, 4101);
  EXPECT_EQ(table.entries.back().line, 20004);
  // Rows that the first parse cannot pass over (in a quote here) are read
  // in batches all the same; read in one parse, the bound stops them.
  std::string quoted = "> | Result |\n> |---|\n";
  for (int i = 0; i < 20000; ++i) quoted += "> | R |\n";
  EXPECT_EQ(ReadMarkdownTable(quoted, "t", limits).entries.size(), 20000u);
  // Changes the limits used by the reads above, so it has to stay after them: only the next read
  // is meant to go without batches.
  limits.rows_in_batches = false;
  const ImportedTable cut = ReadMarkdownTable(quoted, "t", limits);
  ASSERT_EQ(cut.problems.size(), 1u);
  // Where exactly the bound is met depends on the parser's use of memory, so the test asks only
  // for a line inside the rows.
  EXPECT_GT(cut.problems[0].line, 3);
  EXPECT_LT(cut.problems[0].line, 20002);
  EXPECT_NE(cut.problems[0].message.find("reading stopped at this line of "
                                         "the table, after 1 MB"),
            std::string::npos);
}

TEST(MarkdownTableTest, StopsFeedingTheParserAtItsBound) {
  // 20000 list items are just 140,000 bytes of text, but the parser builds nodes for each, and
  // that is what reaches the bound of 1 MiB.
  std::string items;
  for (int i = 0; i < 20000; ++i) items += "- item\n";
  MarkdownLimits limits;
  limits.feed_bytes = std::size_t{1} << 20;
  const ImportedTable cut =
      ReadMarkdownTable(items + "| Result |\n|---|\n| A |\n", "t", limits);
  ASSERT_EQ(cut.problems.size(), 1u);
  EXPECT_GT(cut.problems[0].line, 1);
  EXPECT_LT(cut.problems[0].line, 20000);
  // Only a part of the message is compared. It differs from that of a stop inside a table, which
  // names the table.
  EXPECT_NE(cut.problems[0].message.find("after 1 MB and no pipe table"),
            std::string::npos);
  // A table that ends before the bound is read, whatever follows it.
  const ImportedTable first =
      ReadMarkdownTable("| Result |\n|---|\n| A |\n\n" + items, "t", limits);
  // The blank line after the row ends the table, and the reader then has what it needs, so the
  // same items no longer count against the bound.
  EXPECT_EQ(Problems(first.problems), "");
  EXPECT_EQ(Texts(first), "A");
}

TEST(MarkdownTableTest, AParseThatNeedsTooMuchMemoryStopsCleanly) {
  // Delimiters that never pair take a node each.
  std::string cell;
  // Four delimiters, 2000 times over, make a cell of 8000 characters. Fifty such rows are about
  // 400 KB of text but need more than 4 MiB once parsed.
  for (int i = 0; i < 2000; ++i) cell += "*a_[";
  std::string markdown = "| Result |\n|---|\n";
  for (int i = 0; i < 50; ++i) markdown += "| " + cell + " |\n";
  MarkdownLimits limits;
  // Only the memory bound is lowered; the others keep their defaults, so the message must come
  // from this one.
  limits.most_bytes = std::size_t{4} << 20;
  // The line given is 3, the first row after the header and the delimiter row. The test also shows
  // that running out of the allowed memory ends in an ordinary problem, not in a crash or an
  // exception.
  EXPECT_EQ(Problems(ReadMarkdownTable(markdown, "t", limits).problems),
            "3: the file is too large to read as Markdown: its rows from "
            "this line take more than 4 MB\n");
  // The same file within the usual bound.
  EXPECT_EQ(ReadMarkdownTable(markdown, "t").entries.size(), 50u);
}

}  // namespace
