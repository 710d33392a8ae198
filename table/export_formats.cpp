#include "table/export_formats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "table/dice_curves.h"
#include "table/range_text.h"
#include "toolkit/text.h"

namespace {

// The codes whose character form the page or table shows as a picture: C0
// and DEL would break it; C1 and the bidirectional controls would act on a
// terminal that shows it, or reorder what a reader sees.
bool ShownAsPicture(char32_t code) {
  return code != '\t' && IsTerminalControl(code);
}

std::string Number(long long value) { return std::to_string(value); }

// The number appended in place, as Number writes it: a row's numbers are
// many, and each would otherwise be a string of its own.
void AppendNumber(std::string& out, long long value) {
  char digits[24];
  const std::to_chars_result end =
      std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<std::size_t>(end.ptr - digits));
}

// The bytes that may begin a character a format writes otherwise than as it
// stands: the format's own ASCII signs, the C0 codes and DEL, and the lead
// bytes of the C1 codes (0xC2) and of the bidirectional controls (0xE2).
// Every other byte, a stray one included, is copied as it is.
struct LeadBytes {
  std::array<bool, 256> special{};
  std::string_view signs;  // the format's own
};

constexpr LeadBytes SpecialLeads(std::string_view signs) {
  LeadBytes leads{{}, signs};
  for (int code = 0; code < 0x20; ++code) leads.special[code] = true;
  leads.special[0x7F] = true;
  leads.special[0xC2] = true;
  leads.special[0xE2] = true;
  for (const char sign : signs)
    leads.special[static_cast<unsigned char>(sign)] = true;
  return leads;
}

#if defined(__GNUC__)
// Sixteen bytes compared at once, in the vector registers of the target (or
// as the compiler stands in for them).
using Block = unsigned char __attribute__((vector_size(16)));
#endif

// A backslash makes any ASCII punctuation a literal character; these are
// the ones that would start a table cell, markup, HTML, an entity, a code
// span, a link, a strikethrough, a highlight or a formula.
constexpr std::string_view kMarkdownSigns = "|\\<&*_`[]~$=";
constexpr LeadBytes kMarkdownLeads = SpecialLeads(kMarkdownSigns);
constexpr LeadBytes kJsonLeads = SpecialLeads("\"\\");
constexpr LeadBytes kJsonHtmlLeads = SpecialLeads("\"\\&<>");
constexpr LeadBytes kHtmlLeads = SpecialLeads("&<>\"");

// The end of the run of plain bytes from `at`: most bytes of most texts
// are plain. With a few signs, sixteen bytes are compared with each of them
// at once; with many, the table is quicker, eight bytes at a time. Each
// format's signs are constants of its own scan.
template <const LeadBytes& kLeads>
std::size_t PlainRunEnd(std::string_view text, std::size_t at) {
#if defined(__GNUC__)
  constexpr bool kFewSigns = kLeads.signs.size() <= 5;
  while (kFewSigns && at + sizeof(Block) <= text.size()) {
    Block block;
    std::memcpy(&block, text.data() + at, sizeof block);
    auto hit =
        (block < 0x20) | (block == 0x7F) | (block == 0xC2) | (block == 0xE2);
    [&]<std::size_t... kSign>(std::index_sequence<kSign...>) {
      ((hit |= block == static_cast<unsigned char>(kLeads.signs[kSign])), ...);
    }
    (std::make_index_sequence<kLeads.signs.size()>{});
    std::uint64_t halves[2];
    std::memcpy(halves, &hit, sizeof halves);
    if ((halves[0] | halves[1]) != 0) break;
    at += sizeof(Block);
  }
#endif
  // As a number, so that eight of them are joined without a branch.
  const auto is_special = [&](std::size_t i) -> unsigned {
    return kLeads.special[static_cast<unsigned char>(text[i])];
  };
  while (at + 8 <= text.size() &&
         !(is_special(at) | is_special(at + 1) | is_special(at + 2) |
           is_special(at + 3) | is_special(at + 4) | is_special(at + 5) |
           is_special(at + 6) | is_special(at + 7)))
    at += 8;
  while (at < text.size() && !is_special(at)) ++at;
  return at;
}

// Appends the text, the runs of plain bytes in bulk and each character that
// begins with a special byte through `escape(code, bytes)`, which sees it as
// ForEachCharacter would.
template <const LeadBytes& kLeads, typename Escape>
void AppendEscaped(std::string& out, std::string_view text, Escape&& escape) {
  out.reserve(out.size() + text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t plain = PlainRunEnd<kLeads>(text, at);
    out.append(text, at, plain - at);
    if (plain == text.size()) return;
    const Character ch = CharacterAt(text, plain);
    escape(ch.code, text.substr(plain, ch.size));
    at = plain + ch.size;
  }
}

std::string DieName(int die) { return "d" + Number(die); }

std::string DieHead(const ExportTable& table) {
  return table.dice_name.empty() ? DieName(table.die) : table.dice_name;
}

std::string Chance(const ExportTable& table, const ExportRow& row) {
  return row.chance.empty() ? ChanceText(row.range.Width(), table.die)
                            : row.chance;
}

// The text escaped for Markdown, appended.
void AppendMarkdownText(std::string& out, std::string_view text) {
  AppendEscaped<kMarkdownLeads>(
      out, text, [&](char32_t code, std::string_view bytes) {
        if (code < 0x80 && kMarkdownSigns.find(static_cast<char>(code)) !=
                               std::string_view::npos) {
          out += '\\';
          out += bytes;
        } else if (ShownAsPicture(code)) {
          AppendMarkdownText(out, VisibleControl(code));
        } else {
          out += bytes;
        }
      });
}

// A heading also ends at a closing run of "#".
void AppendMarkdownHeadingText(std::string& out, std::string_view text) {
  for (const char c : MarkdownText(text)) {
    if (c == '#') out += '\\';
    out += c;
  }
}

// Markdown drops the blanks and tabs at the ends of a cell or a heading;
// written as character references they stay.
void AppendMarkdownWithEnds(std::string& out, std::string_view text,
                            void (*append)(std::string&, std::string_view)) {
  const auto references = [&out](std::string_view blanks) {
    for (const char c : blanks) out += c == '\t' ? "&#9;" : "&#32;";
  };
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    references(text);
    return;
  }
  const std::size_t last = text.find_last_not_of(" \t");
  references(text.substr(0, first));
  append(out, text.substr(first, last - first + 1));
  references(text.substr(last + 1));
}

// The text as a JSON string's contents, appended; `html_entities` also
// writes "&", "<" and ">" as the entities that a reader of HTML takes for
// those characters. True when it wrote an entity.
bool AppendJsonContents(std::string& out, std::string_view text,
                        bool html_entities) {
  bool entities = false;
  const auto write = [&](char32_t code, std::string_view bytes) {
    if (const char* entity = HtmlEntity(code)) {
      if (html_entities) {
        out += entity;
        entities = true;
        return;
      }
    }
    switch (code) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (IsTerminalControl(code)) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x",
                        static_cast<unsigned>(code));
          out += escape;
        } else {
          out += bytes;
        }
    }
  };
  // Each set of signs its own call, so that each scan knows its signs.
  if (html_entities)
    AppendEscaped<kJsonHtmlLeads>(out, text, write);
  else
    AppendEscaped<kJsonLeads>(out, text, write);
  return entities;
}

void AppendHtmlEscaped(std::string& out, std::string_view text) {
  AppendEscaped<kHtmlLeads>(out, text,
                            [&](char32_t code, std::string_view bytes) {
                              if (const char* entity = HtmlEntity(code))
                                out += entity;
                              else if (code == '"')
                                out += "&quot;";
                              else if (ShownAsPicture(code))
                                AppendHtmlEscaped(out, VisibleControl(code));
                              else
                                out += bytes;
                            });
}

// The room that a table's rows take in a format, given the room of one row
// beside its text: escapes are rare, so a text is counted at its size and
// an eighth more.
std::size_t RowsRoom(const ExportTable& table, std::size_t texts_per_row,
                     std::size_t beside) {
  std::size_t room = 0;
  for (const ExportRow& row : table.rows)
    room += texts_per_row * (row.text.size() + row.text.size() / 8) + beside;
  return room;
}

bool IsBlankText(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

const char* HtmlEntity(char32_t code) {
  switch (code) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return nullptr;
  }
}

std::string ChanceText(int width, int die) {
  return ExactChanceText(static_cast<Count>(width), static_cast<Count>(die));
}

std::string ShareText(float shares) {
  // Room for the longest: the smallest single has 45 places after the point.
  char text[64];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, shares, std::chars_format::fixed);
  return std::string(text, end.ptr);
}

std::string VisibleControl(char32_t code) {
  // C0 and DEL have pictures of their own in Unicode; the rest are named by
  // their code point, which no terminal acts on.
  if (code < 0x20) return Utf8Of(0x2400 + code);
  if (code == 0x7F) return Utf8Of(0x2421);
  char name[16];
  std::snprintf(name, sizeof name, "<U+%04X>", static_cast<unsigned>(code));
  return name;
}

std::string VisibleText(std::string_view text) {
  std::string visible;
  visible.reserve(text.size());
  ForEachCharacter(text, [&](char32_t code, std::string_view bytes) {
    if (IsTerminalControl(code))
      visible += VisibleControl(code);
    else if (bytes.size() == 1 && code >= 0x80)
      visible += Utf8Of(code);  // a stray byte, as its code page 437 letter
    else
      visible += bytes;
  });
  return visible;
}

std::string VisibleLines(std::string_view text) {
  std::string visible;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    const bool cr_lf =
        end < text.size() && !line.empty() && line.back() == '\r';
    if (cr_lf) line.remove_suffix(1);
    visible += VisibleText(line);
    if (end < text.size()) visible += cr_lf ? "\r\n" : "\n";
    at = end + 1;
  }
  return visible;
}

std::string HtmlEscaped(std::string_view text) {
  std::string html;
  AppendHtmlEscaped(html, text);
  return html;
}

std::string MarkdownText(std::string_view text) {
  std::string markdown;
  AppendMarkdownText(markdown, text);
  return markdown;
}

std::string CsvField(std::string_view text) {
  // A spreadsheet runs a cell that starts with one of these as a formula: a
  // leading apostrophe makes it show as text. A text whose own apostrophes
  // stand before one of them gets the mark too, so that reading the field
  // back takes off the mark and keeps the text's apostrophes.
  const std::size_t sign = text.find_first_not_of('\'');
  const bool formula = sign != std::string_view::npos &&
                       kFormulaSigns.find(text[sign]) != std::string_view::npos;
  if (!formula && text.find_first_of(",\"\r\n") == std::string_view::npos)
    return std::string(text);
  std::string field = formula ? "\"'" : "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + '"';
}

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  AppendJsonContents(json, text, false);
  return json + '"';
}

void FormatOutput::Expect(std::size_t bytes) {
  text_.reserve(text_.size() +
                (pieced() ? std::min(bytes, 2 * kPieceSize) : bytes));
}

void FormatOutput::RowEnded() {
  if (!pieced() || text_.size() < kPieceSize) return;
  deliver_(text_);
  text_.clear();
}

std::string FormatOutput::Finish() {
  if (!pieced()) return std::move(text_);
  if (!text_.empty()) deliver_(text_);
  text_.clear();
  return {};
}

std::string HtmlPage(const ExportTable& table) {
  FormatOutput out;
  HtmlPage(table, out);
  return out.Finish();
}

void HtmlPage(const ExportTable& table, FormatOutput& out) {
  const std::string title = HtmlEscaped(table.title);
  out.text() +=
      "<!DOCTYPE html>\n"
      "<html>\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n"
      "<title>" +
      title +
      "</title>\n"
      "<style>\n"
      "body { font-family: sans-serif; line-height: 1.4; max-width: 48em; "
      "margin: 2em auto; "
      "padding: 0 1em; }\n"
      "table { border-collapse: collapse; width: 100%; }\n"
      "caption { font-weight: bold; text-align: left; padding: 0.3em 0; }\n"
      "th, td { border: 1px solid #999; padding: 0.3em 0.6em; text-align: "
      "left; "
      "vertical-align: top; }\n"
      "thead th { background: #eee; }\n"
      ".die { text-align: right; white-space: nowrap; width: 1%; }\n"
      "@media print {\n"
      "  body { max-width: none; margin: 0; }\n"
      "  thead { display: table-header-group; }\n"
      "  tr { break-inside: avoid; }\n"
      "  thead th { background: none; }\n"
      "}\n"
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "<h1>" +
      title +
      "</h1>\n"
      "<table>\n"
      "<caption>" +
      title +
      "</caption>\n"
      "<thead>\n"
      "<tr><th scope=\"col\" class=\"die\">" +
      HtmlEscaped(DieHead(table)) +
      "</th><th scope=\"col\">Result</th></tr>\n"
      "</thead>\n"
      "<tbody>\n";
  out.Expect(RowsRoom(table, 1, 64) + 64);
  std::string& page = out.text();
  for (const ExportRow& row : table.rows) {
    page += "<tr><td class=\"die\">";
    AppendRangeText(page, row.range, RangeNumbers::kDigits);
    page += "</td><td>";
    AppendHtmlEscaped(page, row.text);
    page += "</td></tr>\n";
    out.RowEnded();
  }
  page +=
      "</tbody>\n"
      "</table>\n"
      "</body>\n"
      "</html>\n";
}

std::string MarkdownTable(const ExportTable& table) {
  FormatOutput out;
  MarkdownTable(table, out);
  return out.Finish();
}

void MarkdownTable(const ExportTable& table, FormatOutput& out) {
  out.Expect(2 * table.title.size() + RowsRoom(table, 1, 32) + 64);
  std::string& markdown = out.text();
  if (!table.title.empty()) {
    markdown += "# ";
    AppendMarkdownWithEnds(markdown, table.title, AppendMarkdownHeadingText);
    markdown += "\n\n";
  }
  markdown += "| ";
  AppendMarkdownText(markdown, DieHead(table));
  markdown += " | Result |\n| ---: | --- |\n";
  for (const ExportRow& row : table.rows) {
    markdown += "| ";
    AppendRangeText(markdown, row.range, RangeNumbers::kDigits);
    markdown += " | ";
    AppendMarkdownWithEnds(markdown, row.text, AppendMarkdownText);
    markdown += " |\n";
    out.RowEnded();
  }
}

std::string CsvTable(const ExportTable& table) {
  FormatOutput out;
  CsvTable(table, out);
  return out.Finish();
}

void CsvTable(const ExportTable& table, FormatOutput& out) {
  out.text() += "low,high,result,shares,chance\r\n";
  for (const ExportRow& row : table.rows) {
    out.text() += Number(row.range.low) + "," + Number(row.range.high) + "," +
                  CsvField(row.text) + "," + ShareText(row.shares) + "," +
                  Chance(table, row) + "\r\n";
    out.RowEnded();
  }
}

std::string FoundryJson(const ExportTable& table) {
  FormatOutput out;
  FoundryJson(table, out);
  return out.Finish();
}

void FoundryJson(const ExportTable& table, FormatOutput& out) {
  const std::string& name =
      IsBlankText(table.title) ? table.untitled_name : table.title;
  std::string& json = out.text();
  json += "{\n  \"name\": " + JsonString(name) + ",\n  \"formula\": " +
          JsonString(table.dice_formula.empty() ? "1" + DieName(table.die)
                                                : table.dice_formula) +
          ",\n  \"replacement\": true,\n  \"displayRoll\": "
          "true,\n  \"results\": [";
  out.Expect(RowsRoom(table, 3, 160) + 16);
  const char* separator = "\n";
  for (const ExportRow& row : table.rows) {
    // Older versions show "text"; newer ones show "name" and "description"
    // and drop "text". Each drops the fields it does not know. A tabletop
    // reads "text" and "description" as HTML: "&", "<" and ">" as the
    // characters they are, and nothing else changed.
    json += separator;
    json += "    {\"type\": \"text\", \"text\": \"";
    const std::size_t html_start = json.size();
    const bool entities = AppendJsonContents(json, row.text, true);
    const std::size_t html_size = json.size() - html_start;
    // A text without "&", "<" or ">" reads the same in both fields.
    const auto again = [&] {
      json.reserve(json.size() + html_size);
      json.append(json.data() + html_start, html_size);
    };
    json += "\", \"name\": \"";
    if (entities)
      AppendJsonContents(json, row.text, false);
    else
      again();
    json += "\", \"description\": \"";
    again();
    json += "\", \"range\": [";
    AppendNumber(json, row.range.low);
    json += ", ";
    AppendNumber(json, row.range.high);
    json += "], \"weight\": ";
    AppendNumber(json, row.weight > 0 ? row.weight : row.range.Width());
    json += ", \"drawn\": false}";
    separator = ",\n";
    out.RowEnded();
  }
  json += "\n  ]\n}\n";
}
