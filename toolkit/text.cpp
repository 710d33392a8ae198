#include "toolkit/text.h"

#include <utf8proc.h>

#include <array>
#include <cstdlib>

#include "platform/device.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char32_t kLowestWide = 0x1100;  // no character below is ever wide

// The upper half of code page 437: its accented letters, line drawing and
// mathematical signs. Below 128 it is ASCII.
// clang-format off
constexpr std::array<char32_t, 128> kUpperHalf = {
    // 128
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 144
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // 160
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 176
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // 192
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // 208
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 224
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // 240
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on
static_assert(kUpperHalf[0] == 0x00C7 && kUpperHalf[127] == 0x00A0,
              "code page 437 table out of step");

// Program text with every stray byte replaced by its character, so that
// utf8proc, which takes only valid UTF-8, can work on it.
std::string ValidUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Character ch = CharacterAt(text, at);
    if (IsStrayByte(text, at))
      valid += Utf8Of(ch.code);
    else
      valid.append(text, at, ch.size);
    at += ch.size;
  }
  return valid;
}

std::string Composed(const std::string& valid) {
  utf8proc_uint8_t* composed = nullptr;
  const utf8proc_ssize_t size = utf8proc_map(
      reinterpret_cast<const utf8proc_uint8_t*>(valid.data()),
      static_cast<utf8proc_ssize_t>(valid.size()), &composed,
      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  // Valid UTF-8 fails only for want of memory; the text then stays as read.
  if (size < 0) return valid;
  std::string text(reinterpret_cast<const char*>(composed),
                   static_cast<std::size_t>(size));
  std::free(composed);
  return text;
}

}  // namespace

bool IsAscii(std::string_view text) noexcept {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

Encoding DetectEncoding(std::string_view bytes) noexcept {
  bool beyond_ascii = false;
  for (std::size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    if (IsStrayByte(bytes, at)) return Encoding::kCp437;
    beyond_ascii = true;
    at += CharacterAt(bytes, at).size;
  }
  return beyond_ascii ? Encoding::kUtf8 : Encoding::kCp437;
}

std::string_view WithoutByteOrderMark(std::string_view bytes) noexcept {
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

std::string DecodeText(std::string_view bytes, Encoding encoding) {
  if (IsAscii(bytes)) return std::string(bytes);
  if (encoding == Encoding::kUtf8) return Composed(ValidUtf8(bytes));
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes)
    text += Utf8Of(Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return text;
}

std::string EncodeText(std::string_view text, Encoding encoding) {
  if (IsAscii(text)) return std::string(text);
  if (encoding == Encoding::kUtf8) return ValidUtf8(text);
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Character ch = CharacterAt(text, at);
    if (ch.code < 0x80 || IsStrayByte(text, at)) {
      bytes += text[at];
    } else {
      const int code = UnicodeToCp437(ch.code);
      bytes += code < 0 ? '?' : static_cast<char>(code);
    }
    at += ch.size;
  }
  return bytes;
}

char32_t Cp437ToUnicode(std::uint8_t byte) noexcept {
  return byte < 0x80 ? byte : kUpperHalf[byte - 0x80];
}

int UnicodeToCp437(char32_t code) noexcept {
  if (code < 0x80) return static_cast<int>(code);
  for (std::size_t i = 0; i < kUpperHalf.size(); ++i)
    if (kUpperHalf[i] == code) return static_cast<int>(i + 0x80);
  return -1;
}

Character CharacterAt(std::string_view text, std::size_t at) noexcept {
  const auto first = static_cast<unsigned char>(text[at]);
  if (first < 0x80) return {first, 1};
  utf8proc_int32_t code = 0;
  const utf8proc_ssize_t size = utf8proc_iterate(
      reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
      static_cast<utf8proc_ssize_t>(text.size() - at), &code);
  if (size <= 0) return {Cp437ToUnicode(first), 1};
  return {static_cast<char32_t>(code), static_cast<std::size_t>(size)};
}

bool IsStrayByte(std::string_view text, std::size_t at) noexcept {
  if (static_cast<unsigned char>(text[at]) < 0x80) return false;
  utf8proc_int32_t code = 0;
  return utf8proc_iterate(
             reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
             static_cast<utf8proc_ssize_t>(text.size() - at), &code) <= 0;
}

std::string Utf8Of(char32_t code) {
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t size =
      utf8proc_encode_char(static_cast<utf8proc_int32_t>(code), bytes);
  return std::string(reinterpret_cast<const char*>(bytes),
                     static_cast<std::size_t>(size));
}

std::size_t CharacterCount(std::string_view text) noexcept {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += CharacterAt(text, at).size)
    ++count;
  return count;
}

std::size_t CharactersSize(std::string_view text, std::size_t n) noexcept {
  std::size_t at = 0;
  for (; n > 0 && at < text.size(); --n) at += CharacterAt(text, at).size;
  return at;
}

int CharacterWidth(char32_t code) noexcept {
  if (code < kLowestWide) return 1;
  if (IsZeroWidthFormat(code)) return 0;
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(code)) == 2 ? 2 : 1;
}

int TextWidth(std::string_view text) noexcept {
  int width = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Character ch = CharacterAt(text, at);
    width += CharacterWidth(ch.code);
    at += ch.size;
  }
  return width;
}

std::size_t FitWidth(std::string_view text, int columns) noexcept {
  std::size_t at = 0;
  int width = 0;
  while (at < text.size()) {
    const Character ch = CharacterAt(text, at);
    width += CharacterWidth(ch.code);
    if (width > columns) break;
    at += ch.size;
  }
  return at;
}

std::string FitToWidth(std::string_view text, int columns) {
  std::string fitted(text.substr(0, FitWidth(text, columns)));
  fitted.append(static_cast<std::size_t>(columns - TextWidth(fitted)), ' ');
  return fitted;
}
