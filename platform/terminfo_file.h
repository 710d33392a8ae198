// A compiled terminfo entry as the terminfo compiler writes it (term(5)):
// the legacy and the 32-bit number formats, with the extended capabilities
// that ncurses keeps after the standard ones; and the parameter language of
// its strings. Pure rules on bytes: finding the file is the terminal's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class TerminfoEntry {
 public:
  // The entry in `bytes`, or nothing when they are no whole entry.
  static std::optional<TerminfoEntry> Parse(std::string_view bytes);

  // The capability's value; nothing where the entry lacks it or cancels it.
  std::optional<std::string> String(std::string_view name) const;
  bool Flag(std::string_view name) const;
  // -1 where the entry lacks the number.
  int Number(std::string_view name) const;

 private:
  std::unordered_map<std::string, std::string> strings_;
  std::unordered_map<std::string, int> numbers_;
  std::unordered_map<std::string, bool> flags_;

  friend class TerminfoReader;
};

// `capability` with up to two parameters put in, as the terminfo
// parameter language ("%p1%d", "%?...%t...%e...%;") says.
std::string WithTerminfoParameters(std::string_view capability, int first,
                                   int second = 0);
