/*
 * Cuts, searches, changes and joins UTF-8 texts by character, on top of the byte-offset functions
 * of toolkit/text.h. Arguments pass through Count and Rest, which reject bad numbers; the cutting
 * functions then turn character counts into byte offsets and copy the piece found. Nothing is kept
 * between calls, and a rejected argument leaves as a RunTimeError before any text is changed.
 */
#include "toolkit/strings.h"

#include <cstddef>

#include "toolkit/run_error.h"
#include "toolkit/text.h"

namespace {

constexpr const char* kModule = "STRINGS";

// The sign is checked before the cast: -1 would turn into a huge size and pass for "the whole
// text".
std::size_t Count(int n) {
  if (n < 0) RaiseError(kIllegalFunctionCall, kModule);
  return static_cast<std::size_t>(n);
}

// Safe to apply byte by byte, since every byte of a longer UTF-8 character lies outside both
// letter ranges.
char ChangeCase(char c, char from, char to) {
  return c >= from && c <= static_cast<char>(from + 25)
             ? static_cast<char>(c - from + to)
             : c;
}

// The text from character position start on; "" beyond its end.
std::string_view Rest(std::string_view text, int start) {
  if (start < 1) RaiseError(kIllegalFunctionCall, kModule);
  // CharactersSize stops at the end of the text, so substr never gets an offset beyond it: start 9
  // in "abc" gives "".
  return text.substr(CharactersSize(text, static_cast<std::size_t>(start - 1)));
}

// The first `count` characters.
std::string_view First(std::string_view text, std::size_t count) {
  return text.substr(0, CharactersSize(text, count));
}

}  // namespace

std::string Left(std::string_view text, int n) {
  return std::string(First(text, Count(n)));
}

std::string Right(std::string_view text, int n) {
  const std::size_t count = Count(n);
  const std::size_t length = CharacterCount(text);
  // The comparison comes first because length - count would wrap below zero. For "abcde" and 2,
  // three characters are skipped and "de" remains.
  return std::string(count >= length
                         ? text
                         : text.substr(CharactersSize(text, length - count)));
}

std::string Mid(std::string_view text, int start, int length) {
  const std::size_t count = Count(length);
  return std::string(First(Rest(text, start), count));
}

std::string Mid(std::string_view text, int start) {
  return std::string(Rest(text, start));
}

void ReplaceInPlace(std::string& text, int start, int length,
                    std::string_view source) {
  const std::size_t count = Count(length);
  const std::size_t characters = CharacterCount(text);
  if (start < 1 || static_cast<std::size_t>(start) > characters) {
    RaiseError(kIllegalFunctionCall, kModule);
  }
  const auto from = static_cast<std::size_t>(start - 1);
  // The smallest of three limits wins: with "abcdef", start 5, length 4 and source "xyz", 4 drops
  // to 3, then to the 2 places left, giving "abcdxy".
  std::size_t written = count;
  if (written > CharacterCount(source)) written = CharacterCount(source);
  if (written > characters - from) written = characters - from;
  // The same number of characters goes out and comes in; their bytes may
  // differ.
  const std::size_t at = CharactersSize(text, from);
  const std::size_t old_size =
      CharactersSize(std::string_view(text).substr(at), written);
  text.replace(at, old_size, First(source, written));
}

int Position(std::string_view haystack, std::string_view needle) {
  // find would report an empty needle at offset 0 even here, giving 1. In a non-empty text that 1
  // stands, and KeyChoice needs it to leave its loop after "+".
  if (haystack.empty()) return 0;
  const std::size_t found = haystack.find(needle);
  if (found == std::string_view::npos) return 0;
  // A needle that starts with a whole character is found only at the start
  // of one, so its position counts the characters before it.
  return static_cast<int>(CharacterCount(haystack.substr(0, found))) + 1;
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ChangeCase(c, 'a', 'A');
  return result;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ChangeCase(c, 'A', 'a');
  return result;
}

std::string TrimLeft(std::string_view text) {
  // Blanks alone give npos, which substr would answer with an exception.
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? "" : std::string(text.substr(first));
}

std::string TrimRight(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? ""
                                        : std::string(text.substr(0, last + 1));
}

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(
      text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string Copies(int n, std::string_view text) {
  const std::size_t count = Count(n);
  // An empty text is an error even when n is 0. Checking before reserve also bounds the memory
  // asked for.
  if (text.empty() || n > kMaxStringLength)
    RaiseError(kIllegalFunctionCall, kModule);
  const std::string_view first = First(text, 1);
  std::string copies;
  copies.reserve(count * first.size());
  for (std::size_t i = 0; i < count; ++i) copies += first;
  return copies;
}

std::string CharOf(int code) {
  if (code < 0 || code > 255) RaiseError(kIllegalFunctionCall, kModule);
  return std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
}

std::string Concat(std::string_view a, std::string_view b) {
  // A text never has more characters than bytes, so the characters are counted only when the bytes
  // exceed the limit: 30,000 letters of two bytes each still pass.
  if (a.size() + b.size() > static_cast<std::size_t>(kMaxStringLength) &&
      CharacterCount(a) + CharacterCount(b) >
          static_cast<std::size_t>(kMaxStringLength)) {
    RaiseError(kIllegalFunctionCall, kModule);
  }
  std::string result(a);
  result += b;
  return result;
}
