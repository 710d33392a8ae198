// The field editor on arbitrary fields and key sequences: the text keeps
// its width, the result is the text without trailing blanks, the ending key
// is named, the cursor stays on the screen, and a field on its row above the
// viewport's bottom changes no cell but its own, up to column 80 for one
// that scrolls.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/script_device.h"
#include "toolkit/field.h"
#include "toolkit/prompts.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::Input input(data, size);
  const int width = input.Number(90);
  const int row_given = input.Number(26);
  const int column_given = input.Number(82);
  const std::uint8_t flags = input.Byte();
  std::string text = input.Text(static_cast<std::size_t>(width));
  text.resize(static_cast<std::size_t>(width), ' ');
  const std::string initial = text;
  // The field's width is in columns: a character beyond ASCII is several
  // bytes, a wide one two columns.
  const int columns = TextWidth(text);
  const std::string typed = input.Rest();
  const std::vector<std::string> keys = fuzz::KeysFrom(typed);

  fuzz::FreshState(keys);
  fuzz::FillScreen();
  // Where the cursor stands for a row or column of 0.
  MoveCursor(1 + flags % 24, 1 + (flags >> 3) % 80);
  const bool secret = flags & 0x80;
  ModeWord = secret ? "SECRET" : "";
  const ScreenCells before = ScreenModel();

  int row = row_given;
  int column = column_given;
  bool ended = false;
  std::string result;
  try {
    result = EditField(text, row, column);
    ended = true;
  } catch (const RunTimeError& error) {
    FUZZ_CHECK(error.number() == 5, "error " + std::to_string(error.number()));
    // Only a field that cannot be shown is refused; a long one scrolls.
    FUZZ_CHECK(columns == 0 || row < 1 || row > 25 || column < 1 || column > 80,
               "error 5 for a field of " + std::to_string(columns) + " at " +
                   std::to_string(row) + "," + std::to_string(column));
  } catch (const ScriptExhausted&) {
  }
  fuzz::CheckConsole();
  FUZZ_CHECK(TextWidth(text) == columns,
             "width " + std::to_string(TextWidth(text)) + " instead of " +
                 std::to_string(columns));
  if (row_given != 0) FUZZ_CHECK(row == row_given, "row changed");
  if (column_given != 0) FUZZ_CHECK(column == column_given, "column changed");
  if (ended) {
    FUZZ_CHECK(result == TrimRight(text), fuzz::Quoted(result));
    FUZZ_CHECK(ModeWord == "" || ModeWord == "CTRLQ" || ModeWord == "F10" ||
                   ModeWord == "TAB" || ModeWord == "BACKTAB",
               fuzz::Quoted(ModeWord));
    FUZZ_CHECK(ForegroundColour() == 7 && BackgroundColour() == 0, "colours");
  }

  // A field on its row, above the bottom row of the viewport (and the row
  // above it in secret mode, which ends its text with a line end), with
  // nothing in it that the console acts on when printing.
  const bool on_its_row = columns >= 1 && row >= 1 &&
                          row <= (secret ? 22 : 23) && column >= 1 &&
                          column <= 80;
  // Tab and Enter end the editor; the other codes go into the text.
  bool control_typed = false;
  for (const std::string& key : keys)
    control_typed =
        control_typed || (key.size() == 1 && key != "\t" && key != "\r" &&
                          fuzz::IsScreenControl(key[0]));
  if (!on_its_row || control_typed || fuzz::HasScreenControl(initial)) return 0;
  for (const auto& [r, c] : fuzz::ChangedCells(before, ScreenModel()))
    FUZZ_CHECK(r == row && c >= column && c < column + columns,
               "cell " + std::to_string(r) + "," + std::to_string(c) +
                   " changed by a field at " + std::to_string(row) + "," +
                   std::to_string(column) + " of width " +
                   std::to_string(columns));
  return 0;
}
