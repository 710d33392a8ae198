// The walk over a text's characters and the code page 437 letters: pure
// byte rules, apart from the library that composes and measures the text,
// so that the rolling's WebAssembly build takes them as they are.
#include <array>

#include "toolkit/text.h"

namespace {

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

}  // namespace

// The subtraction keeps the index within 0 to 127, so every byte has a character: 0x82 reads entry
// 2, U+00E9.
char32_t Cp437ToUnicode(std::uint8_t byte) noexcept {
  return byte < 0x80 ? byte : kUpperHalf[byte - 0x80];
}

// Searches the table that Cp437ToUnicode indexes, so the two undo each other: U+00E9 is found at
// entry 2 and gives 130. A character the code page lacks costs a pass over all 128 entries.
int UnicodeToCp437(char32_t code) noexcept {
  if (code < 0x80) return static_cast<int>(code);
  for (std::size_t i = 0; i < kUpperHalf.size(); ++i)
    if (kUpperHalf[i] == code) return static_cast<int>(i + 0x80);
  return -1;
}

// A sequence that fails gives up its first byte alone, and the bytes after it are read afresh as
// characters of their own: E2 82 41 comes out as two stray bytes and then "A".
Character LongCharacterAt(std::string_view text, std::size_t at) noexcept {
  const auto first = static_cast<unsigned char>(text[at]);
  if (first < 0x80) return {first, 1};
  const std::size_t left = text.size() - at;
  auto next = [&](std::size_t i) {
    return static_cast<unsigned char>(text[at + i]);
  };
  // The bound is tested before the byte is read, so a sequence cut off by the text's end fails
  // here instead of reading past it.
  auto continues = [&](std::size_t i, unsigned low = 0x80,
                       unsigned high = 0xBF) {
    return i < left && next(i) >= low && next(i) <= high;
  };
  if (first >= 0xC2 && first <= 0xDF) {
    if (!continues(1)) return {Cp437ToUnicode(first), 1};
    return {static_cast<char32_t>((first & 0x1F) << 6 | (next(1) & 0x3F)), 2};
  }
  if (first >= 0xE0 && first <= 0xEF) {
    // After E0 a second byte below A0 would spell a code under 0x800, which two bytes already
    // hold; after ED one above 9F would spell a surrogate.
    const unsigned low = first == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = first == 0xED ? 0x9F : 0xBF;
    if (!continues(1, low, high) || !continues(2))
      return {Cp437ToUnicode(first), 1};
    // E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is U+20AC.
    return {static_cast<char32_t>((first & 0x0F) << 12 | (next(1) & 0x3F) << 6 |
                                  (next(2) & 0x3F)),
            3};
  }
  if (first >= 0xF0 && first <= 0xF4) {
    // F0 needs at least 90 to reach 0x10000, and F4 at most 8F to stay within 0x10FFFF.
    const unsigned low = first == 0xF0 ? 0x90 : 0x80;
    const unsigned high = first == 0xF4 ? 0x8F : 0xBF;
    if (!continues(1, low, high) || !continues(2) || !continues(3))
      return {Cp437ToUnicode(first), 1};
    return {
        static_cast<char32_t>((first & 0x07) << 18 | (next(1) & 0x3F) << 12 |
                              (next(2) & 0x3F) << 6 | (next(3) & 0x3F)),
        4};
  }
  // Left for here are 80 to C1 and F5 to FF, which start no sequence.
  return {Cp437ToUnicode(first), 1};  // a stray byte
}

// ASCII also has size 1, hence the first test. `at` must be a character's start, since a
// continuation byte inside a valid sequence would count as stray.
bool IsStrayByte(std::string_view text, std::size_t at) noexcept {
  return static_cast<unsigned char>(text[at]) >= 0x80 &&
         CharacterAt(text, at).size == 1;
}
