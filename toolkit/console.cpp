#include "toolkit/console.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include "toolkit/run_error.h"
#include "toolkit/text.h"
#include "toolkit/values.h"

namespace {

constexpr const char* kModule = "CONSOLE";
constexpr int kFileWidth = 255;
// The passes of the generation poll without waiting; the terminal is not
// drawn more often than this.
constexpr auto kFrameInterval = std::chrono::milliseconds(kFrameMilliseconds);

struct Console {
  int row = 1;
  int column = 1;  // 81: pending wrap, the next character goes to a new row
  int top = 1;
  int bottom = kScreenRows - 1;  // row 25 lies outside until ResetViewport
  int foreground = kWhite;
  int background = kBlack;
  std::map<int, OutputChannel*> outputs;
  std::set<int> inputs;
  std::chrono::steady_clock::time_point last_present;
  std::chrono::steady_clock::time_point frame_end;  // of KeyAfterFrame's
};

Console g_console;
// The screen model, kept apart so that the compiler builds it: blank cells
// in the program's image, not a fill that every run pays at start.
constinit ScreenCells g_cells{};
// Start-up work waiting for the next frame.
std::function<void()> g_after_frame;
std::string g_closing_text;

// Bits 0 to 3 hold the foreground, 4 to 6 the background and 7 the blinking. Background 1 with
// foreground 7 gives 0x17.
std::uint8_t CurrentAttr() {
  int attr = (g_console.background & 7) << 4 | (g_console.foreground & 15);
  if (g_console.foreground >= kBlink) attr |= 0x80;
  return static_cast<std::uint8_t>(attr);
}

// Fills with the colours in force now, so they must be set before a clear or a scroll.
void FillRow(int row) { g_cells[row - 1].fill(Cell{' ', CurrentAttr()}); }

void ScrollViewport() {
  for (int row = g_console.top; row < g_console.bottom; ++row)
    g_cells[row - 1] = g_cells[row];
  FillRow(g_console.bottom);
}

// On the bottom row of the viewport the text scrolls instead of moving down. The same happens from
// row 25 below a shorter viewport, where another step would leave the cell array, and the cursor
// then returns to the viewport.
void ScreenLineEnd() {
  const bool below_viewport =
      g_console.row == kScreenRows && g_console.bottom < kScreenRows;
  if (g_console.row == g_console.bottom || below_viewport) {
    ScrollViewport();
    g_console.row = g_console.bottom;
  } else {
    ++g_console.row;
  }
  g_console.column = 1;
}

void PutCell(char32_t ch) {
  const int width = CharacterWidth(ch);
  // A format character takes no cell: it stays in the text that was
  // printed, and the screen shows what is around it.
  if (width == 0) return;
  // The wrap waits for the next character, so a text that ends exactly in column 80 does not
  // scroll the screen.
  if (g_console.column > kScreenColumns) ScreenLineEnd();
  // A wide character that would start in column 80 goes to the next row, as
  // on a terminal; column 80 stays a blank.
  if (width == 2 && g_console.column == kScreenColumns) {
    PutCell(U' ');
    ScreenLineEnd();
  }
  auto& line = g_cells[g_console.row - 1];
  const int at = g_console.column - 1;
  const int end = at + width;
  // Half of a wide character written over leaves its other half a blank.
  if (line[at].ch == kRightHalf) line[at - 1].ch = U' ';
  // Index end is the cell after the new character. If it holds a right half, its left half has
  // just been overwritten.
  if (end < kScreenColumns && line[end].ch == kRightHalf) line[end].ch = U' ';
  line[at] = Cell{ch, CurrentAttr()};
  if (width == 2) line[at + 1] = Cell{kRightHalf, CurrentAttr()};
  // Reaches 81 at most, since a wide character starts in column 79 at the latest.
  g_console.column += width;
}

void ScreenChar(char32_t ch) {
  switch (ch) {
    case 7:
      Beep();
      return;
    case 9:
      // Writes at least one blank and stops at column 9, 17 and so on: from column 3 it writes
      // six, and from column 9 eight.
      do PutCell(' ');
      while ((g_console.column - 1) % 8 != 0 &&
             g_console.column <= kScreenColumns);
      return;
    case 10:
    // Either code ends the line by itself, so CR LF within a printed text moves down two rows.
    case 13:
      ScreenLineEnd();
      return;
    case 11:
      g_console.row = g_console.top;
      g_console.column = 1;
      return;
    case 12:
      ClearViewport();
      return;
    case 28:
      if (g_console.column < kScreenColumns) ++g_console.column;
      return;
    case 29:
      // From the pending wrap in column 81 this goes back to 80, and the next character replaces
      // the last one in the row.
      if (g_console.column > 1) --g_console.column;
      return;
    case 30:
      if (g_console.row > g_console.top) --g_console.row;
      return;
    case 31:
      if (g_console.row < g_console.bottom) ++g_console.row;
      return;
    default:
      PutCell(ch);
  }
}

// Finds the channel or raises an error and does not return, so callers can use the reference
// unchecked.
OutputChannel& FileChannel(int number) {
  auto found = g_console.outputs.find(number);
  if (found != g_console.outputs.end()) return *found->second;
  RaiseError(
      g_console.inputs.count(number) ? kBadFileMode : kBadFileNameOrNumber,
      kModule);
}

void WriteChars(int channel, std::string_view text) {
  if (channel == kScreen) {
    for (std::size_t at = 0; at < text.size();) {
      const Character ch = CharacterAt(text, at);
      ScreenChar(ch.code);
      at += ch.size;
    }
    return;
  }
  OutputChannel& file = FileChannel(channel);
  file.WriteBytes(EncodeText(text, file.encoding));
  // Counts screen columns, not encoded bytes, so that tabs and zones line up for any encoding.
  file.column += TextWidth(text);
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
  return channel == kScreen ? g_console.column : FileChannel(channel).column;
}

// Zones start in columns 1, 15, 29 and so on. On the screen the next zone must fit whole: from
// column 50 seven blanks lead to 57, but from column 60 the zone at 71 has only 10 columns left,
// so a new line starts.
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

// The fit rule: an item that does not fit the rest of the row starts on the
// next one.
void FitOnScreen(std::string_view item) {
  // In column 70 there is room for 11 columns, so an item of 12 starts on the next row. In column
  // 1 an item that is too long just wraps where the row ends.
  const int room = kScreenColumns + 1 - g_console.column;
  const int length = TextWidth(item);
  if ((length > room || length >= 256) && g_console.column != 1)
    ScreenLineEnd();
}

}  // namespace

void AttachOutputChannel(int number, OutputChannel* channel) {
  if (channel)
    g_console.outputs[number] = channel;
  else
    g_console.outputs.erase(number);
}

void SetChannelEncoding(int number, Encoding encoding) {
  FileChannel(number).encoding = encoding;
}

void MarkInputChannel(int number, bool open) {
  if (open)
    g_console.inputs.insert(number);
  else
    g_console.inputs.erase(number);
}

void ResetConsole() {
  g_after_frame = nullptr;
  g_console.foreground = kWhite;
  g_console.background = kBlack;
  for (int row = 1; row <= kScreenRows; ++row) FillRow(row);
  g_console.row = 1;
  g_console.column = 1;
  g_console.top = 1;
  g_console.bottom = kScreenRows - 1;
  g_console.outputs.clear();
  g_console.inputs.clear();
  g_console.last_present = {};
  g_console.frame_end = {};
  g_closing_text.clear();
}

void ClearViewport() {
  for (int row = g_console.top; row <= g_console.bottom; ++row) FillRow(row);
  g_console.row = g_console.top;
  g_console.column = 1;
}

// Opens the whole screen, row 25 included, and leaves the cells as they are.
void ResetViewport() {
  g_console.top = 1;
  g_console.bottom = kScreenRows;
  g_console.row = 1;
  g_console.column = 1;
}

void MoveCursor(int row, int column) {
  // Row 25 can be reached even when the viewport ends above it, for example for a status line. A
  // refused position leaves the cursor where it was.
  const bool row_ok =
      (row >= g_console.top && row <= g_console.bottom) || row == kScreenRows;
  if (!row_ok || column < 1 || column > kScreenColumns)
    RaiseError(kIllegalFunctionCall, kModule);
  g_console.row = row;
  g_console.column = column;
}

void SetColour(int foreground) { SetColour(foreground, g_console.background); }

void SetColour(int foreground, int background) {
  if (foreground < 0 || foreground > kBlink + kBrightWhite || background < 0 ||
      background > kBrightWhite)
    RaiseError(kIllegalFunctionCall, kModule);
  g_console.foreground = foreground;
  // Bit 3 of the background is accepted but not kept, because the attribute has only three bits
  // for it.
  g_console.background = background & 7;
}

int CursorRow() {
  if (g_console.column <= kScreenColumns) return g_console.row;
  // The next character goes to the next row, or to the bottom row after a
  // scroll.
  const bool scrolls =
      g_console.row == g_console.bottom || g_console.row == kScreenRows;
  return scrolls ? g_console.bottom : g_console.row + 1;
}

int CursorColumn() {
  return g_console.column > kScreenColumns ? 1 : g_console.column;
}

int CharAt(int row, int column) {
  CheckScreenPosition(row, column);
  const auto& line = g_cells[row - 1];
  const char32_t ch = line[column - 1].ch;
  // The right half of a wide character answers with the character itself. It cannot be in column
  // 1, so the index stays within the row.
  return static_cast<int>(ch == kRightHalf ? line[column - 2].ch : ch);
}

void Beep() { CurrentDevice().Beep(); }

void Print(int channel, std::string_view item, Ending ending) {
  if (channel == kScreen) FitOnScreen(item);
  WriteChars(channel, item);
  End(channel, ending);
}

// Goes to PutCell directly, so control codes do not beep, move the cursor or clear the screen as
// they do in Print.
void PrintVerbatim(std::string_view item, Ending ending) {
  FitOnScreen(item);
  ForEachCharacter(item,
                   [](char32_t code, std::string_view) { PutCell(code); });
  End(kScreen, ending);
}

void Print(int channel, float number, Ending ending) {
  Print(channel, NumberForm(number), ending);
}

void Print(std::string_view item, Ending ending) {
  Print(kScreen, item, ending);
}

void Print(float number, Ending ending) { Print(kScreen, number, ending); }

void PrintLine(int channel) { LineEnd(channel); }

void PrintFileLines(int channel, std::string_view bytes) {
  OutputChannel& file = FileChannel(channel);
  file.WriteBytes(bytes);
  file.column = 1;
}

void PrintTab(int channel, int column) {
  const int width = channel == kScreen ? kScreenColumns : kFileWidth;
  if (column < 1) column = 1;
  // On the screen 100 becomes 20, and 160 becomes 0 and then 1.
  if (column > width) column %= width;
  if (column == 0) column = 1;
  const int current = OutputColumn(channel);
  // A column already passed is reached on the next line. A pending wrap counts as passed too.
  if (current > column) {
    LineEnd(channel);
    WriteChars(channel, std::string(static_cast<std::size_t>(column - 1), ' '));
    return;
  }
  WriteChars(channel,
             std::string(static_cast<std::size_t>(column - current), ' '));
}

// Neither form applies the fit rule, and a zone ending is treated as none.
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
  // Lets a loop that polls without pause show its progress without redrawing on each pass.
  if (now - g_console.last_present >= kFrameInterval) PresentScreen();
  return CurrentDevice().PollKey();
}

std::string KeyAfterFrame() {
  const auto now = std::chrono::steady_clock::now();
  auto end = g_console.frame_end + kFrameInterval;
  if (end <= now || end > now + kFrameInterval) end = now + kFrameInterval;
  g_console.frame_end = end;
  PresentScreen();
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      end - std::chrono::steady_clock::now());
  if (!CurrentDevice().WaitForKey(std::max(0, static_cast<int>(left.count()))))
    return "";
  // A frame cut short by a key would tie the next frames to the typing.
  std::this_thread::sleep_until(end);
  return CurrentDevice().PollKey();
}

std::string NextKey() {
  PresentScreen();
  return CurrentDevice().WaitKey();
}

// Returns the first character whole, even if it takes several bytes, and drops the rest of the
// key.
std::string WaitChar() {
  const std::string key = NextKey();
  return key.substr(0, CharactersSize(key, 1));
}

// Ends early when a key arrives, and the key is not read here. Zero or less passes -1 instead of a
// time.
void Pause(int seconds) {
  PresentScreen();
  CurrentDevice().WaitForKey(seconds > 0 ? seconds * 1000 : -1);
}

void PresentScreen() {
  CurrentDevice().Present(g_cells);
  g_console.last_present = std::chrono::steady_clock::now();
  // The slot is emptied before the work runs, so work that presents the screen again does not
  // start itself a second time.
  if (g_after_frame) std::exchange(g_after_frame, nullptr)();
}

// There is one slot only: a second call before the next frame replaces the first.
void AfterNextFrame(std::function<void()> work) {
  g_after_frame = std::move(work);
}

const ScreenCells& ScreenModel() { return g_cells; }

// A wide character counts once, so such a row gives fewer than 80 characters. Trailing blanks
// remain.
std::string ScreenRowText(int row) {
  CheckScreenPosition(row, 1);
  std::string text;
  for (const Cell& cell : g_cells[row - 1])
    if (cell.ch != kRightHalf) text += Utf8Of(cell.ch);
  return text;
}

int AttrAt(int row, int column) {
  CheckScreenPosition(row, column);
  return g_cells[row - 1][column - 1].attr;
}

int ForegroundColour() { return g_console.foreground; }
int BackgroundColour() { return g_console.background; }
int ViewportTop() { return g_console.top; }
int ViewportBottom() { return g_console.bottom; }

void SetClosingText(std::string text) { g_closing_text = std::move(text); }

const std::string& ClosingText() { return g_closing_text; }
