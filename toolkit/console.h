// The text console: the 25 x 80 screen model with its cursor, viewport and
// colours, the print operations on the screen and on file channels, and the
// keyboard. The device (platform/device.h) only shows the model.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/device.h"
#include "toolkit/text.h"

// How a print item ends.
enum class Ending { Line, None, Zone };

// Channel 0 is the screen; file channels are numbered from 1.
constexpr int kScreen = 0;

// A file channel open for output, as the files layer provides it. The console
// keeps its column: 1 after opening and after each line end, counted in the
// columns a terminal shows (a wide character counts two). Text goes out in
// the channel's encoding.
class OutputChannel {
 public:
  virtual ~OutputChannel() = default;
  virtual void WriteBytes(std::string_view bytes) = 0;
  int column = 1;
  Encoding encoding = Encoding::kCp437;
};

// Plugs an output channel in under its number (nullptr takes it out).
// Printing to a number without one is run-time error 52, or 54 when the
// number is open for reading (see MarkInputChannel).
void AttachOutputChannel(int number, OutputChannel* channel);
void MarkInputChannel(int number, bool open);
// The encoding of what is printed to an output channel from now on; a
// channel starts in code page 437. Pre: the channel is open for output, else
// run-time error 52 (54 for one open for reading).
void SetChannelEncoding(int number, Encoding encoding);

// Back to the state at program start: blank screen in 7 on 0, cursor 1,1,
// viewport rows 1 to 24, colours 7 on 0, no file channel, no closing text.
// Keeps the device.
void ResetConsole();

// Screen operations.
void ClearViewport();
void ResetViewport();
void MoveCursor(int row, int column);
void SetColour(int foreground);
void SetColour(int foreground, int background);
int CursorRow();
int CursorColumn();
// The code point shown in the cell, both halves of a wide character giving
// its code.
int CharAt(int row, int column);
void Beep();

// Print operations. Numbers print in number form.
void Print(int channel, std::string_view item, Ending ending = Ending::Line);
void Print(int channel, float number, Ending ending = Ending::Line);
void Print(std::string_view item, Ending ending = Ending::Line);
void Print(float number, Ending ending = Ending::Line);
// A print of text that comes from a file (a table's title and results): the
// same fit rule, but every character is a cell of its own, so a control code
// shows as its picture and never moves the cursor, clears, tabs or sounds.
void PrintVerbatim(std::string_view item, Ending ending = Ending::Line);
void PrintLine(int channel = kScreen);  // a print with no item: line end only
// Whole lines that another module made in the file's own form (their text in
// the file's encoding, each ended by CR LF), written to a file channel as
// they stand. Pre: they end at a line end, so the column is 1 after them.
void PrintFileLines(int channel, std::string_view bytes);
void PrintTab(int channel, int column);
void PrintFormatted(int channel, std::string_view template_text, float value,
                    Ending ending = Ending::Line);
void PrintFormatted(int channel, std::string_view template_text,
                    std::string_view text, Ending ending = Ending::Line);

// Keyboard. PollKey never waits; NextKey blocks (without using the CPU)
// until a key arrives and returns its whole text; WaitChar returns one
// character (code 0 alone for a two-character key); Pause waits whole
// seconds or until a key, leaving the key waiting (0: a key only).
std::string PollKey();
// The passes reach the terminal once a frame, about 60 times a second.
inline constexpr int kFrameMilliseconds = 16;
// Presents the model and keeps it on the screen for one frame, waiting
// without using the CPU: the key typed meanwhile, or "" when none came. A
// key does not end the frame early, and frame follows frame on a steady
// clock that keys do not reset (a frame begun late starts it afresh), so
// that what is on the screen when a key is typed is what the key follows.
std::string KeyAfterFrame();
std::string NextKey();
std::string WaitChar();
void Pause(int seconds);

// Shows the model on the device now. Blocking waits do it themselves;
// PollKey does it at most about 60 times a second.
void PresentScreen();
// Runs `work` once, right after the next time the model reaches the device:
// start-up work that the first screen need not wait for, done before the
// first key is read.
void AfterNextFrame(std::function<void()> work);

// Reading the model back (tests, the error report).
const ScreenCells& ScreenModel();
// The characters of a row as UTF-8, a wide character once: 80 columns.
std::string ScreenRowText(int row);
int AttrAt(int row, int column);  // the cell's PC attribute
int ForegroundColour();
int BackgroundColour();
int ViewportTop();
int ViewportBottom();

// Text for main to write again on the normal screen once the terminal is
// restored (the option bar's error stop, the run-time error report); "" when
// there is none.
void SetClosingText(std::string text);
const std::string& ClosingText();
