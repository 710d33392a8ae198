#include "platform/terminfo_entry.h"

#include <curses.h>
#include <term.h>

#include <cstring>

bool LoadTerminfoEntry(const char* type, int fd) {
  // A type that is not found leaves no earlier entry current.
  FreeTerminfoEntry();
  // The key tables name extended capabilities (kHOM5, kLFT5).
  use_extended_names(TRUE);
  // With a place for the status, a missing entry is reported, not printed.
  int status = 0;
  return setupterm(type, fd, &status) == OK;
}

void FreeTerminfoEntry() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

std::optional<std::string> TerminfoCapability(const char* name) {
  if (cur_term == nullptr) return std::nullopt;
  const char* value = tigetstr(name);
  // (char*)-1 is the library's answer for a name that is no string's.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1))
    return std::nullopt;
  return std::string(value);
}

bool TerminfoFlag(const char* name) {
  return cur_term != nullptr && tigetflag(name) > 0;
}

int TerminfoNumber(const char* name) {
  if (cur_term == nullptr) return -1;
  const int number = tigetnum(name);
  return number >= 0 ? number : -1;
}

std::string WithTerminfoParameters(const std::string& capability, int first,
                                   int second) {
  if (capability.empty()) return "";
  const char* text = tiparm(capability.c_str(), first, second);
  return text == nullptr ? "" : text;
}

std::string TerminfoString(const char* name) {
  const std::optional<std::string> value = TerminfoCapability(name);
  if (!value) return "";
  std::string text;
  for (const char* p = value->c_str(); *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

std::string TerminfoString(const char* name, int first, int second) {
  return WithTerminfoParameters(TerminfoString(name), first, second);
}
