// A screen of cells of any size, for a face that fills the whole terminal
// rather than the console's 80 x 25. Plain data: it is drawn on by the face
// and shown by the terminal device.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/device.h"

struct CellGrid {
  CellGrid() = default;
  CellGrid(int grid_rows, int grid_columns)
      : rows(grid_rows),
        columns(grid_columns),
        cells(static_cast<std::size_t>(grid_rows * grid_columns)) {}

  // Pre: 0 <= row < rows and 0 <= column < columns.
  Cell& At(int row, int column) {
    return cells[static_cast<std::size_t>(row * columns + column)];
  }
  const Cell& At(int row, int column) const {
    return cells[static_cast<std::size_t>(row * columns + column)];
  }
  const Cell* Row(int row) const {
    return cells.data() + static_cast<std::size_t>(row * columns);
  }

  int rows = 0;
  int columns = 0;
  std::vector<Cell> cells;
};
