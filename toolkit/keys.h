// The PC key texts of the keys the system acts on: one character, or code 0
// and the keyboard's scan code.
#pragma once

#include <string>

namespace keys {

inline std::string Scan(int code) {
  return std::string(1, '\0') + static_cast<char>(code);
}

inline const std::string kBackspace = "\b";
inline const std::string kTab = "\t";
inline const std::string kEnter = "\r";
inline const std::string kCtrlQ = "\x11";
inline const std::string kCtrlY = "\x19";
inline const std::string kEsc = "\x1b";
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
