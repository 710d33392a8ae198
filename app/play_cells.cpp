/*
 * Moves text between strings and the terminal's cell grid, measuring in display columns rather
 * than bytes. PutText is the base writer; PutFitted calls it and adds the sign of a cut. WrapWords
 * works on strings alone, so a caller wraps first and then puts each line. A wide character fills
 * two cells, the second marked kRightHalf, and RowText relies on that mark when it reads the cells
 * back.
 */
#include "app/play_cells.h"

#include "platform/terminal_keys.h"
#include "toolkit/text.h"

namespace {

constexpr char32_t kEllipsis = U'\u2026';

}  // namespace

int PutText(CellGrid& grid, int row, int column, int width,
            std::string_view text, std::uint8_t attr) {
  if (row < 0 || row >= grid.rows) return 0;
  const int end = std::min(column + width, grid.columns);
  int at = column;
  for (std::size_t i = 0; i < text.size();) {
    const Character ch = CharacterAt(text, i);
    i += ch.size;
    const int cells = CharacterWidth(ch.code);
    if (cells == 0) continue;
    // The text ends at the first character that does not fit, even if a narrower one follows: in 3
    // columns, "ab" and then a wide character take 2 cells, and 2 is returned.
    if (at + cells > end) break;
    grid.At(row, at) = Cell{ch.code, attr};
    if (cells == 2) grid.At(row, at + 1) = Cell{kRightHalf, attr};
    at += cells;
  }
  return at - column;
}

int PutFitted(CellGrid& grid, int row, int column, int width,
              std::string_view text, std::uint8_t attr) {
  if (TextWidth(text) <= width || width < 2)
    return PutText(grid, row, column, width, text, attr);
  // One column is held back for the ellipsis: "abcdef" in 4 columns becomes "abc" and the
  // ellipsis, and 4 is returned.
  const int put = PutText(grid, row, column, width - 1,
                          text.substr(0, FitWidth(text, width - 1)), attr);
  // Within the grid, as PutText keeps what it writes.
  if (row < 0 || row >= grid.rows || column + put < 0 ||
      column + put >= grid.columns)
    return put;
  grid.At(row, column + put) = Cell{kEllipsis, attr};
  return put + 1;
}

void FillCells(CellGrid& grid, int row, int column, int width,
               std::uint8_t attr) {
  if (row < 0 || row >= grid.rows) return;
  const int end = std::min(column + width, grid.columns);
  for (int at = std::max(column, 0); at < end; ++at)
    grid.At(row, at) = Cell{U' ', attr};
}

namespace {

// Splits a word wider than a line into pieces that fit, each whole
// characters.
void AppendLongWord(std::vector<std::string>& lines, std::string_view word,
                    int width) {
  while (!word.empty()) {
    std::size_t size = FitWidth(word, width);
    // A wide character on a line of one column: it takes the line anyway.
    if (size == 0) size = CharacterAt(word, 0).size;
    lines.emplace_back(word.substr(0, size));
    word.remove_prefix(size);
  }
}

}  // namespace

std::vector<std::string> WrapWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  int line_width = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    // The blanks before the word stay where the word stays on the line;
    // a line break takes their place.
    const std::size_t word_at = text.find_first_not_of(' ', at);
    if (word_at == std::string_view::npos) break;
    const auto gap = static_cast<int>(word_at - at);
    std::size_t word_end = text.find(' ', word_at);
    if (word_end == std::string_view::npos) word_end = text.size();
    const std::string_view word = text.substr(word_at, word_end - word_at);
    at = word_end;
    const int word_width = TextWidth(word);
    // In 4 columns "a bb  ccc" gives "a bb" (1 + 1 + 2 = 4) and then "ccc", as 4 + 2 + 3 is too
    // wide.
    if (line_width > 0 && line_width + gap + word_width <= width) {
      line.append(static_cast<std::size_t>(gap), ' ');
      line += word;
      line_width += gap + word_width;
      continue;
    }
    if (line_width > 0) lines.push_back(std::move(line));
    // The move above leaves the string's content unspecified, so it is cleared before it is used
    // again.
    line.clear();
    line_width = 0;
    if (word_width <= width) {
      line = word;
      line_width = word_width;
      continue;
    }
    AppendLongWord(lines, word, width);
    // The last piece may take more words after it.
    line = std::move(lines.back());
    lines.pop_back();
    line_width = TextWidth(line);
  }
  // A text of blanks alone gets here with no lines and still gives one empty line.
  if (line_width > 0 || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string RowText(const CellGrid& grid, int row) {
  std::string text;
  // The byte length up to the last character that is no blank; cutting there keeps the blanks
  // between words.
  std::size_t kept = 0;
  for (int column = 0; column < grid.columns; ++column) {
    const char32_t ch = grid.At(row, column).ch;
    if (ch == kRightHalf) continue;
    AppendUtf8(text, ch);
    if (ch != U' ') kept = text.size();
  }
  text.resize(kept);
  return text;
}

std::string DumpText(const CellGrid& grid) {
  std::string text;
  for (int row = 0; row < grid.rows; ++row) text += RowText(grid, row) + "\n";
  return text;
}
