#include "app/view.h"

#include "app/model.h"
#include "app/status.h"
#include "app/writers.h"
#include "table/range_text.h"
#include "toolkit/console.h"
#include "toolkit/prompts.h"
#include "toolkit/values.h"

namespace {

// The view shows both ends of every range, also of a single value.
std::string ShownRange(const TableEntry& row) {
  return RangeText(WholeRange({row.low, row.high}), RangeNumbers::kNumberForm,
                   SingleValue::kBothEnds);
}

constexpr int kFirstEntryRow = 9;
constexpr int kLastEntryRow = 21;
constexpr int kResultColumn = 15;

// A range text that reaches column 15 makes the move to the result column
// start a new row, so its entry takes two rows.
int RowsOf(int entry) {
  const TableEntry& row = EntryTable[static_cast<std::size_t>(entry)];
  const auto length = static_cast<int>(ShownRange(row).size());
  return 1 + length > kResultColumn ? 2 : 1;
}

// The last entry of the page that starts at `first`: as many entries as fit
// on the page's rows, 13 when every range fits before the result column.
int LastOfPage(int first, int records) {
  int last = first - 1;
  int rows = 0;
  const int page_rows = kLastEntryRow - kFirstEntryRow + 1;
  while (last < records && rows + RowsOf(last + 1) <= page_rows) {
    ++last;
    rows += RowsOf(last);
  }
  return last;
}

// One page: the entries first to last under the heading, from row 9.
void DrawPage(int first, int last) {
  ClearViewport();
  StatusHeader();
  ShowTitle(TableHeader.title.Trimmed(), 5, kGreen);
  PrintLine();
  SetColour(kCyan);
  Print(" d", Ending::None);
  Print(TableHeader.die, Ending::None);
  PrintTab(kScreen, kResultColumn);
  Print("Result");
  Print(" ------", Ending::None);
  PrintTab(kScreen, kResultColumn);
  Print("------");
  SetColour(kWhite);
  for (int entry = first; entry <= last; ++entry) {
    const TableEntry& row = EntryTable[static_cast<std::size_t>(entry)];
    Print(ShownRange(row), Ending::None);
    PrintTab(kScreen, kResultColumn);
    PrintVerbatim(row.result.str());
  }
}

}  // namespace

void ViewTable() {
  const int records = WholeNumber(TableHeader.records);
  int first = 1;
  for (;;) {
    // Paging on from the last page comes back to the first.
    if (first > records) first = 1;
    const int last = LastOfPage(first, records);
    DrawPage(first, last);
    ChoiceCode = 1;
    OptionBar("Page on/Exit/Write to .TXT/Write to .HTM");
    if (ChoiceCode != 1) break;
    first = last + 1;
  }
  // Exit, PgUp and PgDn all just leave.
  if (ChoiceCode == 3) WriteTextTable();
  if (ChoiceCode == 4) WriteHtmlTable();
}
