#include "platform/frame_writer.h"

#include <curses.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <utility>

#include "platform/terminal_keys.h"

namespace {

constexpr Cell kBlank{};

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

std::string WithParameters(const std::string& capability, int first,
                           int second = 0) {
  if (capability.empty()) return "";
  const char* text = tiparm(capability.c_str(), first, second);
  return text == nullptr ? "" : text;
}

// The picture of a code page 437 byte in UTF-8, or in the locale's own
// character set, "?" where that has none.
void AppendShownCharacter(std::string& out, std::uint8_t code, bool utf8) {
  const char32_t ch = Cp437ToUnicode(code);
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (utf8) {
    AppendUtf8(out, ch);
  } else {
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
}

}  // namespace

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

FrameWriter::FrameWriter(TerminalCapabilities capabilities)
    : terminal_(std::move(capabilities)) {}

void FrameWriter::Forget(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  must_clear_ = true;
  shown_unknown_ = true;
}

std::string FrameWriter::Frame(const ScreenCells& cells) {
  std::string out;
  if (must_clear_) Clear(out, true);
  for (int row = 0; row < kScreenRows; ++row) {
    const auto& line = cells[row];
    const int blank_from = static_cast<int>(
        std::find_if(line.rbegin(), line.rend(),
                     [](Cell cell) { return !(cell == kBlank); })
            .base() -
        line.begin());
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell cell = line[column];
      if (!shown_unknown_ && cell == shown_[row][column]) continue;
      if (!Writable(row, column)) continue;
      if (column >= blank_from && ClearsRest(column)) {
        MoveTo(out, row, column);
        SetAttribute(out, kBlank.attr);
        out += terminal_.clear_to_line_end;
        std::fill(shown_[row].begin() + column, shown_[row].end(), kBlank);
        break;
      }
      if (cursor_row_ != row || !SkipTo(out, column, cells)) {
        MoveTo(out, row, column);
      }
      Put(out, cell);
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
    for (auto& row : shown_) row.fill(kBlank);
    shown_unknown_ = false;
    return;
  }
  shown_unknown_ = true;
  for (int row = 0; row < rows_; ++row) {
    const int first = frame_follows && row < kScreenRows ? kScreenColumns : 0;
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
  out += WithParameters(terminal_.cursor_address, row, column);
  cursor_row_ = row;
  cursor_column_ = column;
}

// Writes the unchanged cells up to `column` of the cursor's row again when
// that is shorter than a move; false when a move is needed.
bool FrameWriter::SkipTo(std::string& out, int column,
                         const ScreenCells& cells) {
  if (cursor_column_ < 0 || cursor_column_ >= column) return false;
  std::string between;
  for (int at = cursor_column_; at < column; ++at) {
    const Cell cell = cells[cursor_row_][at];
    if (cell.attr != attr_) return false;
    AppendShownCharacter(between, cell.ch, terminal_.utf8);
  }
  const std::size_t move_length =
      WithParameters(terminal_.cursor_address, cursor_row_, column).size();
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
      out +=
          WithParameters(terminal_.foreground, TerminalColour(want.foreground));
    }
    if (!colours_set || want.background != have.background) {
      out +=
          WithParameters(terminal_.background, TerminalColour(want.background));
    }
  }
  attr_ = attr;
}

// Pre: the cursor is at the cell's place, which is Writable.
void FrameWriter::Put(std::string& out, Cell cell) {
  const int row = cursor_row_;
  const int column = cursor_column_;
  const bool last = LastCellWraps(row, column);
  if (last) out += terminal_.wrap_off;
  SetAttribute(out, cell.attr);
  AppendShownCharacter(out, cell.ch, terminal_.utf8);
  if (last) out += terminal_.wrap_on;
  if (row < kScreenRows && column < kScreenColumns) shown_[row][column] = cell;
  // Past the last column the cursor's place depends on the terminal.
  if (++cursor_column_ >= columns_) cursor_row_ = -1;
}

// Pre: the rest of the row from `column` on is blank. True when one clear to
// its end, in the blank's colours, is shorter than writing it.
bool FrameWriter::ClearsRest(int column) const {
  if (terminal_.clear_to_line_end.empty()) return false;
  if (!terminal_.erases_in_colour && terminal_.foregrounds != 0) return false;
  return static_cast<std::size_t>(kScreenColumns - column) >
         terminal_.clear_to_line_end.size();
}

void FrameWriter::EndFrame(std::string& out) {
  if (attr_ < 0) return;
  out += terminal_.normal;
  if (terminal_.foregrounds > 0) out += terminal_.default_colours;
  attr_ = -1;
}
