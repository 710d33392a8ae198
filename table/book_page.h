// A table book: many tables in one HTML5 page that prints as a book, with
// an index, a section per table and the nested tables as links, and that
// rolls offline when the page carries its script.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "table/export_formats.h"

// A table of the book, laid on its die as export lays it.
struct BookSection {
  std::string id;      // its section's id, from its file's name
  std::string path;    // its file from the book's folder, as the page names it
  std::string folder;  // the folder of `path`, "" for the book's own
  ExportTable table;   // the texts as written, brackets and all
  // Why its Roll button cannot roll it, as "FILE:LINE: message"; empty when
  // it rolls.
  std::vector<std::string> problems;
};

// A table that cannot be read, with the problems that check tells.
struct BookProblem {
  std::string path;
  std::vector<std::string> problems;
};

struct Book {
  std::string title;
  std::vector<BookSection> sections;  // in any order
  std::vector<BookProblem> unreadable;
  std::string roll_data;  // BookRollData's, or "" for a book that only prints
};

// The page's one style sheet and one script, which its Content-Security-
// Policy allows by their SHA-256 digests (base64). An empty script makes a
// book that prints and does not roll.
struct BookAssets {
  std::string_view style;
  std::string_view style_sha256;
  std::string_view script;
  std::string_view script_sha256;
};

// The whole page. Every text is escaped; the only links are those to the
// page's own sections.
std::string BookPage(const Book& book, const BookAssets& assets);

// The parts, for their tests.

// A section id from a file's name: its letters, digits, "-", "_" and "."
// kept, each run of other characters one "-", "table" for nothing left; a
// number after it ("road-2") when `taken` holds it already. Adds it to
// `taken`.
std::string SectionId(std::string_view stem, std::set<std::string>& taken);

// The order of the book: by folder, the book's own first, then by title
// (letters in either case alike), then by path.
std::vector<const BookSection*> BookOrder(
    const std::vector<BookSection>& sections);

// The index: each folder's tables, each title a link to its section.
std::string BookIndex(const std::vector<const BookSection*>& ordered);

// A result's text as the book shows it: a formula as written with "×" for
// "*", a nested table as a link to its section named by its title; `by_path`
// finds a section by its path.
std::string BookResultHtml(
    std::string_view text, std::string_view path,
    const std::map<std::string, const BookSection*, std::less<>>& by_path);

// A table's section: its title, dice, Roll controls and rows.
std::string BookSectionHtml(
    const BookSection& section,
    const std::map<std::string, const BookSection*, std::less<>>& by_path,
    bool rolls);

// A digest given as hexadecimal digits in base64, as a policy names it.
std::string HexToBase64(std::string_view hex);
