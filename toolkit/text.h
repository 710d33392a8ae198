// Text: the characters of the program's strings, their widths on a
// terminal, and the two encodings of the files the program reads and writes.
//
// Inside the program every text is UTF-8, and a character is one code point.
// A byte that starts no valid UTF-8 sequence (a host name or a command line
// taken as it stands) is a character of its own: it shows as its code page
// 437 character and keeps its byte in a code page 437 file.
//
// Files are code page 437 or UTF-8, chosen per file when it is read
// (DetectEncoding) and kept for the files written from it. Decoding and
// encoding code page 437 is a bijection of its 256 bytes and their Unicode
// characters, so a code page 437 text comes back byte for byte.
//
// Widths are those of a terminal: a wide character (CJK, most emoji) takes
// two columns, the invisible format characters (zero-width space, joiners,
// direction marks, the word joiner, a byte-order mark inside a text) none,
// every other character one. They stay in the text; they are only never
// drawn. A combining mark that composition left on its own, and a variation
// selector, is a character of one column here, so that it is never lost and
// every column count stays whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class Encoding { kCp437, kUtf8 };

// The encoding of a file's text: UTF-8 when its bytes are valid UTF-8 and
// hold at least one character outside ASCII; code page 437 otherwise, so an
// ASCII or DOS file reads as it always has.
Encoding DetectEncoding(std::string_view bytes) noexcept;

// The bytes without a leading UTF-8 byte-order mark.
std::string_view WithoutByteOrderMark(std::string_view bytes) noexcept;

// What reading a file's text needs to know of it, found in one walk of its
// bytes: a reader tells the encoding, decodes and measures from these
// without walking the text again.
struct TextFacts {
  bool ascii = true;     // no byte above 127
  bool stray = false;    // a byte that starts no valid UTF-8 sequence
  bool compose = false;  // composition (NFC) may change the UTF-8 text
  int width = 0;         // TextWidth of the bytes as they stand
};
TextFacts FactsOf(std::string_view bytes);

// True when DecodeText gives the bytes unchanged: ASCII, or UTF-8 that is
// valid and composed already.
inline bool DecodesAsItStands(const TextFacts& facts,
                              Encoding encoding) noexcept {
  return facts.ascii ||
         (encoding == Encoding::kUtf8 && !facts.stray && !facts.compose);
}

// A file's bytes as program text. Code page 437: byte for byte, below 128 as
// the same code, 128 to 255 as their Unicode characters. UTF-8: composed
// (NFC), so that "e" and a combining acute are one "é", after a long run of
// marks is broken as HasLongMarkRun says. A byte that is not
// valid UTF-8 is taken as code page 437.
std::string DecodeText(std::string_view bytes, Encoding encoding);
// The same, given the bytes' facts.
std::string DecodeText(std::string_view bytes, Encoding encoding,
                       const TextFacts& facts);
// True when the text holds a run of more than 30 combining marks (in the
// canonical decomposition). Decoding UTF-8 puts a COMBINING GRAPHEME JOINER
// (U+034F) after each 30 of such a run, as Unicode's stream-safe form does,
// so that composing it takes time in step with its length; the marks keep
// their order around each joiner.
bool HasLongMarkRun(std::string_view text);

// A UTF-8 file's bytes as program text, as DecodeText gives them, but with
// each byte that is not UTF-8 as U+FFFD: a file that says it is UTF-8 keeps
// its characters, and a flaw shows as the sign of one.
std::string DecodeUtf8Replacing(std::string_view bytes);
// The same, given the bytes' facts.
std::string DecodeUtf8Replacing(std::string_view bytes, const TextFacts& facts);
// The bytes with each one that is not UTF-8 as U+FFFD, and nothing else
// changed.
std::string StrayBytesReplaced(std::string_view bytes);

// Program text as a file's bytes. Code page 437: each character as its byte;
// one that code page 437 lacks as "?". UTF-8: the text, with any stray byte
// as the UTF-8 of its code page 437 character, so the file is valid UTF-8.
std::string EncodeText(std::string_view text, Encoding encoding);

// The code page 437 byte's character: below 128 the same code, above as the
// code page's letters, lines and signs.
char32_t Cp437ToUnicode(std::uint8_t byte) noexcept;
// The byte that code page 437 has for the character, or -1.
int UnicodeToCp437(char32_t code) noexcept;

// One character of a text: its code point and its bytes. A stray byte
// (size 1 and a byte above 127) gives its code page 437 character.
struct Character {
  char32_t code;
  std::size_t size;
};
// The character that starts at byte `at`: a well-formed sequence of UTF-8
// (no overlong form, no surrogate, nothing beyond U+10FFFF), else a stray
// byte. Every character of every text passes here, so it is decoded in
// line. Pre: at < text.size().
// The sequences of three and four bytes, and stray bytes, out of line.
Character LongCharacterAt(std::string_view text, std::size_t at) noexcept;

inline Character CharacterAt(std::string_view text, std::size_t at) noexcept {
  const auto first = static_cast<unsigned char>(text[at]);
  if (first < 0x80) return {first, 1};
  if (first >= 0xC2 && first <= 0xDF && at + 1 < text.size()) {
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if ((second & 0xC0) == 0x80)
      return {static_cast<char32_t>((first & 0x1F) << 6 | (second & 0x3F)), 2};
  }
  return LongCharacterAt(text, at);
}

// True when the character at `at` is a stray byte.
bool IsStrayByte(std::string_view text, std::size_t at) noexcept;
// Calls out(code, bytes) for each character of the text, in order.
template <class Out>
void ForEachCharacter(std::string_view text, Out&& out) {
  for (std::size_t at = 0; at < text.size();) {
    const Character ch = CharacterAt(text, at);
    out(ch.code, text.substr(at, ch.size));
    at += ch.size;
  }
}

// The code point's UTF-8.
std::string Utf8Of(char32_t code);

// True when every byte is below 128.
bool IsAscii(std::string_view text) noexcept;

std::size_t CharacterCount(std::string_view text) noexcept;
// The bytes of the first n characters: all of them when the text has fewer.
std::size_t CharactersSize(std::string_view text, std::size_t n) noexcept;

// Columns on a terminal: 2 for a wide character, 0 for an invisible format
// character (IsZeroWidthFormat), else 1.
int CharacterWidth(char32_t code) noexcept;
int TextWidth(std::string_view text) noexcept;
// The bytes of the longest start of the text that is at most `columns`
// wide: a wide character that would reach past them is left out whole.
std::size_t FitWidth(std::string_view text, int columns) noexcept;
// The text cut to `columns` (FitWidth) and filled with blanks to exactly
// that width. Pre: columns >= 0.
std::string FitToWidth(std::string_view text, int columns);
