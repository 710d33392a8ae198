// The bytes that bring a terminal from what it shows to the next screen:
// a copy of what it shows, compared cell by cell, so that a frame sends only
// what changed and reaches the terminal in one write. Between frames the
// terminal is left in its normal attributes, so that whatever else writes
// to it (a bell, the restore at the end) finds it as curses would leave it.
#pragma once

#include <wchar.h>

#include <span>
#include <string>
#include <vector>

#include "platform/cell_grid.h"
#include "platform/device.h"

// What the terminal can do, from its terminfo entry (strings without their
// padding marks, "" where the entry lacks one) and from the locale.
struct TerminalCapabilities {
  std::string clear_screen;     // clear: blank screen, cursor home
  std::string cursor_address;   // cup: row and column, parameters 1 and 2
  std::string normal;           // sgr0: every attribute off
  std::string default_colours;  // op
  std::string foreground;       // setaf: parameter 1, the terminal's colour
  std::string background;       // setab
  std::string bold;
  std::string blink;
  std::string reverse;
  std::string clear_to_line_end;  // el
  std::string wrap_off;           // rmam
  std::string wrap_on;            // smam
  bool erases_in_colour = false;  // bce: a clear leaves the background colour
  bool wraps = false;             // am: a character in the last column wraps
  bool wraps_late = false;        // xenl: only at the next character
  // 0 without colour, 8 with bright foregrounds in bold, 16 with colours 8 to
  // 15 of their own.
  int foregrounds = 0;
  bool utf8 = true;  // the locale's character set; else the locale's own
  // The columns the terminal gives a character: 2 for a wide one, 0 for one
  // without width of its own (a combining mark), -1 for one it cannot show.
  int (*width)(wchar_t) = ::wcwidth;
};

class FrameWriter {
 public:
  explicit FrameWriter(TerminalCapabilities capabilities);

  // The terminal, `rows` x `columns`, shows nothing known: the next frame
  // or message clears it first.
  void Forget(int rows, int columns);

  // The bytes that show `cells` at the top-left; "" when the terminal
  // shows them already.
  std::string Frame(const ScreenCells& cells);
  // The same for a screen of any size; one of another size than the last
  // is drawn whole.
  std::string Frame(const CellGrid& grid);

  // The bytes that clear the terminal and show `lines` (printable ASCII) in
  // its first rows, as much of them as fits. The next frame clears the
  // screen again.
  std::string Message(const std::vector<std::string>& lines);

 private:
  struct ColourCode {
    bool made = false;
    std::string text;
  };
  using ColourCodes = std::array<ColourCode, 16>;
  struct CursorMove {
    int row = -1;
    int column = -1;
    std::string text;
  };

  std::string FrameOf(std::span<const Cell* const> lines, int columns);
  void SetFrameSize(int rows, int columns);
  Cell* ShownRow(int row) {
    return shown_.data() + static_cast<std::size_t>(row * frame_columns_);
  }
  void Clear(std::string& out, bool frame_follows);
  void MoveTo(std::string& out, int row, int column);
  bool SkipTo(std::string& out, int column, const Cell* line);
  void SetAttribute(std::string& out, int attr);
  const std::string& Move(int row, int column);
  const std::string& Colour(ColourCodes& codes, const std::string& capability,
                            int pc_colour);
  bool Writable(int row, int column) const;
  bool LastCellWraps(int row, int column) const;
  bool DrawnWide(const Cell* line, int column) const;
  int AppendCell(std::string& out, const Cell* line, int column) const;
  void AppendCharacter(std::string& out, char32_t ch) const;
  void Put(std::string& out, const Cell* line, int column);
  void Put(std::string& out, Cell cell);
  template <typename Append>
  void Write(std::string& out, int attr, int width, Append append);
  bool ClearsRest(int column) const;
  void EndFrame(std::string& out);

  TerminalCapabilities terminal_;
  int rows_ = kScreenRows;
  int columns_ = kScreenColumns;
  // The screen of the last frame, and what the terminal shows of it.
  int frame_rows_ = kScreenRows;
  int frame_columns_ = kScreenColumns;
  std::vector<Cell> shown_ = std::vector<Cell>(kScreenRows * kScreenColumns);
  bool must_clear_ = true;
  bool shown_unknown_ = true;  // after a clear that leaves default colours
  int attr_ = -1;              // -1: the terminal's normal attributes
  int cursor_row_ = -1;        // -1: unknown
  int cursor_column_ = -1;
  CursorMove move_;
  ColourCodes foreground_codes_{};
  ColourCodes background_codes_{};
};
