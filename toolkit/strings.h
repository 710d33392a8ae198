// The console's string rules where they differ from the standard library's:
// positions count from 1, out-of-range arguments are run-time error 5, and
// no text grows beyond 32,767 characters. Texts are UTF-8, and every count,
// position and cut is in characters (toolkit/text.h), never inside one.
//
// Texts compare with std::string's own operators: byte by byte on the common
// length with the codes taken unsigned (std::char_traits<char>::compare
// compares as unsigned char), and, equal there, the shorter text is the
// smaller. UTF-8 keeps the order of the code points, so no function of this
// module is needed for it.
#pragma once

#include <string>
#include <string_view>

constexpr int kMaxStringLength = 32767;

// The first n characters; the whole text when n exceeds its length.
// Pre: n >= 0, else run-time error 5.
std::string Left(std::string_view text, int n);
// The last n characters, under the same rule.
std::string Right(std::string_view text, int n);
// From position start on, at most length characters; "" when start lies
// beyond the end. Pre: start >= 1 and length >= 0, else run-time error 5.
std::string Mid(std::string_view text, int start, int length);
std::string Mid(std::string_view text, int start);

// Overwrites at most length characters from start with the first characters
// of source; the text keeps its length. Pre: start lies within the text and
// length >= 0, else run-time error 5.
void ReplaceInPlace(std::string& text, int start, int length,
                    std::string_view source);

// The position of the first occurrence of needle, 0 when absent. An empty
// needle is found at 1 in a non-empty text; nothing is found in "".
int Position(std::string_view haystack, std::string_view needle);

// Only a to z and A to Z change; every other character stays.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// Remove blanks (code 32) only; tabs and other codes stay.
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string Trim(std::string_view text);

// The first character of text (all its bytes), n times. Pre: n >= 0, text not
// empty and n <= 32,767, else run-time error 5.
std::string Copies(int n, std::string_view text);
// The one-character text of a code. Pre: 0 <= code <= 255, else run-time
// error 5.
std::string CharOf(int code);
// a followed by b. Pre: the result has at most 32,767 characters, else
// run-time error 5.
std::string Concat(std::string_view a, std::string_view b);
