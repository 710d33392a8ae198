#include "toolkit/console.h"

#include <chrono>
#include <map>
#include <set>

#include "toolkit/run_error.h"
#include "toolkit/values.h"

namespace {

constexpr const char* kModule = "CONSOLE";
constexpr int kFileWidth = 255;
// The passes of the generation poll without waiting; the terminal is not
// drawn more often than this.
constexpr auto kFrameInterval = std::chrono::milliseconds(16);

struct Console {
  ScreenCells cells;
  int row = 1;
  int column = 1;  // 81: pending wrap, the next character goes to a new row
  int top = 1;
  int bottom = kScreenRows - 1;  // row 25 lies outside until ResetViewport
  int foreground = kWhite;
  int background = kBlack;
  std::map<int, OutputChannel*> outputs;
  std::set<int> inputs;
  std::chrono::steady_clock::time_point last_present;
};

Console console;

std::uint8_t CurrentAttr() {
  int attr = (console.background & 7) << 4 | (console.foreground & 15);
  if (console.foreground >= kBlink) attr |= 0x80;
  return static_cast<std::uint8_t>(attr);
}

void FillRow(int row) {
  for (Cell& cell : console.cells[row - 1]) cell = Cell{' ', CurrentAttr()};
}

void ScrollViewport() {
  for (int row = console.top; row < console.bottom; ++row)
    console.cells[row - 1] = console.cells[row];
  FillRow(console.bottom);
}

void ScreenLineEnd() {
  const bool below_viewport = console.row == kScreenRows && console.bottom < kScreenRows;
  if (console.row == console.bottom || below_viewport) {
    ScrollViewport();
    console.row = console.bottom;
  } else {
    ++console.row;
  }
  console.column = 1;
}

void PutCell(char ch) {
  if (console.column > kScreenColumns) ScreenLineEnd();
  console.cells[console.row - 1][console.column - 1] =
      Cell{static_cast<std::uint8_t>(ch), CurrentAttr()};
  ++console.column;
}

void ScreenChar(char ch) {
  switch (static_cast<unsigned char>(ch)) {
    case 7:
      Beep();
      return;
    case 9:
      do PutCell(' ');
      while ((console.column - 1) % 8 != 0 && console.column <= kScreenColumns);
      return;
    case 10:
    case 13:
      ScreenLineEnd();
      return;
    case 11:
      console.row = console.top;
      console.column = 1;
      return;
    case 12:
      ClearViewport();
      return;
    case 28:
      if (console.column < kScreenColumns) ++console.column;
      return;
    case 29:
      if (console.column > 1) --console.column;
      return;
    case 30:
      if (console.row > console.top) --console.row;
      return;
    case 31:
      if (console.row < console.bottom) ++console.row;
      return;
    default:
      PutCell(ch);
  }
}

OutputChannel& FileChannel(int number) {
  auto found = console.outputs.find(number);
  if (found != console.outputs.end()) return *found->second;
  RaiseError(console.inputs.count(number) ? kBadFileMode : kBadFileNameOrNumber, kModule);
}

void WriteChars(int channel, std::string_view text) {
  if (channel == kScreen) {
    for (char ch : text) ScreenChar(ch);
    return;
  }
  OutputChannel& file = FileChannel(channel);
  file.WriteBytes(text);
  file.column += static_cast<int>(text.size());
}

void LineEnd(int channel) {
  if (channel == kScreen) {
    ScreenLineEnd();
    return;
  }
  OutputChannel& file = FileChannel(channel);
  file.WriteBytes("\r\n");
  file.column = 1;
}

int OutputColumn(int channel) {
  return channel == kScreen ? console.column : FileChannel(channel).column;
}

void ZoneAdvance(int channel) {
  const int column = OutputColumn(channel);
  const int blanks = 14 - (column - 1) % 14;
  if (channel == kScreen) {
    const int room = kScreenColumns + 1 - column;
    if (blanks + 14 > room && column != 1) {
      ScreenLineEnd();
      return;
    }
  }
  WriteChars(channel, std::string(static_cast<std::size_t>(blanks), ' '));
}

void End(int channel, Ending ending) {
  if (ending == Ending::Line) LineEnd(channel);
  if (ending == Ending::Zone) ZoneAdvance(channel);
}

void CheckScreenPosition(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns)
    RaiseError(kIllegalFunctionCall, kModule);
}

}  // namespace

void AttachOutputChannel(int number, OutputChannel* channel) {
  if (channel)
    console.outputs[number] = channel;
  else
    console.outputs.erase(number);
}

void MarkInputChannel(int number, bool open) {
  if (open)
    console.inputs.insert(number);
  else
    console.inputs.erase(number);
}

void ResetConsole() {
  console.foreground = kWhite;
  console.background = kBlack;
  for (int row = 1; row <= kScreenRows; ++row) FillRow(row);
  console.row = 1;
  console.column = 1;
  console.top = 1;
  console.bottom = kScreenRows - 1;
  console.outputs.clear();
  console.inputs.clear();
}

void ClearViewport() {
  for (int row = console.top; row <= console.bottom; ++row) FillRow(row);
  console.row = console.top;
  console.column = 1;
}

void ResetViewport() {
  console.top = 1;
  console.bottom = kScreenRows;
  console.row = 1;
  console.column = 1;
}

void MoveCursor(int row, int column) {
  const bool row_ok =
      (row >= console.top && row <= console.bottom) || row == kScreenRows;
  if (!row_ok || column < 1 || column > kScreenColumns) RaiseError(kIllegalFunctionCall, kModule);
  console.row = row;
  console.column = column;
}

void SetColour(int foreground) { SetColour(foreground, console.background); }

void SetColour(int foreground, int background) {
  if (foreground < 0 || foreground > kBlink + kBrightWhite || background < 0 ||
      background > kBrightWhite)
    RaiseError(kIllegalFunctionCall, kModule);
  console.foreground = foreground;
  console.background = background & 7;
}

int CursorRow() {
  if (console.column <= kScreenColumns) return console.row;
  // The next character goes to the next row, or to the bottom row after a
  // scroll.
  const bool scrolls = console.row == console.bottom || console.row == kScreenRows;
  return scrolls ? console.bottom : console.row + 1;
}

int CursorColumn() {
  return console.column > kScreenColumns ? 1 : console.column;
}

int CharAt(int row, int column) {
  CheckScreenPosition(row, column);
  return console.cells[row - 1][column - 1].ch;
}

void Beep() { CurrentDevice().Beep(); }

void Print(int channel, std::string_view item, Ending ending) {
  if (channel == kScreen) {
    const int room = kScreenColumns + 1 - console.column;
    const int length = static_cast<int>(item.size());
    if ((length > room || length >= 256) && console.column != 1)
      ScreenLineEnd();
  }
  WriteChars(channel, item);
  End(channel, ending);
}

void Print(int channel, float number, Ending ending) {
  Print(channel, NumberForm(number), ending);
}

void Print(std::string_view item, Ending ending) {
  Print(kScreen, item, ending);
}

void Print(float number, Ending ending) { Print(kScreen, number, ending); }

void PrintLine(int channel) { LineEnd(channel); }

void PrintTab(int channel, int column) {
  const int width = channel == kScreen ? kScreenColumns : kFileWidth;
  if (column < 1) column = 1;
  if (column > width) column %= width;
  if (column == 0) column = 1;
  const int current = OutputColumn(channel);
  if (current > column) {
    LineEnd(channel);
    WriteChars(channel, std::string(static_cast<std::size_t>(column - 1), ' '));
    return;
  }
  WriteChars(channel, std::string(static_cast<std::size_t>(column - current), ' '));
}

void PrintFormatted(int channel, std::string_view template_text, float value,
                    Ending ending) {
  WriteChars(channel, FormatNumber(template_text, value));
  End(channel, ending == Ending::Zone ? Ending::None : ending);
}

void PrintFormatted(int channel, std::string_view template_text,
                    std::string_view text, Ending ending) {
  WriteChars(channel, FormatText(template_text, text));
  End(channel, ending == Ending::Zone ? Ending::None : ending);
}

std::string PollKey() {
  const auto now = std::chrono::steady_clock::now();
  if (now - console.last_present >= kFrameInterval) PresentScreen();
  return CurrentDevice().PollKey();
}

std::string NextKey() {
  PresentScreen();
  return CurrentDevice().WaitKey();
}

std::string WaitChar() { return NextKey().substr(0, 1); }

void Pause(int seconds) {
  PresentScreen();
  CurrentDevice().WaitForKey(seconds > 0 ? seconds * 1000 : -1);
}

void PresentScreen() {
  CurrentDevice().Present(console.cells);
  console.last_present = std::chrono::steady_clock::now();
}

const ScreenCells& ScreenModel() { return console.cells; }

std::string ScreenRowText(int row) {
  CheckScreenPosition(row, 1);
  std::string text;
  for (const Cell& cell : console.cells[row - 1])
    text += static_cast<char>(cell.ch);
  return text;
}

int AttrAt(int row, int column) {
  CheckScreenPosition(row, column);
  return console.cells[row - 1][column - 1].attr;
}

int ForegroundColour() { return console.foreground; }
int BackgroundColour() { return console.background; }
int ViewportTop() { return console.top; }
int ViewportBottom() { return console.bottom; }

namespace {
std::string closing_text;
}  // namespace

void SetClosingText(std::string text) { closing_text = std::move(text); }

const std::string& ClosingText() { return closing_text; }
