#include "toolkit/text.h"

#include <utf8proc.h>

#include <array>
#include <cstdlib>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char32_t kLowestWide = 0x1100;  // no character below is ever wide

// Code page 437: the pictures of the control codes, ASCII, then the upper
// half with its accented letters, line drawing and mathematical signs.
// clang-format off
constexpr std::array<char32_t, 256> kCp437 = {
    // 0
    U' ', 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    // 16
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 32
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'',
    U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    // 48
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7',
    U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    // 64
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G',
    U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    // 80
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W',
    U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    // 96
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g',
    U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    // 112
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w',
    U'x', U'y', U'z', U'{', U'|', U'}', U'~', 0x2302,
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
static_assert(kCp437[127] == 0x2302 && kCp437[255] == 0x00A0,
              "code page 437 table out of step");

bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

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
  std::string text(reinterpret_cast<const char*>(composed), static_cast<std::size_t>(size));
  std::free(composed);
  return text;
}

}  // namespace

Encoding DetectEncoding(std::string_view bytes) {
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

std::string_view WithoutByteOrderMark(std::string_view bytes) {
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

std::string DecodeText(std::string_view bytes, Encoding encoding) {
  if (IsAscii(bytes)) return std::string(bytes);
  if (encoding == Encoding::kUtf8) return Composed(ValidUtf8(bytes));
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) text += Utf8Of(Cp437ToUnicode(static_cast<std::uint8_t>(c)));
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
  return byte < 0x80 ? byte : kCp437[byte];
}

int UnicodeToCp437(char32_t code) noexcept {
  if (code < 0x80) return static_cast<int>(code);
  for (int byte = 0x80; byte < 0x100; ++byte)
    if (kCp437[static_cast<std::size_t>(byte)] == code) return byte;
  return -1;
}

char32_t Cp437Picture(std::uint8_t code) noexcept { return kCp437[code]; }

Character CharacterAt(std::string_view text, std::size_t at) {
  const auto first = static_cast<unsigned char>(text[at]);
  if (first < 0x80) return {first, 1};
  utf8proc_int32_t code = 0;
  const utf8proc_ssize_t size =
      utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                       static_cast<utf8proc_ssize_t>(text.size() - at), &code);
  if (size <= 0) return {kCp437[first], 1};
  return {static_cast<char32_t>(code), static_cast<std::size_t>(size)};
}

bool IsStrayByte(std::string_view text, std::size_t at) {
  if (static_cast<unsigned char>(text[at]) < 0x80) return false;
  utf8proc_int32_t code = 0;
  return utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                          static_cast<utf8proc_ssize_t>(text.size() - at), &code) <= 0;
}

std::string Utf8Of(char32_t code) {
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t size =
      utf8proc_encode_char(static_cast<utf8proc_int32_t>(code), bytes);
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += CharacterAt(text, at).size) ++count;
  return count;
}

std::size_t CharactersSize(std::string_view text, std::size_t n) {
  std::size_t at = 0;
  for (; n > 0 && at < text.size(); --n) at += CharacterAt(text, at).size;
  return at;
}

int CharacterWidth(char32_t code) {
  if (code < kLowestWide) return 1;
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(code)) == 2 ? 2 : 1;
}

int TextWidth(std::string_view text) {
  int width = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Character ch = CharacterAt(text, at);
    width += CharacterWidth(ch.code);
    at += ch.size;
  }
  return width;
}

std::size_t FitWidth(std::string_view text, int columns) {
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
