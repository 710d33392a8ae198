#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/cli.h"
#include "app/cli_output.h"
#include "app/cli_subcommands.h"
#include "app/cli_tables.h"
#include "table/kept_ranges.h"
#include "table/passes.h"
#include "table/table_files.h"
#include "table/tin_writer.h"
#include "toolkit/run_error.h"
#include "toolkit/text.h"
#include "toolkit/values.h"

namespace cli {

namespace {

// What the interactive program will make of the file: a table longer than
// it loads is to be cut first; a table-input file holds shares and no
// ranges, so a table's own ranges are laid anew, on the die that its
// generation chooses for those shares.
void TellInteractiveProgram(const Invocation& run, const Prepared& prepared) {
  const std::size_t results = prepared.source.entries.size();
  if (results > static_cast<std::size_t>(kMaxEntries)) {
    run.err << "dicewright: " << VisibleText(prepared.path)
            << ": the file holds all " << results
            << " results, and the interactive program loads at most "
            << kMaxEntries << "; cut it to those before loading it\n";
    return;
  }
  if (!HasOwnRanges(prepared.source)) return;
  std::vector<float> shares;
  shares.reserve(prepared.source.entries.size());
  for (const SourceEntry& entry : prepared.source.entries)
    shares.push_back(entry.shares);
  std::string die;
  try {
    Totals totals = TotalsOf(shares);
    ChooseDie(totals);
    die = "d" + std::to_string(WholeNumber(totals.die));
  } catch (const RunTimeError& error) {
    die = "no die: its generation stops with \"" +
          ErrorMessage(error.number()) + "\"";
  }
  const ExportTable& table = prepared.table;
  run.err << "dicewright: " << VisibleText(prepared.path)
          << ": a table-input file keeps each range's width as the result's "
             "shares; the interactive program lays them anew, on "
          << die;
  // With --die or --dice the file's own ranges were laid anew already.
  if (!run.options.die && !run.options.dice)
    run.err << " (the ranges here are on "
            << (table.dice_name.empty() ? "d" + std::to_string(table.die)
                                        : table.dice_name)
            << ")";
  run.err << "\n";
}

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
      TxtFile(table, out);
      break;
    case Format::kHtm:
      HtmFile(table, out);
      break;
  }
}

// Writes the format as it is made, a piece at a time, so that a large
// table's text is never held whole. A terminal shows it changed, whole.
int WriteExport(const Invocation& run, Format format,
                const ExportTable& table) {
  if (!ToTerminal(run)) {
    ResultWriter writer(run);
    FormatOutput out(
        [&writer](std::string_view piece) { writer.Write(piece); });
    WriteFormat(format, table, out);
    out.Finish();
    return writer.Finish();
  }
  FormatOutput out;
  WriteFormat(format, table, out);
  std::string bytes = out.Finish();
  // The bytes of a code page 437 table as their letters.
  if (format == Format::kTxt) bytes = DecodeText(bytes, table.encoding);
  // txt, htm and csv are data and keep a table's bytes in a file or a
  // pipe; the other formats show every control code themselves.
  return WriteResult(run, VisibleLines(bytes));
}

}  // namespace

int Export(const Invocation& run) {
  const Format format = FormatToWrite(run.options);
  // An export tells no problem that does not stop it.
  std::optional<Prepared> prepared = Prepare(
      run, run.options.tables.front(), SourceTexts::kMoved, Problems::kFatal);
  if (!prepared) return kExitTableFailed;
  const ExportTable& table = prepared->table;
  if (format == Format::kTin && !WritableAsTableInput(run, *prepared))
    return kExitTableFailed;
  const int status = WriteExport(run, format, table);
  if (format == Format::kTin && status == kExitSuccess)
    TellInteractiveProgram(run, *prepared);
  return status;
}

}  // namespace cli
