#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/cli.h"
#include "app/cli_output.h"
#include "app/cli_subcommands.h"
#include "app/cli_tables.h"
#include "app/table_files.h"
#include "table/tin_writer.h"
#include "toolkit/text.h"

namespace cli {

namespace {

// Whether the table can be a table-input file: false when a text cannot be
// one of its lines (reported, naming it). Looked at in full before any of
// the file is written.
bool WritableAsTableInput(const Invocation& run, const Prepared& prepared) {
  const TableInputText file = CheckTableInput(prepared.table);
  if (!file.refusal.empty()) {
    TableProblem problem{
        0, "the title " + file.refusal + "; nothing was written", true};
    if (file.refused_row) {
      // The source's texts were moved into the rows; the entry is named by
      // its row's text.
      SourceEntry entry = prepared.source.entries[*file.refused_row];
      entry.result = prepared.table.rows[*file.refused_row].text;
      problem = {entry.line,
                 EntryName(static_cast<int>(*file.refused_row) + 1, entry) +
                     " " + file.refusal + "; nothing was written",
                 true};
    }
    run.err << "dicewright: " << Located(prepared.path, problem) << "\n";
    return false;
  }
  if (file.wide_results > 0)
    run.err << "dicewright: " << VisibleText(prepared.path) << ": "
            << (file.wide_results == 1
                    ? std::string("1 result is")
                    : std::to_string(file.wide_results) + " results are")
            << " wider than " << kResultWidth
            << " columns; the file keeps them whole, and the interactive "
               "program shows their first "
            << kResultWidth << "\n";
  return true;
}

// Writes the format as it is made, a piece at a time.
void WriteFormat(Format format, const ExportTable& table, FormatOutput& out) {
  switch (format) {
    case Format::kHtml:
      HtmlPage(table, out);
      break;
    case Format::kMd:
      MarkdownTable(table, out);
      break;
    case Format::kCsv:
      CsvTable(table, out);
      break;
    case Format::kJson:
      FoundryJson(table, out);
      break;
    case Format::kTin:
      TableInputFile(table, out);
      break;
    case Format::kTxt:
    case Format::kHtm:
      break;
  }
}

}  // namespace

int Export(const Invocation& run) {
  const Format format = FormatToWrite(run.options);
  // Only the .TXT and .HTM files are written from the table model, and an
  // export tells no problem that does not stop it.
  std::optional<Prepared> prepared = Prepare(
      run, run.options.tables.front(), SourceTexts::kMoved,
      format == Format::kTxt || format == Format::kHtm ? Model::kFilled
                                                       : Model::kUntouched,
      Problems::kFatal);
  if (!prepared) return kExitTableFailed;
  const ExportTable& table = prepared->table;
  if (format == Format::kTin && !WritableAsTableInput(run, *prepared))
    return kExitTableFailed;
  const bool from_model = format == Format::kTxt || format == Format::kHtm;
  // The other formats are written as they are made, a piece at a time, so
  // that a large table's text is never held whole. A terminal shows them
  // changed, whole.
  if (!ToTerminal(run) && !from_model) {
    ResultWriter writer(run);
    FormatOutput out(
        [&writer](std::string_view piece) { writer.Write(piece); });
    WriteFormat(format, table, out);
    out.Finish();
    return writer.Finish();
  }
  std::string bytes;
  if (format == Format::kTxt) {
    bytes = TextFileBytes();
    // A terminal shows the file's text: the bytes of a code page 437
    // table as their letters.
    if (ToTerminal(run)) bytes = DecodeText(bytes, prepared->source.encoding);
  } else if (format == Format::kHtm) {
    bytes = HtmlFileBytes();
  } else {
    FormatOutput out;
    WriteFormat(format, table, out);
    bytes = out.Finish();
  }
  // txt, htm and csv are data and keep a table's bytes in a file or a
  // pipe; the other formats show every control code themselves.
  if (ToTerminal(run)) bytes = VisibleLines(bytes);
  return WriteResult(run, bytes);
}

}  // namespace cli
