/*
 * Turns an export table into table-input bytes in two stages. The check goes over the title and
 * then the results, and stops at the first text that cannot be written; the write appends the
 * title and one line a result to a FormatOutput. The one-argument TableInputFile runs both. A
 * caller that passes its own output has to run the check first, because the write tests nothing
 * itself.
 */
#include "table/tin_writer.h"

#include "table/parser.h"
#include "toolkit/text.h"

namespace {

// Why a text cannot stand in a line of the file, or "" when it can; braces
// matter only in a result, whose share they delimit.
std::string Unwritable(std::string_view text, bool result) {
  for (const char c : text) {
    if (result && (c == '{' || c == '}'))
      return std::string("holds \"") + c +
             "\", which a line of a table-input file cannot hold beside its "
             "share";
    if (c == '\r' || c == '\n')
      return "holds a line break, which would end its line of the "
             "table-input file";
    if (c == '\0' || c == '\x1a')
      return "holds a control character (code " +
             std::to_string(static_cast<int>(c)) +
             ") that the table-input file's line rules do not keep";
  }
  return "";
}

}  // namespace

TableInputText CheckTableInput(const ExportTable& table) {
  TableInputText file;
  file.refusal = Unwritable(table.title, false);
  if (!file.refusal.empty()) return file;
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const ExportRow& row = table.rows[i];
    file.refusal = Unwritable(row.text, true);
    if (!file.refusal.empty()) {
      // Set for results alone: a refused title returns before the loop, so an unset row means the
      // title, and row 0 is the first result.
      file.refused_row = i;
      return file;
    }
    if (TextWidth(row.text) > kResultWidth) ++file.wide_results;
  }
  return file;
}

void TableInputFile(const ExportTable& table, FormatOutput& out) {
  out.text() += EncodeText(table.title, Encoding::kUtf8);
  out.text() += "\r\n";
  for (const ExportRow& row : table.rows) {
    std::string& text = out.text();
    text += EncodeText(row.text, Encoding::kUtf8);
    text += " {";
    text += ShareText(row.shares);
    text += "}\r\n";
    out.RowEnded();
  }
}

TableInputText TableInputFile(const ExportTable& table) {
  TableInputText file = CheckTableInput(table);
  if (!file.refusal.empty()) return file;
  FormatOutput out;
  TableInputFile(table, out);
  // Added to the value the check returned, so the count of wide results stays with the bytes.
  file.bytes = out.Finish();
  return file;
}
