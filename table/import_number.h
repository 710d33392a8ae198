// The numbers of another tool's table: a weight as a decimal text, and a
// range of die values as a table in a book prints it.
#pragma once

#include <string>
#include <string_view>

// A decimal number ("3", "1.5", "2e3"), blanks around it allowed. Gives ""
// and the number, or what is wrong with the text.
std::string ReadShares(std::string_view text, float& shares);

// A die value in whole digits; a value of only zeros is the top of a die of
// that many digits, as dice print it ("0" is 10, "00" is 100). Gives -1 for
// a text that is no such value.
long long ReadDieValue(std::string_view text);

// The width of a range "3", "1-2", "01-05" or "96-00" (a hyphen or an en
// dash between the ends, blanks around it allowed). Gives "" and the width,
// or what is wrong with the text.
std::string ReadRange(std::string_view text, float& width);
// The same for its two ends apart.
std::string ReadRangeWidth(std::string_view low, std::string_view high,
                           float& width);
