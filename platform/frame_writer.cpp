#include "platform/frame_writer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cwchar>
#include <utility>

#include "platform/terminal_keys.h"
#include "platform/terminfo_entry.h"

namespace {

constexpr Cell kBlank{};
constexpr char32_t kReplacement = 0xFFFD;

// How the terminal shows a PC attribute.
struct Look {
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  int foreground = 7;  // PC colours
  int background = 0;
};

Look LookOf(int attr, int foregrounds) {
  Look look;
  look.foreground = attr & 0x0F;
  look.background = (attr >> 4) & 0x07;
  look.blink = (attr & 0x80) != 0;
  if (foregrounds == 0) {
    look.reverse = look.background != 0;
    look.bold = (look.foreground & 8) != 0;
  } else if (foregrounds == 8 && (look.foreground & 8)) {
    look.bold = true;
    look.foreground &= 7;
  }
  return look;
}

// Codes that a terminal acts on instead of showing (C1), or that reorder the
// cells drawn after them (the bidirectional embeddings, overrides and
// isolates): a cell never sends them.
bool NeverSent(char32_t ch) {
  return (ch >= 0x80 && ch <= 0x9F) || IsBidiControl(ch);
}

// True when the cell at `column` must be drawn again: it differs from what
// the terminal shows, or so does the cell beside it, where either of the two
// is the right half of a wide character.
bool Changed(const Cell* line, const Cell* shown, int column, int columns) {
  if (!(line[column] == shown[column])) return true;
  if (column + 1 == columns) return false;
  const Cell& next = line[column + 1];
  const Cell& was = shown[column + 1];
  return (next.ch == kRightHalf || was.ch == kRightHalf) && !(next == was);
}

}  // namespace

FrameWriter::FrameWriter(TerminalCapabilities capabilities)
    : terminal_(std::move(capabilities)) {}

void FrameWriter::Forget(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  must_clear_ = true;
  shown_unknown_ = true;
}

std::string FrameWriter::Frame(const ScreenCells& cells) {
  // The console's frames, up to 60 a second, take no heap for their lines.
  std::array<const Cell*, kScreenRows> lines;
  for (std::size_t row = 0; row < lines.size(); ++row)
    lines[row] = cells[row].data();
  return FrameOf(lines, kScreenColumns);
}

std::string FrameWriter::Frame(const CellGrid& grid) {
  std::vector<const Cell*> lines;
  lines.reserve(static_cast<std::size_t>(grid.rows));
  for (int row = 0; row < grid.rows; ++row) lines.push_back(grid.Row(row));
  return FrameOf(lines, grid.columns);
}

// A screen of another size than the last one shows nothing that is known.
void FrameWriter::SetFrameSize(int rows, int columns) {
  if (rows == frame_rows_ && columns == frame_columns_) return;
  frame_rows_ = rows;
  frame_columns_ = columns;
  shown_.assign(static_cast<std::size_t>(rows * columns), kBlank);
  must_clear_ = true;
}

std::string FrameWriter::FrameOf(std::span<const Cell* const> lines,
                                 int columns) {
  SetFrameSize(static_cast<int>(lines.size()), columns);
  std::string out;
  if (must_clear_) Clear(out, true);
  for (int row = 0; row < frame_rows_; ++row) {
    const Cell* line = lines[static_cast<std::size_t>(row)];
    Cell* shown = ShownRow(row);
    int blank_from = columns;
    while (blank_from > 0 && line[blank_from - 1] == kBlank) --blank_from;
    for (int column = 0; column < columns; ++column) {
      const Cell cell = line[column];
      if (!shown_unknown_ && !Changed(line, shown, column, columns)) continue;
      // A right half is drawn with its left.
      if (column > 0 && DrawnWide(line, column - 1)) {
        shown[column] = cell;
        continue;
      }
      if (!Writable(row, column + (DrawnWide(line, column) ? 1 : 0))) continue;
      if (column >= blank_from && ClearsRest(column)) {
        MoveTo(out, row, column);
        SetAttribute(out, kBlank.attr);
        out += terminal_.clear_to_line_end;
        std::fill(shown + column, shown + columns, kBlank);
        break;
      }
      if (cursor_row_ != row || !SkipTo(out, column, line)) {
        MoveTo(out, row, column);
      }
      Put(out, line, column);
    }
  }
  shown_unknown_ = false;
  EndFrame(out);
  return out;
}

std::string FrameWriter::Message(const std::vector<std::string>& lines) {
  std::string out;
  Clear(out, false);
  const int rows = std::min(static_cast<int>(lines.size()), rows_);
  for (int row = 0; row < rows; ++row) {
    const std::string& line = lines[row];
    const int length = std::min(static_cast<int>(line.size()), columns_);
    for (int column = 0; column < length && Writable(row, column); ++column) {
      MoveTo(out, row, column);
      Put(out, Cell{static_cast<std::uint8_t>(line[column]), kBlank.attr});
    }
  }
  cursor_row_ = -1;
  must_clear_ = true;
  shown_unknown_ = true;
  EndFrame(out);
  return out;
}

// The screen in the blank's colours. Where a clear leaves the terminal's
// own background instead, every blank is painted: those that a frame will
// not cover now, the rest by the frame.
void FrameWriter::Clear(std::string& out, bool frame_follows) {
  SetAttribute(out, kBlank.attr);
  out += terminal_.clear_screen;
  cursor_row_ = -1;
  must_clear_ = false;
  if (terminal_.erases_in_colour || terminal_.foregrounds == 0) {
    std::fill(shown_.begin(), shown_.end(), kBlank);
    shown_unknown_ = false;
    return;
  }
  shown_unknown_ = true;
  for (int row = 0; row < rows_; ++row) {
    const int first = frame_follows && row < frame_rows_ ? frame_columns_ : 0;
    if (first >= columns_) continue;
    MoveTo(out, row, first);
    for (int column = first; column < columns_; ++column) {
      if (Writable(row, column)) Put(out, kBlank);
    }
  }
}

// The last cell of a terminal that wraps at once would scroll the screen:
// it is written with the wrap turned off, or not at all.
bool FrameWriter::Writable(int row, int column) const {
  return !LastCellWraps(row, column) ||
         (!terminal_.wrap_off.empty() && !terminal_.wrap_on.empty());
}

bool FrameWriter::LastCellWraps(int row, int column) const {
  return row == rows_ - 1 && column == columns_ - 1 && terminal_.wraps &&
         !terminal_.wraps_late;
}

void FrameWriter::MoveTo(std::string& out, int row, int column) {
  if (cursor_row_ == row && cursor_column_ == column) return;
  out += Move(row, column);
  cursor_row_ = row;
  cursor_column_ = column;
}

// Writes the unchanged cells up to `column` of the cursor's row again when
// that is shorter than a move; false when a move is needed.
bool FrameWriter::SkipTo(std::string& out, int column, const Cell* line) {
  if (cursor_column_ < 0 || cursor_column_ >= column) return false;
  std::string between;
  for (int at = cursor_column_; at < column;) {
    if (line[at].attr != attr_) return false;
    const int width = AppendCell(between, line, at);
    // The cursor stands inside a wide character: only a move leaves it.
    if (width == 0) return false;
    at += width;
    // A wide character reaches into the cell to be written.
    if (at > column) return false;
  }
  const std::size_t move_length = Move(cursor_row_, column).size();
  if (between.size() >= move_length) return false;
  out += between;
  cursor_column_ = column;
  return true;
}

void FrameWriter::SetAttribute(std::string& out, int attr) {
  if (attr == attr_) return;
  const int foregrounds = terminal_.foregrounds;
  const Look want = LookOf(attr, foregrounds);
  Look have = attr_ < 0 ? Look{} : LookOf(attr_, foregrounds);
  bool colours_set = attr_ >= 0;
  // An attribute is turned off only by turning all of them off.
  if ((have.bold && !want.bold) || (have.blink && !want.blink) ||
      (have.reverse && !want.reverse)) {
    out += terminal_.normal;
    have = Look{};
    colours_set = false;
  }
  if (want.bold && !have.bold) out += terminal_.bold;
  if (want.blink && !have.blink) out += terminal_.blink;
  if (want.reverse && !have.reverse) out += terminal_.reverse;
  if (foregrounds > 0) {
    if (!colours_set || want.foreground != have.foreground) {
      out += Colour(foreground_codes_, terminal_.foreground, want.foreground);
    }
    if (!colours_set || want.background != have.background) {
      out += Colour(background_codes_, terminal_.background, want.background);
    }
  }
  attr_ = attr;
}

// A move is asked for twice where writing the cells between is weighed
// against it, so the last one is kept.
const std::string& FrameWriter::Move(int row, int column) {
  if (move_.row != row || move_.column != column) {
    move_.text = WithTerminfoParameters(terminal_.cursor_address, row, column);
    move_.row = row;
    move_.column = column;
  }
  return move_.text;
}

// Each colour's string is made the first time it is sent.
const std::string& FrameWriter::Colour(ColourCodes& codes,
                                       const std::string& capability,
                                       int pc_colour) {
  ColourCode& code = codes[static_cast<std::size_t>(pc_colour)];
  if (!code.made) {
    code.text = WithTerminfoParameters(capability, TerminalColour(pc_colour));
    code.made = true;
  }
  return code.text;
}

// True when the character at `column` is wide in the model and on the
// terminal both, so that it covers the right half beside it.
bool FrameWriter::DrawnWide(const Cell* line, int column) const {
  return column + 1 < frame_columns_ && line[column + 1].ch == kRightHalf &&
         line[column].ch != kRightHalf &&
         terminal_.width(
             static_cast<wchar_t>(ShownCharacter(line[column].ch))) == 2;
}

// Appends what the terminal shows for the cell at `column` and returns the
// columns it takes: 2 for a wide character, 0 for its right half, which the
// left half has drawn. A format character is a blank. Another character
// without width of its own (a combining mark, a variation selector) is drawn
// over a blank; one that the terminal cannot show, would act on, or shows
// wide where the model has it narrow, as U+FFFD; a right half as a blank
// where the terminal shows its character narrow.
int FrameWriter::AppendCell(std::string& out, const Cell* line,
                            int column) const {
  const char32_t ch = line[column].ch;
  // Printable ASCII, most of every screen, is narrow everywhere.
  if (ch >= 0x20 && ch < 0x7F) {
    out += static_cast<char>(ch);
    return 1;
  }
  if (ch == kRightHalf) {
    if (column > 0 && DrawnWide(line, column - 1)) return 0;
    out += ' ';
    return 1;
  }
  if (NeverSent(ch)) {
    AppendCharacter(out, kReplacement);
    return 1;
  }
  // The console never gives a format character a cell; one that stands in a
  // cell anyway is not sent, so that it cannot steer the terminal's text.
  if (IsZeroWidthFormat(ch)) {
    out += ' ';
    return 1;
  }
  const char32_t shown = ShownCharacter(ch);
  const int width = terminal_.width(static_cast<wchar_t>(shown));
  if (width == 0) {
    out += ' ';
    AppendCharacter(out, shown);
    return 1;
  }
  if (width < 0 || (width == 2 && !DrawnWide(line, column))) {
    AppendCharacter(out, kReplacement);
    return 1;
  }
  AppendCharacter(out, shown);
  return width;
}

// The character in UTF-8, or in the locale's own character set, "?" where
// that has none.
void FrameWriter::AppendCharacter(std::string& out, char32_t ch) const {
  if (ch < 0x80 || terminal_.utf8) {
    AppendUtf8(out, ch);
    return;
  }
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t length =
      std::wcrtomb(bytes, static_cast<wchar_t>(ch), &state);
  if (length == static_cast<std::size_t>(-1)) {
    out += '?';
  } else {
    out.append(bytes, length);
  }
}

// Pre: the cursor is where the `width` columns begin; `append` writes them.
template <typename Append>
void FrameWriter::Write(std::string& out, int attr, int width, Append append) {
  const bool last = LastCellWraps(cursor_row_, cursor_column_ + width - 1);
  if (last) out += terminal_.wrap_off;
  SetAttribute(out, attr);
  append();
  if (last) out += terminal_.wrap_on;
  // Past the last column the cursor's place depends on the terminal.
  cursor_column_ += width;
  if (cursor_column_ >= columns_) cursor_row_ = -1;
}

// Pre: the cursor is at `column` of the line's row, and the cells the
// character takes are Writable.
void FrameWriter::Put(std::string& out, const Cell* line, int column) {
  Cell* shown = ShownRow(cursor_row_);
  const int width = DrawnWide(line, column) ? 2 : 1;
  Write(out, line[column].attr, width, [&] { AppendCell(out, line, column); });
  for (int at = column; at < column + width; ++at) shown[at] = line[at];
}

// A cell of its own, narrow: a blank, a message's letter.
void FrameWriter::Put(std::string& out, Cell cell) {
  const int row = cursor_row_;
  const int column = cursor_column_;
  Write(out, cell.attr, 1, [&] { AppendCharacter(out, cell.ch); });
  if (row >= 0 && row < frame_rows_ && column < frame_columns_)
    ShownRow(row)[column] = cell;
}

// Pre: the rest of the row from `column` on is blank. True when one clear to
// its end, in the blank's colours, is shorter than writing it.
bool FrameWriter::ClearsRest(int column) const {
  if (terminal_.clear_to_line_end.empty()) return false;
  if (!terminal_.erases_in_colour && terminal_.foregrounds != 0) return false;
  return static_cast<std::size_t>(frame_columns_ - column) >
         terminal_.clear_to_line_end.size();
}

void FrameWriter::EndFrame(std::string& out) {
  if (attr_ < 0) return;
  out += terminal_.normal;
  if (terminal_.foregrounds > 0) out += terminal_.default_colours;
  attr_ = -1;
}
