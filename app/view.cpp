#include "app/view.h"

#include <algorithm>

#include "app/model.h"
#include "app/range_text.h"
#include "app/status.h"
#include "app/writers.h"
#include "toolkit/console.h"
#include "toolkit/prompts.h"
#include "toolkit/values.h"

namespace {

constexpr int kPageEntries = 13;
constexpr int kResultColumn = 15;

// One page: the entries first to last under the heading; an entry whose
// range text reaches column 15 pushes its result onto the next row.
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
    Print(RangeText(row.low, row.high), Ending::None);
    PrintTab(kScreen, kResultColumn);
    Print(row.result.str());
  }
}

}  // namespace

void ViewTable() {
  const int records = WholeNumber(TableHeader.records);
  int first = 1;
  for (;;) {
    // Paging on from the last page comes back to the first.
    if (first > records) first = 1;
    const int last = std::min(first + kPageEntries - 1, records);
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
