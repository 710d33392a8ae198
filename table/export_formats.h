// The generated table in the forms the command line exports besides the two
// files of the interactive writers (table/table_files.h): a web page, a
// Markdown table, a CSV file and a virtual tabletop's roll table, which
// carry the full texts.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/die_ranges.h"
#include "toolkit/text.h"

struct ExportRow {
  DieRange range;
  std::string text;  // the whole result
  float shares = 0;
  // Set for the dice of --dice, whose values are not 1 to the die each
  // equally likely: the row's exact chance in percent and its number of
  // values.
  std::string chance{};
  int weight = 0;
};

struct ExportTable {
  std::string title;  // the whole title
  int die = 0;
  std::vector<ExportRow> rows;
  // Set for the dice of --dice: the die column's head ("2d6", "d66") and
  // the formula that a virtual tabletop rolls for them.
  std::string dice_name{};
  std::string dice_formula{};
  // What a virtual tabletop calls the table when its title is blank: the
  // name of the file it came from.
  std::string untitled_name{};
  // The encoding of the file the table was read from, which its .TXT file
  // keeps; every other format is UTF-8.
  Encoding encoding = Encoding::kUtf8;
};

// Where a format's text goes as it is made. Kept whole by default; given a
// `deliver`, the text made so far is handed on whenever a row ends it past
// kPieceSize, so that the text of a large table is never held whole and
// its pages are used again for each piece.
class FormatOutput {
 public:
  using Deliver = std::function<void(std::string_view)>;
  static constexpr std::size_t kPieceSize = 16384;

  FormatOutput() = default;
  explicit FormatOutput(Deliver deliver) : deliver_(std::move(deliver)) {}

  bool pieced() const { return static_cast<bool>(deliver_); }
  // The text made and not yet handed on: the format appends to it.
  std::string& text() { return text_; }
  // Room for `bytes` more; when pieced, for no more than a piece and a row.
  void Expect(std::size_t bytes);
  // A row has ended.
  void RowEnded();
  // Hands on what is left, and gives what was kept (all of the text when
  // nothing was handed on).
  std::string Finish();

 private:
  Deliver deliver_;
  std::string text_;
};

// A UTF-8 page of today's web: the title as heading and caption, a head and
// a body of rows, a small stylesheet with print rules; every text escaped.
std::string HtmlPage(const ExportTable& table);
void HtmlPage(const ExportTable& table, FormatOutput& out);
// A GitHub-flavoured Markdown heading and pipe table, "| d100 | Result |".
std::string MarkdownTable(const ExportTable& table);
void MarkdownTable(const ExportTable& table, FormatOutput& out);
// RFC 4180: "low,high,result,shares,chance", CR LF line ends.
std::string CsvTable(const ExportTable& table);
void CsvTable(const ExportTable& table, FormatOutput& out);
// A roll table as Foundry VTT's "Import Data" reads it, named by the title
// or, when that is blank, by untitled_name.
std::string FoundryJson(const ExportTable& table);
void FoundryJson(const ExportTable& table, FormatOutput& out);

// What a terminal would act on instead of showing, and what reorders the
// text around it: C0 codes, DEL, C1 codes (U+0080 to U+009F) and the
// bidirectional embeddings, overrides and isolates (U+202A to U+202E,
// U+2066 to U+2069).
inline bool IsTerminalControl(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) ||
         (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}
// The visible form of such a code: C0 and DEL as their Unicode control
// pictures ("\u241B" for ESC), every other one as "<U+009B>".
std::string VisibleControl(char32_t code);
// The text with each of those codes in its visible form, for a terminal: a
// stray byte (a path that is not UTF-8) shows as its code page 437 letter.
std::string VisibleText(std::string_view text);
// The same for the lines of a file: LF and CR LF stay line ends.
std::string VisibleLines(std::string_view text);

// The parts, for their tests.
// The range's share of the die in percent, at most six decimals, without
// trailing zeros: "70", "16.666667", "0.00001".
std::string ChanceText(int width, int die);
// The shortest decimal text without exponent that reads back as the same
// single: "70", "1.5", "50000000".
std::string ShareText(float shares);
std::string HtmlEscaped(std::string_view text);
// The entity a page needs for "&", "<" or ">", which would otherwise start
// entities and tags; nullptr for every other character. Both HTML writers
// escape by it.
const char* HtmlEntity(char32_t code);
std::string MarkdownText(std::string_view text);
// The signs that make a spreadsheet run a cell starting with one of them as a
// formula; CsvField puts an apostrophe before such a field.
inline constexpr std::string_view kFormulaSigns = "=+-@\t\r";
std::string CsvField(std::string_view text);
std::string JsonString(std::string_view text);
