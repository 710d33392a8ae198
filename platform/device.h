// The device that presents the screen model and supplies keys. The terminal
// device shows it on a real terminal; the script device serves tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// One screen cell: a character (a Unicode code point) and a PC colour
// attribute (bits 0-3 foreground, 4-6 background, 7 blink). A character two
// columns wide stands in its left cell; the cell to its right holds
// kRightHalf.
struct Cell {
  char32_t ch = U' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// The right cell of a wide character: no code point has this value.
inline constexpr char32_t kRightHalf = 0xFFFFFFFF;

// The invisible format characters that steer a text without showing in it
// (zero-width space and joiners, the left-to-right and right-to-left marks,
// the word joiner and invisible operators, the byte-order mark as a
// zero-width no-break space): they take no column and no cell.
constexpr bool IsZeroWidthFormat(char32_t code) noexcept {
  return (code >= 0x200B && code <= 0x200F) ||
         (code >= 0x2060 && code <= 0x2064) || code == 0xFEFF;
}

// The bidirectional embeddings, overrides and isolates, which reorder the
// text after them: no screen or report ever sends one.
constexpr bool IsBidiControl(char32_t code) noexcept {
  return (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

using ScreenCells = std::array<std::array<Cell, kScreenColumns>, kScreenRows>;

// The PC colours: foregrounds 0 to 15, backgrounds 0 to 7. A foreground
// plus kBlink blinks.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kWhite = 7;  // light grey
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kBrightWhite = 15;
inline constexpr int kBlink = 16;

// A key is its PC key text: one character, or code 0 and the scan code.
class Device {
 public:
  virtual ~Device() = default;
  // Shows the cells; only what changed since the last call needs to reach
  // the terminal.
  virtual void Present(const ScreenCells& cells) = 0;
  // The next key's text, or "" at once when none is waiting.
  virtual std::string PollKey() = 0;
  // Blocks until a key arrives and returns it.
  virtual std::string WaitKey() = 0;
  // Blocks for at most `milliseconds` (negative: no limit) until a key is
  // waiting; the key is left waiting. True when one is.
  virtual bool WaitForKey(int milliseconds) = 0;
  virtual void Beep() {}
  // Hands the terminal to a command and takes it back afterwards.
  virtual void Suspend() {}
  virtual void Resume() {}
  // Throws away keys typed ahead.
  virtual void DiscardKeys() {}
};

// The device in use; there is always one (a do-nothing device at start).
Device& CurrentDevice();
void SetDevice(Device* device);  // nullptr restores the do-nothing device
