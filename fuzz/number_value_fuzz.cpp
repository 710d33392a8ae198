// Reading a number from text, on arbitrary text: the value is the nearest
// single of the number at the start of the text, read by the console's
// rules written out here once more and converted by the C library; a number
// beyond the singles' range is the overflow error 6 and nothing else.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "toolkit/run_error.h"
#include "toolkit/values.h"

namespace {

struct Reading {
  float value = 0;
  bool overflow = false;
};

// The C library's nearest single; "-0" is a plain 0.
Reading Converted(const std::string& text) {
  const float value = std::strtof(text.c_str(), nullptr);
  Reading reading;
  reading.overflow = std::isinf(value);
  reading.value = value == 0 ? 0.0f : value;
  return reading;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool HexDigit(char c) {
  return Digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

Reading Reference(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\n");
  if (start == std::string_view::npos) return {};
  std::string s;
  for (char c : text.substr(start, 128))
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
  std::size_t i = 0;
  auto take = [&](auto accepts) {
    std::string run;
    while (i < s.size() && accepts(s[i])) run += s[i++];
    return run;
  };
  if (!s.empty() && s[0] == '&') {
    i = 1;
    if (i < s.size() && (s[i] == 'H' || s[i] == 'h')) {
      ++i;
      const std::string digits = take(HexDigit);
      return digits.empty() ? Reading{} : Converted("0x" + digits);
    }
    if (i < s.size() && (s[i] == 'O' || s[i] == 'o')) ++i;
    const std::string digits =
        take([](char c) { return c >= '0' && c <= '7'; });
    // Three bits a digit, regrouped four to a hexadecimal digit.
    std::string bits;
    for (char c : digits)
      for (int shift = 2; shift >= 0; --shift)
        bits += ((c - '0') >> shift & 1) ? '1' : '0';
    while (bits.size() % 4 != 0) bits.insert(bits.begin(), '0');
    std::string hex;
    for (std::size_t b = 0; b < bits.size(); b += 4)
      hex += "0123456789ABCDEF"[std::stoi(bits.substr(b, 4), nullptr, 2)];
    return hex.empty() ? Reading{} : Converted("0x" + hex);
  }
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
  std::string mantissa = take(Digit);
  number += mantissa;
  if (i < s.size() && s[i] == '.') {
    ++i;
    const std::string fraction = take(Digit);
    mantissa += fraction;
    number += "." + fraction;
  }
  if (mantissa.empty()) return {};
  if (i < s.size() &&
      (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    std::string exponent = "e";
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent += s[i++];
    const std::string digits = take(Digit);
    if (!digits.empty()) number += exponent + digits;
  }
  return Converted(number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Reading expected = Reference(text);
  try {
    const float value = NumberValue(text);
    FUZZ_CHECK(!expected.overflow, "no overflow for " + fuzz::Quoted(text));
    FUZZ_CHECK(std::memcmp(&value, &expected.value, sizeof value) == 0,
               std::to_string(value) + " instead of " +
                   std::to_string(expected.value) + " for " +
                   fuzz::Quoted(text));
  } catch (const RunTimeError& error) {
    FUZZ_CHECK(error.number() == 6, "error " + std::to_string(error.number()));
    FUZZ_CHECK(expected.overflow, "overflow for " + fuzz::Quoted(text));
  }
  return 0;
}
