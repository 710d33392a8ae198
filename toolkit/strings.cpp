#include "toolkit/strings.h"

#include <cstddef>

#include "toolkit/run_error.h"

namespace {

constexpr const char* kModule = "STRINGS";

std::size_t Count(int n) {
  if (n < 0) RaiseError(kIllegalFunctionCall, kModule);
  return static_cast<std::size_t>(n);
}

char ChangeCase(char c, char from, char to) {
  return c >= from && c <= static_cast<char>(from + 25)
             ? static_cast<char>(c - from + to)
             : c;
}

std::string_view Rest(std::string_view text, int start) {
  if (start < 1) RaiseError(kIllegalFunctionCall, kModule);
  const auto from = static_cast<std::size_t>(start - 1);
  return from >= text.size() ? std::string_view() : text.substr(from);
}

}  // namespace

std::string Left(std::string_view text, int n) {
  return std::string(text.substr(0, Count(n)));
}

std::string Right(std::string_view text, int n) {
  const std::size_t count = Count(n);
  return std::string(count >= text.size() ? text
                                          : text.substr(text.size() - count));
}

std::string Mid(std::string_view text, int start, int length) {
  const std::size_t count = Count(length);
  return std::string(Rest(text, start).substr(0, count));
}

std::string Mid(std::string_view text, int start) {
  return std::string(Rest(text, start));
}

void ReplaceInPlace(std::string& text, int start, int length,
                    std::string_view source) {
  const std::size_t count = Count(length);
  if (start < 1 || static_cast<std::size_t>(start) > text.size()) {
    RaiseError(kIllegalFunctionCall, kModule);
  }
  const auto from = static_cast<std::size_t>(start - 1);
  std::size_t written = count;
  if (written > source.size()) written = source.size();
  if (written > text.size() - from) written = text.size() - from;
  text.replace(from, written, source.substr(0, written));
}

int Position(std::string_view haystack, std::string_view needle) {
  if (haystack.empty()) return 0;
  const std::size_t found = haystack.find(needle);
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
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
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? "" : std::string(text.substr(first));
}

std::string TrimRight(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? ""
                                        : std::string(text.substr(0, last + 1));
}

std::string Copies(int n, std::string_view text) {
  const std::size_t count = Count(n);
  if (text.empty() || n > kMaxStringLength) RaiseError(kIllegalFunctionCall, kModule);
  return std::string(count, text[0]);
}

std::string CharOf(int code) {
  if (code < 0 || code > 255) RaiseError(kIllegalFunctionCall, kModule);
  return std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
}

std::string Concat(std::string_view a, std::string_view b) {
  if (a.size() + b.size() > static_cast<std::size_t>(kMaxStringLength)) {
    RaiseError(kIllegalFunctionCall, kModule);
  }
  std::string result(a);
  result += b;
  return result;
}
