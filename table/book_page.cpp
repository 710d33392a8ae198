/*
 * Builds the HTML of a table book as one string from sections already read and laid out. BookPage
 * drives the rest: it settles whether the book rolls, writes the head with its content policy,
 * sorts pointers to the sections with BookOrder, and gives them to BookIndex and then one by one
 * to BookSectionHtml. Links meet their targets because the index, the sections and the nested
 * results all write the same BookSection id, which must be set beforehand. Nothing is kept between
 * calls; the sorted pointers and the path map point into the caller's Book.
 */
#include "table/book_page.h"

#include <algorithm>
#include <cstdint>

#include "table/brackets.h"
#include "table/range_text.h"
#include "table/table_web.h"
#include "toolkit/path_text.h"
#include "toolkit/strings.h"

namespace {

// The ids of the page's own parts, which no section takes.
const std::set<std::string, std::less<>> kPageIds = {
    "index", "rolls", "log", "unreadable", "book-data", "book-title"};

using ByPath = std::map<std::string, const BookSection*, std::less<>>;

// A title of spaces alone counts as none and the file's stem stands in for it, or the index would
// get a link that shows nothing to click.
std::string ShownTitle(const BookSection& section) {
  if (section.table.title.find_first_not_of(' ') != std::string::npos)
    return section.table.title;
  return std::string(StemOf(section.path));
}

// A table without dice of its own is named by its die: 20 gives "d20".
std::string DiceName(const ExportTable& table) {
  return table.dice_name.empty() ? "d" + std::to_string(table.die)
                                 : table.dice_name;
}

// A formula as a reader writes it: "3d6*10" reads "3d6×10".
std::string ReadableFormula(std::string_view formula) {
  std::string readable;
  for (const char c : formula) {
    if (c == '*')
      readable += "\u00D7";
    else
      readable += c;
  }
  return readable;
}

bool SameFolder(const BookSection* one, const BookSection* other) {
  return one->folder == other->folder;
}

}  // namespace

// "Road & River!" gives "Road-River-": the space, "&" and space make one dash, the "!" another.
// The other functions put ids into attributes and links unescaped, so a character added to the
// kept set must need no escaping in HTML.
std::string SectionId(std::string_view stem, std::set<std::string>& taken) {
  std::string id;
  bool joined = false;
  for (const char c : stem) {
    // The test is by byte and ASCII only, so a letter of several UTF-8 bytes becomes one dash, not
    // several.
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                      c == '.';
    if (kept) {
      id += c;
      joined = false;
    } else if (!joined) {
      id += '-';
      joined = true;
    }
  }
  if (id.empty() || id == "-") id = "table";
  std::string candidate = id;
  // The number goes after `id`, not after the last candidate: with "road" and "road-2" taken, the
  // next is "road-3". A file named "index" gets "index-2", since the page uses that id itself.
  for (int number = 2; taken.count(candidate) > 0 || kPageIds.count(candidate);
       ++number)
    candidate = id + "-" + std::to_string(number);
  taken.insert(candidate);
  return candidate;
}

// The result points into `sections`, which must outlive it and not grow or move meanwhile.
std::vector<const BookSection*> BookOrder(
    const std::vector<BookSection>& sections) {
  std::vector<const BookSection*> ordered;
  for (const BookSection& section : sections) ordered.push_back(&section);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const BookSection* one, const BookSection* other) {
                     if (one->folder != other->folder) {
                       if (one->folder.empty()) return true;
                       if (other->folder.empty()) return false;
                       return one->folder < other->folder;
                     }
                     const std::string one_title = LowerCase(ShownTitle(*one));
                     const std::string other_title =
                         LowerCase(ShownTitle(*other));
                     if (one_title != other_title)
                       return one_title < other_title;
                     // Paths settle equal titles, so the order does not hang on the order in which
                     // the files were found.
                     return one->path < other->path;
                   });
  return ordered;
}

// Only neighbours are compared, so the sections must come sorted by folder; an unsorted list would
// give a folder several headings and lists.
std::string BookIndex(const std::vector<const BookSection*>& ordered) {
  std::string html =
      "<nav id=\"index\" aria-labelledby=\"index-head\">\n"
      "<h2 id=\"index-head\">Index</h2>\n";
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const BookSection& section = *ordered[i];
    // A new folder closes the list before it and opens its own. The book's own folder gets a list
    // without a heading.
    if (i == 0 || !SameFolder(ordered[i - 1], ordered[i])) {
      if (i > 0) html += "</ul>\n";
      if (!section.folder.empty())
        html += "<h3>" + HtmlEscaped(section.folder + "/") + "</h3>\n";
      html += "<ul>\n";
    }
    html += "<li><a href=\"#" + section.id + "\">" +
            HtmlEscaped(ShownTitle(section)) + "</a></li>\n";
  }
  if (!ordered.empty()) html += "</ul>\n";
  return html + "</nav>\n";
}

std::string BookResultHtml(std::string_view text, std::string_view path,
                           const ByPath& by_path) {
  std::string html;
  for (const BracketPart& part : SplitBrackets(text)) {
    switch (part.kind) {
      case BracketPart::Kind::kText:
        html += HtmlEscaped(part.text);
        break;
      case BracketPart::Kind::kFormula:
        html += "<span class=\"formula\">" +
                HtmlEscaped(ReadableFormula(part.text)) + "</span>";
        break;
      case BracketPart::Kind::kTable: {
        // The name in the brackets is resolved from the path of the table that holds it, so the
        // same name can mean different files in different folders.
        const auto nested = by_path.find(NestedPath(path, part.text));
        if (nested == by_path.end()) {
          // A table that is not in the book stays visible with its brackets, as text and not as a
          // dead link.
          html += "<span class=\"missing\">" +
                  HtmlEscaped("[[" + part.text + "]]") + "</span>";
          break;
        }
        html += "<a class=\"nested\" href=\"#" + nested->second->id + "\">" +
                HtmlEscaped(ShownTitle(*nested->second)) + "</a>";
        break;
      }
    }
  }
  return html;
}

std::string BookSectionHtml(const BookSection& section, const ByPath& by_path,
                            bool rolls) {
  const std::string dice = HtmlEscaped(DiceName(section.table));
  std::string html = "<section class=\"table\" id=\"" + section.id +
                     "\">\n<h2>" + HtmlEscaped(ShownTitle(section)) +
                     "</h2>\n<p class=\"about\"><span class=\"dice\">" + dice +
                     "</span> <span class=\"file\">" +
                     HtmlEscaped(section.path) + "</span></p>\n";
  // The controls are written hidden, so a reader whose browser runs no script sees no button that
  // does nothing.
  if (rolls && section.problems.empty())
    html +=
        "<p class=\"roller\" hidden><button type=\"button\" "
        "class=\"roll\">Roll</button> <label><input type=\"checkbox\" "
        "class=\"unique\"> each result once</label></p>\n";
  for (const std::string& problem : section.problems)
    html += "<p class=\"problem\">Does not roll: " + HtmlEscaped(problem) +
            "</p>\n";
  html += "<table>\n<thead><tr><th scope=\"col\" class=\"die\">" + dice +
          "</th><th scope=\"col\">Result</th></tr></thead>\n<tbody>\n";
  for (const ExportRow& row : section.table.rows) {
    html += "<tr><td class=\"die\">" +
            RangeText(row.range, RangeNumbers::kDigits) + "</td><td>" +
            BookResultHtml(row.text, section.path, by_path) + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n</section>\n";
}

// Digits are taken in pairs: an odd last one is dropped, and a character that is no hex digit
// counts as 0. "4d616e" gives "TWFu".
std::string HexToBase64(std::string_view hex) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto nibble = [](char c) -> unsigned {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return 0;
  };
  std::vector<unsigned> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
  std::string base64;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    // Three bytes make 24 bits, read as four 6-bit digits. Missing bytes count as 0 and their
    // digits become "=": "4d" alone gives "TQ==".
    const unsigned group = bytes[i] << 16 | (left > 1 ? bytes[i + 1] << 8 : 0) |
                           (left > 2 ? bytes[i + 2] : 0);
    base64 += kDigits[group >> 18 & 63];
    base64 += kDigits[group >> 12 & 63];
    base64 += left > 1 ? kDigits[group >> 6 & 63] : '=';
    base64 += left > 2 ? kDigits[group & 63] : '=';
  }
  return base64;
}

std::string BookPage(const Book& book, const BookAssets& assets) {
  // Script and data are of use only together, so this one flag governs the script's policy, the
  // log, the Roll controls and the script elements.
  const bool rolls = !assets.script.empty() && !book.roll_data.empty();
  const std::string title = HtmlEscaped(book.title);
  // A digest covers the exact text between the tags, so the style and the script must go in
  // without even an added line break, or the browser refuses them.
  std::string policy = "default-src 'none'; style-src 'sha256-" +
                       std::string(assets.style_sha256) + "'";
  if (rolls)
    policy += "; script-src 'sha256-" + std::string(assets.script_sha256) +
              "' 'wasm-unsafe-eval'";
  policy += "; base-uri 'none'; form-action 'none'";
  std::string page =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
      policy +
      "\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n"
      "<title>" +
      title + "</title>\n<style>" + std::string(assets.style) +
      "</style>\n</head>\n<body>\n<header>\n<h1 id=\"book-title\">" + title +
      "</h1>\n</header>\n";
  const std::vector<const BookSection*> ordered = BookOrder(book.sections);
  page += BookIndex(ordered);
  if (rolls)
    page +=
        "<section id=\"rolls\" hidden>\n<h2>Rolls</h2>\n<ol "
        "id=\"log\" reversed></ol>\n</section>\n";
  ByPath by_path;
  // The map is complete before a section is written, because a result may link to a section
  // further on. Of two sections with one path, the first is found.
  for (const BookSection& section : book.sections)
    by_path.emplace(section.path, &section);
  page += "<main>\n";
  for (const BookSection* section : ordered)
    page += BookSectionHtml(*section, by_path, rolls);
  page += "</main>\n";
  if (!book.unreadable.empty()) {
    page +=
        "<section id=\"unreadable\">\n<h2>Tables that cannot be "
        "read</h2>\n<ul>\n";
    for (const BookProblem& problem : book.unreadable) {
      page += "<li><span class=\"file\">" + HtmlEscaped(problem.path) +
              "</span>\n<ul>\n";
      for (const std::string& line : problem.problems)
        page += "<li>" + HtmlEscaped(line) + "</li>\n";
      page += "</ul>\n</li>\n";
    }
    page += "</ul>\n</section>\n";
  }
  // The data comes before the script so that it is already in the document when the script runs.
  // It goes in unescaped, since a script element's text has no character references; BookRollData
  // has escaped "<" in its own way.
  if (rolls)
    page += "<script type=\"text/plain\" id=\"book-data\">" + book.roll_data +
            "</script>\n<script>" + std::string(assets.script) + "</script>\n";
  return page + "</body>\n</html>\n";
}
