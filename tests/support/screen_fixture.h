// A test fixture that runs real routines on the script device: the console,
// the shared words, the table model and the selector's memory start as at
// program start.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/script_device.h"

// Key texts of the PC keyboard, for scripts.
namespace keys {
inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kTab = "\t";
inline const std::string kBackspace = "\b";
inline const std::string kCtrlQ = "\x11";
inline const std::string kCtrlY = "\x19";
inline std::string Scan(int code) { return std::string(1, '\0') + char(code); }
inline const std::string kShiftTab = Scan(15);
inline const std::string kF1 = Scan(59);
inline const std::string kF10 = Scan(68);
inline const std::string kHome = Scan(71);
inline const std::string kUp = Scan(72);
inline const std::string kPgUp = Scan(73);
inline const std::string kLeft = Scan(75);
inline const std::string kRight = Scan(77);
inline const std::string kEnd = Scan(79);
inline const std::string kDown = Scan(80);
inline const std::string kPgDn = Scan(81);
inline const std::string kIns = Scan(82);
inline const std::string kDel = Scan(83);
inline const std::string kCtrlLeft = Scan(115);
inline const std::string kCtrlRight = Scan(116);
}  // namespace keys

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void Keys(const std::vector<std::string>& keys) { device.AddKeys(keys); }
  // A row's 80 characters, or columns from..to of it.
  static std::string Row(int row);
  static std::string Row(int row, int from, int to);
  // The row with trailing blanks removed.
  static std::string RowTrimmed(int row);

  ScriptDevice device;
};
