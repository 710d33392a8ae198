// What the fuzz targets share: a scratch directory as drive T:, the program
// state reset before every input, an input taken apart byte by byte, keys
// made from bytes, and a check that stops the run with the input saved.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_state.h"
#include "platform/hostfs.h"
#include "platform/script_device.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"

// A broken property: the message, then abort, so that libFuzzer keeps the
// input that broke it.
#define FUZZ_CHECK(condition, message)                                 \
  do {                                                                 \
    if (!(condition)) {                                                \
      std::fprintf(stderr, "property failed: %s\n  %s\n  at %s:%d\n",  \
                   #condition, std::string(message).c_str(), __FILE__, \
                   __LINE__);                                          \
      std::abort();                                                    \
    }                                                                  \
  } while (false)

namespace fuzz {

// The scratch directory, made once per process; it is drive T:.
inline const std::filesystem::path& Scratch() {
  static const std::filesystem::path path = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "dwfzXXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    ::setenv("DICEWRIGHT_DRIVES", ("T=" + pattern).c_str(), 1);
    hostfs::ReloadDrives();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Scratch(), ignored);
    });
    return std::filesystem::path(pattern);
  }();
  return path;
}

inline void EmptyScratch() {
  for (const auto& entry : std::filesystem::directory_iterator(Scratch()))
    std::filesystem::remove_all(entry.path());
}

inline void WriteHostFile(const std::string& name, std::string_view bytes) {
  std::ofstream(Scratch() / name, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadHostFile(const std::string& name) {
  std::ifstream in(Scratch() / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names in the scratch directory, the harness's own excepted.
inline std::vector<std::string> ScratchEntries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Scratch()))
    names.push_back(entry.path().filename().string());
  return names;
}

// Every input starts from the program's start state on a script device.
inline ScriptDevice& FreshState(const std::vector<std::string>& keys = {}) {
  static ScriptDevice* device = nullptr;
  ResetProgramState();
  SetDevice(nullptr);
  delete device;
  device = new ScriptDevice(keys);
  SetDevice(device);
  return *device;
}

// A case that works on files: the start state and an empty drive T:.
inline ScriptDevice& FreshDisk() {
  Scratch();
  ScriptDevice& device = FreshState();
  EmptyScratch();
  return device;
}

// The input, consumed from the front.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  bool empty() const { return bytes_.empty(); }
  std::size_t size() const { return bytes_.size(); }

  // The next byte, 0 when the input is used up.
  std::uint8_t Byte() {
    if (bytes_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return byte;
  }
  // A whole number from 0 to limit.
  int Number(int limit) { return Byte() % (limit + 1); }
  // The next n bytes, or as many as are left.
  std::string Text(std::size_t n) {
    const std::string_view text = bytes_.substr(0, n);
    bytes_.remove_prefix(text.size());
    return std::string(text);
  }
  // A text whose length is given by the byte in front of it.
  std::string CountedText(std::size_t limit) {
    return Text(Byte() % (limit + 1));
  }
  std::string Rest() { return Text(bytes_.size()); }

 private:
  std::string_view bytes_;
};

// Keys from bytes: code 0 takes the next byte as its scan code, as the PC
// keyboard gives function and cursor keys; every other byte is that key.
inline std::vector<std::string> KeysFrom(std::string_view bytes,
                                         std::size_t limit = 400) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < bytes.size() && keys.size() < limit; ++i) {
    if (bytes[i] == '\0' && i + 1 < bytes.size()) {
      keys.push_back(std::string(1, '\0') + bytes[i + 1]);
      ++i;
    } else {
      keys.push_back(std::string(1, bytes[i]));
    }
  }
  return keys;
}

// The codes that the console acts on when printed to the screen instead of
// showing them (beep, tab, line ends, home, clear, cursor moves).
inline bool IsScreenControl(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code == 7 || code == 9 || code == 10 || code == 11 || code == 12 ||
         code == 13 || (code >= 28 && code <= 31);
}

inline bool HasScreenControl(std::string_view text) {
  for (char c : text)
    if (IsScreenControl(c)) return true;
  return false;
}

inline std::string Quoted(std::string_view text, std::size_t limit = 120) {
  std::string out;
  for (char c : text.substr(0, limit)) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code < 127 && c != '\\') {
      out += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", code);
      out += hex;
    }
  }
  if (text.size() > limit) out += "...";
  return "\"" + out + "\"";
}

// The screen model fills with a pattern (no blanks, no control codes), so
// that a routine's writes show against it.
inline void FillScreen() {
  for (int row = 1; row <= kScreenRows; ++row) {
    MoveCursor(row, 1);
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column)
      text += static_cast<char>('!' + (row * 7 + column) % 90);
    Print(text, Ending::None);
  }
}

// The cells that differ between two screens, as "row,column" texts.
inline std::vector<std::pair<int, int>> ChangedCells(const ScreenCells& before,
                                                     const ScreenCells& after) {
  std::vector<std::pair<int, int>> changed;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      if (!(before[row - 1][column - 1] == after[row - 1][column - 1]))
        changed.emplace_back(row, column);
  return changed;
}

// The console's own invariants after any routine.
inline void CheckConsole() {
  FUZZ_CHECK(CursorRow() >= 1 && CursorRow() <= kScreenRows,
             std::to_string(CursorRow()));
  FUZZ_CHECK(CursorColumn() >= 1 && CursorColumn() <= kScreenColumns,
             std::to_string(CursorColumn()));
  FUZZ_CHECK(
      ViewportTop() >= 1 && ViewportTop() <= ViewportBottom() &&
          ViewportBottom() <= kScreenRows,
      std::to_string(ViewportTop()) + ".." + std::to_string(ViewportBottom()));
}

}  // namespace fuzz
