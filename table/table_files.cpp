#include "table/table_files.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "table/parser.h"
#include "table/range_text.h"
#include "toolkit/text.h"
#include "toolkit/values.h"

namespace {

constexpr int kResultColumn = 15;
// The title is centred on this column.
constexpr int kTitleMiddle = 40;

// The title as the table model holds it, without its trailing blanks.
std::string ShownTitle(std::string_view title) {
  std::string shown = FitToWidth(title, kTitleWidth);
  shown.erase(shown.find_last_not_of(' ') + 1);
  return shown;
}

// The console's move to the result column: blanks up to it, or, when the
// line's text already reaches it, a line end and the blanks on the next
// line. Pre: the text since the last line end is ASCII, a column a byte.
void TabToResult(std::string& text) {
  const std::size_t line_start = text.rfind('\n') + 1;  // 0 without one
  std::size_t width = text.size() - line_start;
  if (width >= kResultColumn) {
    text += "\r\n";
    width = 0;
  }
  text.append(kResultColumn - 1 - width, ' ');
}

std::string DieText(int die) { return NumberForm(static_cast<float>(die)); }

// The page shows a text as the table holds it: "&", "<" and ">" would
// otherwise start entities and tags, and every character beyond ASCII is a
// numeric character reference ("&#233;"), so the page is pure ASCII and
// reads the same in every browser, with no character set named.
void AppendHtmlText(std::string& html, std::string_view text) {
  const auto plain = [](char byte) {
    return static_cast<unsigned char>(byte) < 0x80 && byte != '&' &&
           byte != '<' && byte != '>';
  };
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && plain(text[end])) ++end;
    html.append(text, at, end - at);
    if (end == text.size()) return;
    const Character ch = CharacterAt(text, end);
    if (const char* entity = HtmlEntity(ch.code)) {
      html += entity;
    } else {
      char digits[8];
      const std::to_chars_result written = std::to_chars(
          digits, digits + sizeof digits, static_cast<std::uint32_t>(ch.code));
      html += "&#";
      html.append(digits, written.ptr);
      html += ';';
    }
    at = end + ch.size;
  }
}

}  // namespace

std::string TxtFile(const ExportTable& table) {
  FormatOutput out;
  TxtFile(table, out);
  return out.Finish();
}

void TxtFile(const ExportTable& table, FormatOutput& out) {
  const std::string title = ShownTitle(table.title);
  // A title of 78 columns or more starts the line.
  const int title_column = kTitleMiddle - TextWidth(title) / 2;
  std::string text(static_cast<std::size_t>(std::max(title_column - 1, 0)),
                   ' ');
  text += title;
  text += "\r\n\r\n d";
  text += DieText(table.die);
  TabToResult(text);
  text += "Result\r\n ------";
  TabToResult(text);
  text += "------\r\n";
  out.text() += EncodeText(text, table.encoding);
  // An ASCII row's line is 81 bytes.
  out.Expect(table.rows.size() * 96);
  for (const ExportRow& row : table.rows) {
    text.clear();
    AppendRangeText(text, row.range, RangeNumbers::kNumberForm);
    TabToResult(text);
    text += FitToWidth(row.text, kResultWidth);
    text += "\r\n";
    out.text() += EncodeText(text, table.encoding);
    out.RowEnded();
  }
}

std::string HtmFile(const ExportTable& table) {
  FormatOutput out;
  HtmFile(table, out);
  return out.Finish();
}

void HtmFile(const ExportTable& table, FormatOutput& out) {
  std::string title;
  AppendHtmlText(title, ShownTitle(table.title));
  std::string& page = out.text();
  page += "<HTML>\r\n<HEAD>\r\n<TITLE>" + title +
          "</TITLE>\r\n</HEAD>\r\n\r\n<BODY>\r\n\r\n<H1>" + title +
          "</H1>\r\n\r\n<TABLE WIDTH=\"100%\" BORDER=1>\r\n\r\n\r\n"
          "  <TR>\r\n    <TH>\r\n    d" +
          DieText(table.die) +
          "\r\n    </TH>\r\n    <TH>\r\n    Result\r\n    </TH>\r\n"
          "  </TR>\r\n";
  // An ASCII row's eight lines are about 150 bytes.
  out.Expect(table.rows.size() * 160);
  for (const ExportRow& row : table.rows) {
    page += "  <TR>\r\n    <TD>\r\n";
    AppendRangeText(page, row.range, RangeNumbers::kNumberForm);
    page += "\r\n    </TD>\r\n    <TD>\r\n";
    AppendHtmlText(page, FitToWidth(row.text, kResultWidth));
    page += "\r\n    </TD>\r\n  </TR>\r\n";
    out.RowEnded();
  }
  page += "</TABLE>\r\n</BODY>\r\n</HTML>\r\n";
}
