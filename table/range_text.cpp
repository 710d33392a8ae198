/*
 * Builds a range's text at the end of the caller's string, one end at a time, each in the chosen
 * number form; the returning version wraps the appending one.
 */
#include "table/range_text.h"

#include <charconv>

#include "toolkit/values.h"

namespace {

void AppendEnd(std::string& out, int end, RangeNumbers numbers) {
  if (numbers == RangeNumbers::kNumberForm) {
    // The console prints its numbers as singles.
    out += NumberForm(static_cast<float>(end));
    return;
  }
  // The longest 32-bit int, "-2147483648", takes 11 characters, so to_chars has room and its error
  // code goes unread.
  char digits[16];
  const std::to_chars_result written =
      std::to_chars(digits, digits + sizeof digits, end);
  out.append(digits, written.ptr);
}

}  // namespace

void AppendRangeText(std::string& out, const DieRange& range,
                     RangeNumbers numbers, SingleValue single) {
  AppendEnd(out, range.low, numbers);
  // With kBothEnds a range from 96 to 96 goes on to "96-96" in digits.
  if (range.low == range.high && single == SingleValue::kOnce) return;
  out += '-';
  AppendEnd(out, range.high, numbers);
}

std::string RangeText(const DieRange& range, RangeNumbers numbers,
                      SingleValue single) {
  std::string text;
  AppendRangeText(text, range, numbers, single);
  return text;
}
