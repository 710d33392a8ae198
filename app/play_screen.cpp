/*
 * Draws one frame of the play screen into a cell grid, reading the session without changing it.
 * LayOut divides the screen into a bar, a table list, a ranges pane, a log and a help line, and
 * the drawing functions take their positions from that layout. DrawPlay starts a new grid for each
 * frame and calls them in turn, with the list of keys last so that it covers the panes. The scroll
 * positions come from the session, and the panes allow for ones that reach past their lines.
 */
#include "app/play_screen.h"

#include <algorithm>

#include "app/play_cells.h"
#include "app/play_session.h"
#include "table/range_text.h"
#include "toolkit/text.h"

namespace {

// The colours (PC attributes). Without colours the terminal shows a
// background as reverse video and a bright foreground as bold, so that
// each still stands out.
constexpr std::uint8_t kNormal = 0x07;
constexpr std::uint8_t kBar = 0x70;
constexpr std::uint8_t kChosen = 0x1F;
constexpr std::uint8_t kRolled = 0x2F;
constexpr std::uint8_t kHeading = 0x0E;
constexpr std::uint8_t kProblem = 0x0C;
// The background of kChosen with the foreground of kProblem, so that a chosen table that fails
// still shows both states.
constexpr std::uint8_t kChosenProblem = 0x1C;
constexpr std::uint8_t kRule = 0x08;
constexpr std::uint8_t kHelpBox = 0x3F;

constexpr char32_t kVertical = U'\u2502';
constexpr char32_t kHorizontal = U'\u2500';

// The short names of the keys for the help line, as many as fit.
constexpr const char* kHelpItems[] = {
    "Enter roll", "1-9 roll",   "j/k choose", "u once each", "R put back",
    "/ filter",   "s save log", "[ ] log",    "? keys",      "q quit"};

// The number of lines here sets the height of the box in DrawKeys, which gives each line at most
// 66 columns and cuts a longer one.
const std::vector<std::string> kKeyLines = {
    "Up, Down, k, j      choose a table",
    "Enter, Space, r     roll the chosen table",
    "1 to 9              roll one of the first nine tables listed",
    "PgUp, PgDn          scroll the ranges",
    "[ and ]             scroll the log back and forth",
    "u                   each result once for this table, or again",
    "R                   put every result back",
    "/                   filter the tables by title (Enter, Esc)",
    "s                   save the log as rolls-DATE-TIME.md",
    "mouse               click a table to choose it, its title to roll",
    "q, Esc              quit",
    "",
    "Any key closes this list.",
};

void Rule(CellGrid& grid, int row, std::uint8_t attr) {
  for (int column = 0; column < grid.columns; ++column)
    grid.At(row, column) = Cell{kHorizontal, attr};
}

void DrawBar(CellGrid& grid, const PlaySession& session) {
  FillCells(grid, 0, 0, grid.columns, kBar);
  std::string text =
      " Dicewright play: " + std::to_string(session.tables().tables().size()) +
      (session.tables().tables().size() == 1 ? " table" : " tables");
  if (!session.filter().empty())
    text += ", " + std::to_string(session.listed().size()) + " match \"" +
            session.filter() + "\"";
  // The text stops 8 columns before the right edge, so that a long filter cannot run into the key
  // hint put there next.
  PutText(grid, 0, 0, grid.columns - 8, text, kBar);
  PutText(grid, 0, grid.columns - 8, 8, "? keys", kBar);
}

void DrawList(CellGrid& grid, const PlaySession& session,
              const PlayLayout& layout) {
  const auto& tables = session.tables().tables();
  const auto& listed = session.listed();
  for (int line = 0; line < layout.list_height; ++line) {
    const int row = layout.list_top + line;
    // Drawn before the check for a table on this line, so that the divider runs the full height
    // beside a short list.
    grid.At(row, layout.list_width) = Cell{kVertical, kRule};
    // A place counts within the filtered list; `listed` turns it into the table's index in the
    // whole set, which the session's choice also uses.
    const auto place = static_cast<std::size_t>(line + session.list_scroll());
    if (place >= listed.size()) continue;
    const std::size_t table = listed[place];
    const bool chosen = session.chosen() == table;
    const bool fails = !tables[table].problem.empty();
    const std::uint8_t attr = chosen ? (fails ? kChosenProblem : kChosen)
                                     : (fails ? kProblem : kNormal);
    FillCells(grid, row, 0, layout.list_width, attr);
    // The number follows the place in the list, not the screen line: scrolled down by 3, the top
    // line shows 4, and lines from the tenth place on show none.
    const std::string number =
        place < 9 ? std::to_string(place + 1) + " " : "  ";
    PutFitted(grid, row, 0, layout.list_width,
              number + (fails ? "!" : " ") + tables[table].title, attr);
  }
  if (listed.empty())
    PutText(grid, layout.list_top, 1, layout.list_width - 1,
            tables.empty() ? "No tables here" : "No title matches", kNormal);
}

void DrawRanges(CellGrid& grid, const PlaySession& session,
                const PlayLayout& layout) {
  if (!session.chosen()) return;
  const std::size_t table = *session.chosen();
  const PlayTable& named = session.tables().tables()[table];
  const int left = layout.ranges_left + 1;
  const int width = layout.ranges_width - 1;
  std::string heading = named.title;
  // A table with a problem shows the reason in place of its ranges, cut at the foot of the pane if
  // it is too long.
  if (!named.problem.empty()) {
    PutFitted(grid, layout.heading_row, left, width, heading, kProblem);
    int row = layout.ranges_top;
    for (const std::string& line :
         WrapWords("It cannot be rolled: " + named.problem, width)) {
      if (row >= layout.ranges_top + layout.ranges_height) break;
      PutText(grid, row++, left, width, line, kProblem);
    }
    return;
  }
  heading += "  on " + named.dice;
  if (session.unique(table))
    heading += ", each once: " + std::to_string(session.left(table)) + " left";
  if (const auto value = session.last_value(table))
    heading += ", rolled " + std::to_string(*value);
  PutFitted(grid, layout.heading_row, left, width, heading, kHeading);
  int range_width = 0;
  const std::vector<RangeLine> lines = RangeLines(
      session.tables().rolled(table).table, layout.ranges_width, range_width);
  const std::optional<std::size_t> rolled = session.last_row(table);
  // Scrolled past the end (on a smaller screen than before), the last page.
  const int scroll = std::min(
      session.ranges_scroll(),
      std::max(0, static_cast<int>(lines.size()) - layout.ranges_height));
  for (int line = 0; line < layout.ranges_height; ++line) {
    const auto at = static_cast<std::size_t>(line + scroll);
    if (at >= lines.size()) break;
    const RangeLine& range = lines[at];
    const int row = layout.ranges_top + line;
    // A result wrapped over several lines has the same row on each of them, so the whole result is
    // marked. Before the first roll `rolled` is empty and equals no row.
    const std::uint8_t attr = rolled == range.row ? kRolled : kNormal;
    // The fill carries the colour across the gap between the two columns and on to the pane's
    // edge, where no text is put.
    if (attr != kNormal) FillCells(grid, row, left, width, attr);
    PutText(grid, row, left, range_width, range.range, attr);
    PutText(grid, row, left + range_width + 2, width - range_width - 2,
            range.text, attr);
  }
}

void DrawLog(CellGrid& grid, const PlaySession& session,
             const PlayLayout& layout) {
  const int heading = layout.log_top - 1;
  Rule(grid, heading, kRule);
  // The lines in view and one more, which tells whether there are older.
  const std::vector<std::string> lines = LogLines(
      session.log(), layout.columns,
      static_cast<std::size_t>(layout.log_height + session.log_back() + 1));
  const int count = static_cast<int>(lines.size());
  std::string title = " Log ";
  if (count > layout.log_height || session.log_back() > 0)
    title += "([ older, ] newer) ";
  PutText(grid, heading, 2, layout.columns - 2, title, kHeading);
  const int end = count - session.log_back();
  const int begin = std::max(0, end - layout.log_height);
  for (int i = begin; i < end; ++i)
    PutText(grid, layout.log_top + i - begin, 0, layout.columns,
            lines[static_cast<std::size_t>(i)], kNormal);
}

void DrawHelpLine(CellGrid& grid, const PlaySession& session,
                  const PlayLayout& layout) {
  const int row = layout.help_row;
  // The row has one use at a time: the filter being typed comes first, then a message, and the key
  // names when there is neither.
  if (session.filtering()) {
    FillCells(grid, row, 0, layout.columns, kBar);
    PutText(grid, row, 0, layout.columns,
            "Filter: " + session.filter() + "_   Enter keeps it, Esc drops it",
            kBar);
    return;
  }
  if (!session.message().empty()) {
    PutFitted(grid, row, 0, layout.columns, session.message(), kHeading);
    return;
  }
  std::string line;
  for (const char* item : kHelpItems) {
    const std::string next = line.empty() ? item : line + "  " + item;
    // Stops at the first item that does not fit, so the order of kHelpItems decides which keys a
    // narrow screen still names.
    if (TextWidth(next) > layout.columns) break;
    line = next;
  }
  PutText(grid, row, 0, layout.columns, line, kNormal);
}

void DrawKeys(CellGrid& grid, const PlayLayout& layout) {
  const int width = std::min(layout.columns - 4, 70);
  // The two rows added are the "Keys" heading and a blank row at the foot. On 24 rows and 80
  // columns the 13 lines make a box 15 high and 70 wide, at row 4 and column 5.
  const int height =
      std::min(static_cast<int>(kKeyLines.size()) + 2, layout.rows - 2);
  const int top = std::max(1, (layout.rows - height) / 2);
  const int left = (layout.columns - width) / 2;
  for (int line = 0; line < height; ++line)
    FillCells(grid, top + line, left, width, kHelpBox);
  PutText(grid, top, left + 2, width - 2, "Keys", kHelpBox);
  // As the height is at most the number of lines plus 2, the index stays within kKeyLines; on a
  // low screen the last lines are left out.
  for (int line = 0; line + 2 < height; ++line)
    PutText(grid, top + 1 + line, left + 2, width - 4,
            kKeyLines[static_cast<std::size_t>(line)], kHelpBox);
}

}  // namespace

// On 24 rows and 80 columns the list is 20 wide and the ranges pane 59, with the divider at column
// 20. The body of 22 rows gives 7 to the log and 15 to the panes above: the list takes rows 1 to
// 15, the ranges rows 2 to 15 under their heading, the log heading row 16, the log rows 17 to 22
// and the help line row 23.
PlayLayout LayOut(int rows, int columns) {
  PlayLayout layout;
  layout.rows = rows;
  layout.columns = columns;
  layout.fits = rows >= kLeastRows && columns >= kLeastColumns;
  // On a screen that is too small, just the size and `fits` are set here.
  if (!layout.fits) return layout;
  // The list takes a quarter of the width, room for a title, and the log
  // a third of the rows between the bars, its heading line included.
  layout.list_width = std::clamp(columns / 4, 18, 32);
  const int body = rows - 2;
  const int log_rows = std::max(5, body / 3);
  const int upper = body - log_rows;
  layout.list_top = 1;
  layout.list_height = upper;
  layout.ranges_left = layout.list_width + 1;
  layout.ranges_width = columns - layout.ranges_left;
  layout.heading_row = 1;
  layout.ranges_top = 2;
  layout.ranges_height = upper - 1;
  layout.log_top = 1 + upper + 1;
  layout.log_height = log_rows - 1;
  layout.help_row = rows - 1;
  return layout;
}

// Formats the ranges first, because the widest one decides how many columns are left for wrapping
// the results. The caller gets that width back in `range_width` and must place the text by it.
std::vector<RangeLine> RangeLines(const ExportTable& table, int width,
                                  int& range_width) {
  std::vector<std::string> ranges;
  range_width = 0;
  for (const ExportRow& row : table.rows) {
    ranges.push_back(RangeText(row.range, RangeNumbers::kDigits));
    range_width = std::max(range_width, TextWidth(ranges.back()));
  }
  // A range column never takes more than half the pane.
  range_width = std::min(range_width, width / 2);
  // Takes off the pane's left margin, the range column and a gap of 2, the same sum as in
  // DrawRanges: a pane of 59 with ranges 5 wide leaves 51. The two must change together, or
  // wrapped lines would be cut. The minimum of 2 is what WrapWords requires.
  const int text_width = std::max(2, width - 1 - range_width - 2);
  std::vector<RangeLine> lines;
  for (std::size_t row = 0; row < table.rows.size(); ++row) {
    bool first = true;
    // A result's control codes show as their pictures, as in the log.
    for (std::string& text :
         WrapWords(VisibleText(table.rows[row].text), text_width)) {
      // The range stands on the first line of its result, and the lines after it leave that column
      // empty but keep the row's index.
      lines.push_back({row, first ? ranges[row] : "", std::move(text)});
      first = false;
    }
  }
  return lines;
}

CellGrid DrawPlay(const PlaySession& session) {
  const PlayLayout& layout = session.layout();
  CellGrid grid(layout.rows, layout.columns);
  DrawBar(grid, session);
  DrawList(grid, session, layout);
  DrawRanges(grid, session, layout);
  DrawLog(grid, session, layout);
  DrawHelpLine(grid, session, layout);
  if (session.help_shown()) DrawKeys(grid, layout);
  return grid;
}
