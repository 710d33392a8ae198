// Text on a screen of the terminal's size: written into cells by display
// width, wrapped at word boundaries, and read back as text for tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_grid.h"

// Writes the text from (row, column) in at most `width` columns, and
// returns the columns it took. A wide character that would reach past them
// is left out; invisible format characters take no cell. Control codes
// stay in their cells, where the terminal shows them as pictures.
int PutText(CellGrid& grid, int row, int column, int width,
            std::string_view text, std::uint8_t attr);

// The same, but a text wider than `width` ends in an ellipsis, so that a
// cut shows.
int PutFitted(CellGrid& grid, int row, int column, int width,
              std::string_view text, std::uint8_t attr);

// Fills `width` cells from (row, column) with blanks in `attr`.
void FillCells(CellGrid& grid, int row, int column, int width,
               std::uint8_t attr);

// The text in lines of at most `width` columns, broken at blanks; a word
// wider than a line goes on over as many lines as it needs, so that no
// character is ever lost. An empty text is one empty line. Pre: width >= 2.
std::vector<std::string> WrapWords(std::string_view text, int width);

// The row as UTF-8, its trailing blanks left out.
std::string RowText(const CellGrid& grid, int row);
// Every row, each ending with a line end.
std::string DumpText(const CellGrid& grid);
