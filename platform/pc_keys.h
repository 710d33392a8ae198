// The PC key texts: one character, or code 0 and the keyboard's scan code.
// The one table of them: the terminal maps its keys onto these texts, and
// the toolkit and the tests compare keys with them.
#pragma once

#include <string>

namespace keys {

inline std::string Scan(int code) {
  return std::string{'\0', static_cast<char>(code)};
}

inline const std::string kBackspace = "\b";
inline const std::string kTab = "\t";
inline const std::string kEnter = "\r";
inline const std::string kCtrlQ = "\x11";
inline const std::string kCtrlY = "\x19";
inline const std::string kEsc = "\x1b";
// Ctrl-C and Ctrl-Z are no keys of the program: Ctrl-C ends it as the
// terminal's interrupt, and the terminal device stops the program at
// Ctrl-Z, as Linux terminals do.
inline const std::string kCtrlC = "\x03";
inline const std::string kCtrlZ = "\x1a";
// Ctrl-@ types code 0, which on the PC starts a scan code instead.
inline const std::string kCtrlAt = Scan(3);
inline const std::string kShiftTab = Scan(15);
inline const std::string kF1 = Scan(59);
inline const std::string kF2 = Scan(60);
inline const std::string kF3 = Scan(61);
inline const std::string kF4 = Scan(62);
inline const std::string kF5 = Scan(63);
inline const std::string kF6 = Scan(64);
inline const std::string kF7 = Scan(65);
inline const std::string kF8 = Scan(66);
inline const std::string kF9 = Scan(67);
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
inline const std::string kCtrlEnd = Scan(117);
inline const std::string kCtrlPgDn = Scan(118);
inline const std::string kCtrlHome = Scan(119);
inline const std::string kCtrlPgUp = Scan(132);
inline const std::string kF11 = Scan(133);
inline const std::string kF12 = Scan(134);

}  // namespace keys
