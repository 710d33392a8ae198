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
#include "toolkit/strings.h"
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

// The interactive program's files hold at most its 200 results.
// The table as a table-input file, or false when a text cannot be one
// of its lines (reported, naming it).
bool TableInputBytes(const Invocation& run, const Prepared& prepared,
                     std::string& bytes) {
  TableInputText file = TableInputFile(prepared.table);
  if (!file.refusal.empty()) {
    const TableProblem problem =
        file.refused_row
            ? TableProblem{prepared.source.entries[*file.refused_row].line,
                           EntryName(
                               static_cast<int>(*file.refused_row) + 1,
                               prepared.source.entries[*file.refused_row]) +
                               " " + file.refusal + "; nothing was written",
                           true}
            : TableProblem{
                  0, "the title " + file.refusal + "; nothing was written",
                  true};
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
  bytes = std::move(file.bytes);
  return true;
}

}  // namespace

int Export(const Invocation& run) {
  const Format format = FormatToWrite(run.options);
  // Only a table-input file names its results from the source table, and
  // an export tells no problem that does not stop it.
  std::optional<Prepared> prepared =
      Prepare(run, run.options.tables.front(),
              format == Format::kTin ? SourceTexts::kKept : SourceTexts::kMoved,
              Problems::kFatal);
  if (!prepared) return kExitTableFailed;
  const ExportTable& table = prepared->table;
  // These are written as they are made, a piece at a time, so that a large
  // table's text is never held whole. A terminal shows them changed, whole.
  if (!ToTerminal(run) && (format == Format::kHtml || format == Format::kMd ||
                           format == Format::kJson)) {
    ResultWriter writer(run);
    FormatOutput out(
        [&writer](std::string_view piece) { writer.Write(piece); });
    if (format == Format::kHtml)
      HtmlPage(table, out);
    else if (format == Format::kMd)
      MarkdownTable(table, out);
    else
      FoundryJson(table, out);
    out.Finish();
    return writer.Finish();
  }
  std::string bytes;
  switch (format) {
    case Format::kTxt:
      bytes = TxtFile(table);
      // A terminal shows the file's text: the bytes of a code page 437
      // table as their letters.
      if (ToTerminal(run)) bytes = DecodeText(bytes, table.encoding);
      break;
    case Format::kHtm:
      bytes = HtmFile(table);
      break;
    case Format::kHtml:
      bytes = HtmlPage(table);
      break;
    case Format::kMd:
      bytes = MarkdownTable(table);
      break;
    case Format::kCsv:
      bytes = CsvTable(table);
      break;
    case Format::kJson:
      bytes = FoundryJson(table);
      break;
    case Format::kTin:
      if (!TableInputBytes(run, *prepared, bytes)) return kExitTableFailed;
      TellInteractiveProgram(run, *prepared);
      break;
  }
  // txt, htm and csv are data and keep a table's bytes in a file or a
  // pipe; the other formats show every control code themselves.
  if (ToTerminal(run)) bytes = VisibleLines(bytes);
  return WriteResult(run, bytes);
}

}  // namespace cli
