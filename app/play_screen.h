// The game master's screen drawn on cells of the terminal's size: where
// each part goes for a size, the chosen table's ranges wrapped, and the
// whole screen of a session. Pure, so that every size is tested on the
// model.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/cell_grid.h"
#include "table/export_formats.h"

// The least terminal that the screen fits.
inline constexpr int kLeastRows = 16;
inline constexpr int kLeastColumns = 60;

// Where the parts of the screen are, for a size: a title bar, the tables
// on the left, the chosen table's title line and ranges on the right, the
// log below under a heading line, the help line last.
struct PlayLayout {
  int rows = 0;
  int columns = 0;
  bool fits = false;  // false below kLeastRows x kLeastColumns
  int list_top = 0;
  int list_height = 0;
  int list_width = 0;
  int ranges_left = 0;
  int ranges_width = 0;
  int heading_row = 0;
  int ranges_top = 0;
  int ranges_height = 0;
  int log_top = 0;  // its first line, below the heading line
  int log_height = 0;
  int help_row = 0;
};

PlayLayout LayOut(int rows, int columns);

// A line of the ranges: the row it shows, its range on the row's first
// line, and a piece of the row's text wrapped at word boundaries.
struct RangeLine {
  std::size_t row = 0;
  std::string range;  // "" on a row's lines after its first
  std::string text;
};
// The table's rows in `width` columns: a blank, the ranges in a column as
// wide as the widest, two blanks, the text. `range_width` is set to the
// range column's width.
std::vector<RangeLine> RangeLines(const ExportTable& table, int width,
                                  int& range_width);

class PlaySession;

// The screen of the session at the size of its layout. Pre: it fits.
CellGrid DrawPlay(const PlaySession& session);
