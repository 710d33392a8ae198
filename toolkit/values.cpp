#include "toolkit/values.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

#include "toolkit/run_error.h"
#include "toolkit/text.h"

namespace {

constexpr const char* kModule = "VALUES";

// The exact decimal value of a single's magnitude: all digits of the whole
// part followed by all digits of the fraction. Every single is a multiple of
// 2 to the -149, so 149 fraction digits hold it exactly.
struct Decimal {
  std::string digits;
  std::size_t point = 0;  // how many of the digits form the whole part
};

Decimal ExactDecimal(float x) {
  if (!std::isfinite(x)) RaiseError(kOverflow, kModule);
  char buffer[200];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(double{x}),
                    std::chars_format::fixed, 149);
  const std::string_view text(buffer,
                              static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t dot = text.find('.');
  Decimal decimal;
  decimal.digits = std::string(text.substr(0, dot));
  decimal.digits += text.substr(dot + 1);
  decimal.point = dot;
  return decimal;
}

// The first `keep` digits, one up in magnitude when the digit after them is
// 5 or more; a carry out of the first digit adds a leading "1", which the
// returned flag tells.
bool RoundDigits(const std::string& digits, std::size_t keep,
                 std::string& rounded) {
  rounded = digits.substr(0, keep);
  rounded.resize(keep, '0');
  if (keep >= digits.size() || digits[keep] < '5') return false;
  for (std::size_t i = keep; i-- > 0;) {
    if (rounded[i] != '9') {
      ++rounded[i];
      return false;
    }
    rounded[i] = '0';
  }
  rounded.insert(rounded.begin(), '1');
  return true;
}

// The digits d1 ... dn and the exponent of the last one, so that the
// magnitude is d1...dn times 10 to the e.
struct Significant {
  std::string digits;
  int e = 0;
};

Significant SevenDigits(float x) {
  if (x == 0) return {"0", 0};
  const Decimal decimal = ExactDecimal(x);
  const std::size_t first = decimal.digits.find_first_not_of('0');
  int exponent = static_cast<int>(decimal.point) - 1 - static_cast<int>(first);
  std::string digits;
  if (RoundDigits(decimal.digits.substr(first), 7, digits)) {
    digits.pop_back();
    ++exponent;
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  const int n = static_cast<int>(digits.size());
  return {digits, exponent - (n - 1)};
}

std::string Magnitude(float x) {
  const auto [digits, e] = SevenDigits(x);
  const int n = static_cast<int>(digits.size());
  if (e >= -7 && e <= 7 && n + e <= 7) {
    if (n + e <= 0) {
      return "." + std::string(static_cast<std::size_t>(-(n + e)), '0') +
             digits;
    }
    if (e >= 0) return digits + std::string(static_cast<std::size_t>(e), '0');
    const auto whole = static_cast<std::size_t>(n + e);
    return digits.substr(0, whole) + "." + digits.substr(whole);
  }
  std::string text(1, digits[0]);
  if (n > 1) text += "." + digits.substr(1);
  const int exponent = e + n - 1;
  text += exponent < 0 ? "E-" : "E+";
  const std::string power = std::to_string(std::abs(exponent));
  if (power.size() < 2) text += '0';
  return text + power;
}

struct NumberField {
  std::size_t start = 0;
  std::size_t length = 0;
  std::size_t before = 0;  // positions before the point
  std::size_t after = 0;   // digits after the point
  bool point = false;
};

// The first run of "#" with at most one "." in or before it.
NumberField FindNumberField(std::string_view text) {
  NumberField field;
  std::size_t i = 0;
  while (i < text.size() &&
         !(text[i] == '#' ||
           (text[i] == '.' && i + 1 < text.size() && text[i + 1] == '#'))) {
    ++i;
  }
  if (i == text.size()) RaiseError(kIllegalFunctionCall, kModule);
  field.start = i;
  for (; i < text.size(); ++i) {
    if (text[i] == '#') {
      ++(field.point ? field.after : field.before);
    } else if (text[i] == '.' && !field.point) {
      field.point = true;
    } else {
      break;
    }
  }
  field.length = i - field.start;
  return field;
}

std::string FormatField(const NumberField& field, float value) {
  const bool negative = value < 0;
  const Decimal decimal = ExactDecimal(value);
  std::string rounded;
  std::size_t whole_length = decimal.point;
  if (RoundDigits(decimal.digits, decimal.point + field.after, rounded)) {
    ++whole_length;
  }
  std::string whole = rounded.substr(0, whole_length);
  whole.erase(0, whole.find_first_not_of('0'));
  std::string fraction;
  if (field.point) fraction = "." + rounded.substr(whole_length, field.after);

  const std::size_t needed = whole.size() + (negative ? 1 : 0);
  const std::string sign = negative ? "-" : "";
  if (needed <= field.before) {
    std::size_t blanks = field.before - needed;
    // A field without whole digits shows "0" before the point where there
    // is room, after the "-" of a negative value: " -0.0123".
    std::string zero;
    if (whole.empty() && blanks > 0) {
      --blanks;
      zero = "0";
    }
    return std::string(blanks, ' ') + sign + zero + whole + fraction;
  }
  if (needed - field.before <= 4) return "%" + sign + whole + fraction;
  // Far beyond the field the digits would mislead; the number form says
  // the size.
  return "%" + sign + Magnitude(value);
}

bool Ignored(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The nearest single of the hexadecimal whole number; beyond the singles'
// range is an overflow.
float HexValue(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return 0;
  digits.remove_prefix(first);
  // 33 hexadecimal digits are at least 2 to the 128, beyond every single.
  if (digits.size() > 32) RaiseError(kOverflow, kModule);
  float value = 0;
  const auto result =
      std::from_chars(digits.data(), digits.data() + digits.size(), value,
                      std::chars_format::hex);
  if (result.ec != std::errc{}) RaiseError(kOverflow, kModule);
  return value;
}

float OctalValue(std::string_view digits) {
  std::string bits;
  for (char c : digits) {
    const int digit = c - '0';
    for (int shift = 2; shift >= 0; --shift) {
      bits += static_cast<char>('0' + ((digit >> shift) & 1));
    }
  }
  bits.insert(0, (4 - bits.size() % 4) % 4, '0');
  std::string hex;
  for (std::size_t i = 0; i < bits.size(); i += 4) {
    const int nibble = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 +
                       (bits[i + 2] - '0') * 2 + (bits[i + 3] - '0');
    hex += "0123456789abcdef"[nibble];
  }
  return HexValue(hex);
}

// The nearest single of digits times 10 to the exponent; digits hold no
// leading zero.
float DecimalValue(const std::string& digits, long exponent) {
  if (digits.empty()) return 0;
  const std::string text = digits + "e" + std::to_string(exponent);
  float value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(),
                                      value, std::chars_format::scientific);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large, or too small for even the least single: the magnitude
    // lies below 10 to the order and at or above a tenth of that.
    const long order = static_cast<long>(digits.size()) + exponent;
    if (order > 0) RaiseError(kOverflow, kModule);
    return 0;
  }
  return value;
}

std::uint32_t g_random_state = 327680;

}  // namespace

std::string NumberForm(float x) { return NumberText(x) + " "; }

std::string NumberText(float x) { return (x < 0 ? "-" : " ") + Magnitude(x); }

std::string WholeNumberForm(std::uint64_t n) {
  return " " + std::to_string(n) + " ";
}

std::string FormatNumber(std::string_view template_text, float value) {
  const NumberField field = FindNumberField(template_text);
  return std::string(template_text.substr(0, field.start)) +
         FormatField(field, value) +
         std::string(template_text.substr(field.start + field.length));
}

std::string FormatText(std::string_view template_text, std::string_view text) {
  const std::size_t open = template_text.find('\\');
  const std::size_t close = open == std::string_view::npos
                                ? open
                                : template_text.find('\\', open + 1);
  if (close == std::string_view::npos)
    RaiseError(kIllegalFunctionCall, kModule);
  const std::size_t width = close - open + 1;
  const std::string field = FitToWidth(text, static_cast<int>(width));
  return std::string(template_text.substr(0, open)) + field +
         std::string(template_text.substr(close + 1));
}

float NumberValue(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() &&
         (text[start] == ' ' || text[start] == '\t' || text[start] == '\n')) {
    ++start;
  }
  std::string s;
  for (char c : text.substr(start, 128)) {
    if (!Ignored(c)) s += c;
  }
  std::size_t i = 0;
  auto take = [&](auto accepts) {
    const std::size_t from = i;
    while (i < s.size() && accepts(s[i])) ++i;
    return std::string_view(s).substr(from, i - from);
  };

  if (!s.empty() && s[0] == '&') {
    i = 1;
    if (i < s.size() && (s[i] == 'H' || s[i] == 'h')) {
      ++i;
      return HexValue(take(IsHexDigit));
    }
    if (i < s.size() && (s[i] == 'O' || s[i] == 'o')) ++i;
    return OctalValue(take([](char c) { return c >= '0' && c <= '7'; }));
  }

  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string digits(take(IsDigit));
  long exponent = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    const std::string_view fraction = take(IsDigit);
    digits += fraction;
    exponent -= static_cast<long>(fraction.size());
  }
  if (digits.empty()) return 0;
  if (i < s.size() &&
      (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    bool exponent_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      exponent_negative = s[i++] == '-';
    }
    // Past a million the value is far outside the singles' range either
    // way; stopping there keeps the sum from overflowing.
    long written = 0;
    for (char c : take(IsDigit)) {
      if (written < 1000000) written = written * 10 + (c - '0');
    }
    exponent += exponent_negative ? -written : written;
  }
  digits.erase(0, digits.find_first_not_of('0'));
  const float magnitude = DecimalValue(digits, exponent);
  // "-0" reads as a plain 0, not as a negative zero.
  return negative && magnitude != 0 ? -magnitude : magnitude;
}

float Floor(float x) { return std::floor(x); }

int WholeNumber(long double x) {
  const long double rounded = std::nearbyint(x);
  if (!(rounded >= static_cast<long double>(std::numeric_limits<int>::min()) &&
        rounded <= static_cast<long double>(std::numeric_limits<int>::max()))) {
    RaiseError(kOverflow, kModule);
  }
  return static_cast<int>(rounded);
}

float NextRandom() {
  g_random_state = static_cast<std::uint32_t>(
      (std::uint64_t{g_random_state} * 16598013u + 12820163u) % 16777216u);
  return static_cast<float>(g_random_state) / 16777216.0f;
}

void ResetRandom() { g_random_state = 327680; }
