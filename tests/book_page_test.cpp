/*
 * Checks the HTML that a book of tables becomes, from the small parts up to the whole page:
 * section ids, order and index, single results, sections, then the page with its policy and
 * digests. Most expectations are exact strings, so a change of markup, even of a line end, has to
 * be made here too. Section() builds the tables for the tests, and HostileBook() joins some of
 * them into a book whose texts try to become markup.
 */
#include "table/book_page.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Gives each text one value of the die, from 1 up, so two texts make a d2 with the ranges 1-1 and
// 2-2. A test that needs wider ranges changes the rows and the die afterwards, and both have to
// agree.
BookSection Section(const std::string& path, const std::string& title,
                    const std::vector<std::string>& texts = {"A result"}) {
  BookSection section;
  section.path = path;
  const std::size_t slash = path.rfind('/');
  section.folder = slash == std::string::npos ? "" : path.substr(0, slash);
  const std::size_t dot = path.rfind('.');
  // Works without a folder too, because the unsigned arithmetic wraps. For "road.tin" slash is
  // npos, so slash + 1 is 0 and the length is dot - npos - 1 = 4, which gives "road". For
  // "sub/gems.tin" slash is 3 and dot is 8, so four characters from 4 give "gems". The path needs
  // an extension.
  section.id = path.substr(slash + 1, dot - slash - 1);
  section.table.title = title;
  section.table.die = static_cast<int>(texts.size());
  int value = 1;
  for (const std::string& text : texts) {
    ExportRow row;
    row.range = {value, value};
    row.text = text;
    section.table.rows.push_back(row);
    ++value;
  }
  return section;
}

using ByPath = std::map<std::string, const BookSection*, std::less<>>;

// ---- Section ids

struct IdCase {
  std::vector<std::string> stems;  // given in turn
  std::string last;                // the id the last one gets
};

// GoogleTest prints a parameter through this operator, so a failure shows the stems and not the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const IdCase& c) {
  for (const std::string& stem : c.stems) out << "\"" << stem << "\" ";
  return out;
}

class SectionIdTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(SectionIdTest, FromTheFileNameAndUnique) {
  // One set serves the whole case, since SectionId finds a repeat by what earlier calls left in
  // it: the third "road" becomes "road-3". It starts empty, so "index" turning into "index-2"
  // shows that the page's own ids are kept back by SectionId and not by the caller.
  std::set<std::string> taken;
  std::string id;
  for (const std::string& stem : GetParam().stems) id = SectionId(stem, taken);
  EXPECT_EQ(id, GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SectionIdTest,
    ::testing::Values(IdCase{{"road"}, "road"},
                      IdCase{{"Tavern Names"}, "Tavern-Names"},
                      IdCase{{"a  b!?c"}, "a-b-c"},
                      IdCase{{"gems.v2_old"}, "gems.v2_old"},
                      IdCase{{""}, "table"}, IdCase{{"\xC3\xA9"}, "table"},
                      IdCase{{"road", "road", "road"}, "road-3"},
                      // The page's own parts keep their ids.
                      IdCase{{"index"}, "index-2"}, IdCase{{"log"}, "log-2"},
                      // A name that stands for a fragment's field is text.
                      IdCase{{"roll=x&seed=1"}, "roll-x-seed-1"}));

// ---- The order and the index

TEST(BookOrderTest, TheBookFolderFirstThenByFolderThenTitleInEitherCase) {
  // Given out of order, so that each rule decides something. "gamma" and "Gamma" are equal when
  // case is ignored, so c.tin comes before f.tin; by character code "Gamma" would come first.
  // "Delta" comes before "Beta" because folder a/ goes before z/ whatever the titles are. The
  // vector has to outlive the order, which holds pointers to its sections.
  const std::vector<BookSection> sections = {
      Section("z/b.tin", "Beta"),  Section("c.tin", "gamma"),
      Section("a/d.tin", "Delta"), Section("e.tin", "Alpha"),
      Section("blank.tin", "   "), Section("f.tin", "Gamma")};
  std::vector<std::string> paths;
  for (const BookSection* section : BookOrder(sections))
    paths.push_back(section->path);
  // A blank title is the file's name; equal titles go by path.
  EXPECT_EQ(paths, (std::vector<std::string>{"e.tin", "blank.tin", "c.tin",
                                             "f.tin", "a/d.tin", "z/b.tin"}));
}

TEST(BookIndexTest, GroupsByFolderWithEachTitleALinkToItsSection) {
  const std::vector<BookSection> sections = {
      Section("road.tin", "Road & <Way>"), Section("sub/gems.tin", "Gems"),
      Section("sub/ores.tin", "Ores")};
  const std::string index = BookIndex(BookOrder(sections));
  // The book folder's own group has no heading, while a subfolder's group is headed by its path.
  // Links use the section's id, not its file path, and the title is escaped inside the link.
  EXPECT_EQ(index,
            "<nav id=\"index\" aria-labelledby=\"index-head\">\n"
            "<h2 id=\"index-head\">Index</h2>\n"
            "<ul>\n"
            "<li><a href=\"#road\">Road &amp; &lt;Way&gt;</a></li>\n"
            "</ul>\n"
            "<h3>sub/</h3>\n"
            "<ul>\n"
            "<li><a href=\"#gems\">Gems</a></li>\n"
            "<li><a href=\"#ores\">Ores</a></li>\n"
            "</ul>\n"
            "</nav>\n");
}

// ---- Results: formulas, nested tables, hostile text

struct ResultCase {
  std::string text;
  std::string path;  // of the table that holds it
  std::string html;
};

std::ostream& operator<<(std::ostream& out, const ResultCase& c) {
  return out << "\"" << c.text << "\" in " << c.path;
}

class BookResultTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(BookResultTest, AsTheBookShowsIt) {
  // One table lies in the book folder and one in a subfolder, so a name has to be resolved before
  // it is looked up. From deep/mine.tin, "../gems.tin" leads to gems.tin and "ores.tin" to
  // deep/ores.tin. The map holds pointers, so both sections have to stay alive through the call.
  const BookSection gems = Section("gems.tin", "Gems <rare>");
  const BookSection ores = Section("deep/ores.tin", "Ores");
  const ByPath by_path = {{gems.path, &gems}, {ores.path, &ores}};
  EXPECT_EQ(BookResultHtml(GetParam().text, GetParam().path, by_path),
            GetParam().html);
}

// The cases cover a formula, a link to a table, a name that is not in the map, an unclosed bracket
// that stays text, and markup that has to come out escaped. Spaces inside the brackets are
// dropped, and the star of a formula is shown as a multiplication sign.
INSTANTIATE_TEST_SUITE_P(
    Texts, BookResultTest,
    ::testing::Values(
        ResultCase{"[[3d6*10]] gp", "road.tin",
                   "<span class=\"formula\">3d6\u00D710</span> gp"},
        ResultCase{"[[ 2d4 ]] goblins", "road.tin",
                   "<span class=\"formula\">2d4</span> goblins"},
        ResultCase{"A [[gems.tin]] here", "road.tin",
                   "A <a class=\"nested\" href=\"#gems\">Gems &lt;rare&gt;</a>"
                   " here"},
        // Found from the folder of the table that names it.
        ResultCase{"[[../gems.tin]] or [[ores.tin]]", "deep/mine.tin",
                   "<a class=\"nested\" href=\"#gems\">Gems &lt;rare&gt;</a> "
                   "or <a class=\"nested\" href=\"#ores\">Ores</a>"},
        ResultCase{"[[lost.tin]]", "road.tin",
                   "<span class=\"missing\">[[lost.tin]]</span>"},
        ResultCase{"[[2d6", "road.tin", "[[2d6"},
        ResultCase{"<script>alert(1)</script>", "road.tin",
                   "&lt;script&gt;alert(1)&lt;/script&gt;"},
        ResultCase{"<img src=x onerror=\"alert(1)\">", "road.tin",
                   "&lt;img src=x onerror=&quot;alert(1)&quot;&gt;"},
        ResultCase{"<a href=\"javascript:alert(1)\">x</a>", "road.tin",
                   "&lt;a href=&quot;javascript:alert(1)&quot;&gt;x&lt;/"
                   "a&gt;"},
        // Control codes show as their pictures, as in the other formats.
        ResultCase{"bell\x07 esc\x1B", "road.tin", "bell\u2407 esc\u241B"}));

// ---- Sections

TEST(BookSectionTest, TitleDiceRangesAndTheRollControlsWhenItRolls) {
  BookSection section = Section("road.tin", "Road", {"One", "Two"});
  // Section() gave a d2, so the second row is widened to 2-6 and the die raised to 6 to match. The
  // table then shows both forms of a range: a lone "1" and "2-6".
  section.table.rows[1].range = {2, 6};
  section.table.die = 6;
  const ByPath by_path = {{section.path, &section}};
  const std::string html = BookSectionHtml(section, by_path, true);
  EXPECT_EQ(html,
            "<section class=\"table\" id=\"road\">\n"
            "<h2>Road</h2>\n"
            "<p class=\"about\"><span class=\"dice\">d6</span> <span "
            "class=\"file\">road.tin</span></p>\n"
            "<p class=\"roller\" hidden><button type=\"button\" "
            "class=\"roll\">Roll</button> <label><input type=\"checkbox\" "
            "class=\"unique\"> each result once</label></p>\n"
            "<table>\n"
            "<thead><tr><th scope=\"col\" class=\"die\">d6</th><th "
            "scope=\"col\">Result</th></tr></thead>\n"
            "<tbody>\n"
            "<tr><td class=\"die\">1</td><td>One</td></tr>\n"
            "<tr><td class=\"die\">2-6</td><td>Two</td></tr>\n"
            "</tbody>\n"
            "</table>\n"
            "</section>\n");
}

TEST(BookSectionTest, DiceByNameAndAProblemInPlaceOfTheControls) {
  BookSection section = Section("two.tin", "Two dice", {"Low", "High"});
  // The name takes the place of the "d2" that the die of two results would give, in the line under
  // the title and in the head of the table alike.
  section.table.dice_name = "2d6";
  section.problems = {"two.tin:3: [[x.tin]]: x.tin <gone>"};
  const ByPath by_path = {{section.path, &section}};
  const std::string html = BookSectionHtml(section, by_path, true);
  EXPECT_NE(html.find("<span class=\"dice\">2d6</span>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"col\" class=\"die\">2d6</th>"),
            std::string::npos);
  EXPECT_NE(html.find("<p class=\"problem\">Does not roll: two.tin:3: "
                      "[[x.tin]]: x.tin &lt;gone&gt;</p>"),
            std::string::npos);
  // The last argument is true here as in the test above, so it is the problem that removes the
  // roll controls.
  EXPECT_EQ(html.find("class=\"roller\""), std::string::npos);
}

// ---- The whole page

constexpr BookAssets kAssets = {"\nbody{}\n", "STYLEDIGEST", "go();",
                                "SCRIPTDIGEST"};

// Puts markup into each kind of text that a book takes from its tables: the book's title, a
// section's title, results, and the path and problem of an unreadable file. One well-formed table
// goes with them, so that the page also has an ordinary section.
Book HostileBook() {
  Book book;
  book.title = "<script>alert('title')</script>";
  book.sections = {Section("evil.tin", "<img src=x onerror=alert(1)>",
                           {"<script>alert(2)</script>",
                            "<a href=\"javascript:alert(3)\">click</a>"}),
                   Section("gems.tin", "Gems")};
  book.unreadable = {{"bad<1>.tin", {"bad<1>.tin:2: entry 1 has no shares"}}};
  book.roll_data = "dicewright-book 1\n";
  return book;
}

TEST(BookPageTest, ThePolicyAllowsTheOneStyleAndScriptByTheirDigests) {
  const std::string page = BookPage(HostileBook(), kAssets);
  // The digests are plain words, which shows that the page copies them from the assets and does
  // not work them out. 'wasm-unsafe-eval' lets the script compile WebAssembly without allowing
  // eval of JavaScript.
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" "
                      "content=\"default-src 'none'; style-src "
                      "'sha256-STYLEDIGEST'; script-src 'sha256-SCRIPTDIGEST' "
                      "'wasm-unsafe-eval'; base-uri 'none'; form-action "
                      "'none'\">"),
            std::string::npos);
  // A browser hashes the exact text between the tags, so the style's own line breaks have to stay
  // and nothing may be added around it. One extra space would make the digest wrong and the
  // browser would drop the style.
  EXPECT_NE(page.find("<style>\nbody{}\n</style>"), std::string::npos);
  EXPECT_NE(page.find("<script>go();</script>"), std::string::npos);
  // A script element of type text/plain is data that the browser does not run, so it needs no
  // digest in the policy.
  EXPECT_NE(page.find("<script type=\"text/plain\" id=\"book-data\">"
                      "dicewright-book 1\n</script>"),
            std::string::npos);
}

TEST(BookPageTest, AHostileTableMakesNoElementNoHandlerAndNoLinkOut) {
  const std::string page = BookPage(HostileBook(), kAssets);
  // Only the page's own two scripts, and no handler attribute anywhere.
  const std::regex script("<script");
  // The two are the book's data and the script itself. An escaped "&lt;script" does not match, so
  // a third match would mean that a title or a result had become an element.
  EXPECT_EQ(
      std::distance(std::sregex_iterator(page.begin(), page.end(), script),
                    std::sregex_iterator()),
      2);
  // [^>]* keeps a match inside a single tag. The escaped "onerror=" of a title stands after the
  // ">" of the tag before it, so it does not count, while the same words inside a real tag would.
  EXPECT_FALSE(std::regex_search(page, std::regex("<[^>]*\\son[a-z]+=")));
  EXPECT_EQ(page.find("<img"), std::string::npos);
  // Every link leads to a part of the page.
  const std::regex href("href=\"([^\"]*)\"");
  // The iterator keeps a pointer to the regex, which is why that is a named variable and not a
  // temporary. An escaped href=&quot; in a result does not match the pattern, so the loop sees the
  // links that the page itself makes.
  for (auto link = std::sregex_iterator(page.begin(), page.end(), href);
       link != std::sregex_iterator(); ++link)
    EXPECT_EQ((*link)[1].str().substr(0, 1), "#") << (*link)[1];
  EXPECT_NE(page.find("<title>&lt;script&gt;alert('title')&lt;/"
                      "script&gt;</title>"),
            std::string::npos);
}

TEST(BookPageTest, UnreadableTablesAreListedAtTheEnd) {
  const std::string page = BookPage(HostileBook(), kAssets);
  const std::size_t listed = page.find(
      "<section id=\"unreadable\">\n<h2>Tables that cannot be read</h2>\n"
      "<ul>\n<li><span class=\"file\">bad&lt;1&gt;.tin</span>\n<ul>\n"
      "<li>bad&lt;1&gt;.tin:2: entry 1 has no shares</li>\n</ul>\n</li>\n"
      "</ul>\n</section>\n");
  // Has to stop the test here: npos is greater than any position, so the comparison below would
  // pass on a page with no such list.
  ASSERT_NE(listed, std::string::npos);
  EXPECT_GT(listed, page.find("</main>"));
}

TEST(BookPageTest, WithoutAScriptThePagePrintsAndHasNoRollingAtAll) {
  BookAssets assets = kAssets;
  // An empty script is what turns rolling off. The book still has its roll_data, yet the data
  // element has to go as well, together with the script-src of the policy, the controls of each
  // section and the list of rolls.
  assets.script = "";
  const std::string page = BookPage(HostileBook(), assets);
  EXPECT_EQ(page.find("script-src"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("class=\"roller\""), std::string::npos);
  EXPECT_EQ(page.find("id=\"rolls\""), std::string::npos);
  EXPECT_NE(page.find("<section class=\"table\" id=\"gems\">"),
            std::string::npos);
}

// ---- The digests

TEST(HexToBase64Test, TheDigestsThatAPolicyNames) {
  // SHA-256 of "" and of "abc".
  EXPECT_EQ(HexToBase64("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca49"
                        "5991b7852b855"),
            "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
  // The same conversion from capital hex digits; the digest of "" above is in small ones.
  EXPECT_EQ(HexToBase64("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB41"
                        "0FF61F20015AD"),
            "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
  // One byte leaves two groups of six bits, 111111 and 110000, which are "/" and "w"; two signs of
  // padding fill the four.
  EXPECT_EQ(HexToBase64("ff"), "/w==");
  // Two bytes leave three groups, 111111, 111110 and 111000, which are 63, 62 and 56: "/", "+" and
  // "4". The case holds both signs that differ in the URL form of Base64.
  EXPECT_EQ(HexToBase64("ffee"), "/+4=");
}

}  // namespace
