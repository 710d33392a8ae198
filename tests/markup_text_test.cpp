/*
 * Checks three separate steps that turn marked-up text into plain text: HtmlPlainText takes out
 * tags and folds blanks, DecodeEntities replaces character references, and EnricherLabels replaces
 * @Name[id]{label} by what a reader sees. The three suites share one case type, a markup and the
 * text it must give. Many cases pin what has to stay as written, since text that merely resembles
 * markup must survive.
 */
#include "table/markup_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct MarkupCase {
  std::string markup;
  std::string text;
};

// Escaped, so that blanks and invisible characters can be told apart in a failure.
std::ostream& operator<<(std::ostream& out, const MarkupCase& c) {
  return out << ::testing::PrintToString(c.markup);
}

class HtmlPlainTextTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(HtmlPlainTextTest, ReadsAsABrowserShowsIt) {
  EXPECT_EQ(HtmlPlainText(GetParam().markup), GetParam().text);
}

// Entities are decoded after tags and blanks are dealt with: "&lt;p&gt;" stays as the text "<p>",
// and two "&#32;" stay two blanks where typed ones fold into one. A paragraph's end parts words
// and <strong> does not. A ">" inside a quoted attribute does not end the tag.
INSTANTIATE_TEST_SUITE_P(
    TagsAndBlanks, HtmlPlainTextTest,
    ::testing::Values(
        MarkupCase{"<p>Cod &amp; chips</p>", "Cod & chips"},
        MarkupCase{"<p>Goblins</p>\n<p>(2d4)</p>", "Goblins (2d4)"},
        MarkupCase{"Go<strong>blin</strong>s", "Goblins"},
        MarkupCase{"one<br>two<br/>three", "one two three"},
        MarkupCase{"  a \t\r\n  b  ", "a b"},
        MarkupCase{"<a href=\"x\" title='1 > 0'>link</a>", "link"},
        MarkupCase{"<!-- a <p> note -->kept", "kept"},
        MarkupCase{"3 < 4 and 5 <= 6", "3 < 4 and 5 <= 6"},
        MarkupCase{"&lt;p&gt; is a tag", "<p> is a tag"},
        MarkupCase{"&nbsp;x&#32;&#32;y", "\xC2\xA0x  y"},
        MarkupCase{"<p>cut short", "cut short"}, MarkupCase{"<p", ""}));

class EntityTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(EntityTest, DecodesWithoutMakingControls) {
  EXPECT_EQ(DecodeEntities(GetParam().markup), GetParam().text);
}

// A tab is kept, but a line feed becomes its picture, U+240A. The number of 14 nines is there for
// overflow: it must give U+FFFD and not wrap round to some character. In "&&amp;" the first "&"
// stays and the second still starts an entity.
INSTANTIATE_TEST_SUITE_P(
    References, EntityTest,
    ::testing::Values(
        MarkupCase{"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        MarkupCase{"caf&eacute; &mdash; &hellip;",
                   "caf\xC3\xA9 \xE2\x80\x94 \xE2\x80\xA6"},
        MarkupCase{"&#65;&#x42;&#X43;", "ABC"},
        MarkupCase{"&#x1F600;", "\xF0\x9F\x98\x80"},
        MarkupCase{"tab&#9;kept", "tab\tkept"},
        // Controls become their pictures; the rest that stands for no
        // character becomes U+FFFD.
        MarkupCase{"bell&#7; esc&#x1b; del&#127;",
                   "bell\xE2\x90\x87 esc\xE2\x90\x9B del\xE2\x90\xA1"},
        MarkupCase{"&#10;", "\xE2\x90\x8A"},
        // The bidirectional controls would reorder the text around them.
        MarkupCase{"a&#x202E;b&#8234;c&#x2066;d&#x2069;e",
                   "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD"
                   "c\xEF\xBF\xBD"
                   "d\xEF\xBF\xBD"
                   "e"},
        MarkupCase{"&#x2029;&#x206A;", "\xE2\x80\xA9\xE2\x81\xAA"},
        MarkupCase{"&#0;&#xD800;&#x110000;&#150;&#99999999999999;",
                   "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                   "\xEF\xBF\xBD"},
        // Not entities: they stay as written.
        MarkupCase{"&amp &unknown; & x &#; &#x; &#12a;",
                   "&amp &unknown; & x &#; &#x; &#12a;"},
        MarkupCase{"&&amp;", "&&"}));

class EnricherLabelsTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(EnricherLabelsTest, ReadsAsTheTabletopShowsIt) {
  EXPECT_EQ(EnricherLabels(GetParam().markup), GetParam().text);
}

// A label wins over the id; an empty one counts as none. Without a label
// "JournalEntry.j1.JournalEntryPage.p2#the-ford" loses the part from "#" and then all up to the
// last dot, which leaves "p2". "pack." has nothing after its dot and is shown whole. An "@" right
// after a letter, as in a mail address, starts no enricher, and an unclosed label stays as text
// after the id's last part.
INSTANTIATE_TEST_SUITE_P(
    Foundry, EnricherLabelsTest,
    ::testing::Values(
        MarkupCase{"@UUID[Compendium.dnd5e.monsters.Actor.abc]{a goblin boss}",
                   "a goblin boss"},
        MarkupCase{"Meet @Actor[Actor.k2]{Vos} and @Item[Item.rope]{Rope}.",
                   "Meet Vos and Rope."},
        MarkupCase{"@Check[dex]{DC 15 Dexterity} or @Damage[2d6 fire]",
                   "DC 15 Dexterity or 2d6 fire"},
        // Without a label, the last part of the id, before a place in it.
        MarkupCase{"to @UUID[Compendium.world.scenes.Scene.OldMill]",
                   "to OldMill"},
        MarkupCase{"@UUID[JournalEntry.j1.JournalEntryPage.p2#the-ford]", "p2"},
        MarkupCase{"@Compendium[pack.]{}", "pack."},
        // What is no enricher stays as written.
        MarkupCase{"ann@example.org[1]{x}", "ann@example.org[1]{x}"},
        MarkupCase{"@ [x] @1[x] @UUID[] @UUID[open",
                   "@ [x] @1[x] @UUID[] @UUID[open"},
        MarkupCase{"@UUID[a.b]{open", "b{open"},
        MarkupCase{"@@UUID[a.b]{c}@", "@c@"}));

}  // namespace
