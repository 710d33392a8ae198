// The numbers of another tool's table: a weight as a decimal text, and a
// range of die values as a table in a book prints it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/die_ranges.h"

// A decimal number ("3", "1.5", "2e3"), blanks around it allowed. Gives ""
// and the number, or what is wrong with the text.
std::string ReadShares(std::string_view text, float& shares);

// A die value in whole digits; a value of only zeros is the top of a die of
// that many digits, as dice print it ("0" is 10, "00" is 100). Gives -1 for
// a text that is no such value.
long long ReadDieValue(std::string_view text);

// A range "3", "1-2", "01-05" or "96-00" (a hyphen or an en dash between
// the ends, blanks around it allowed). Gives "" and the range, or what is
// wrong with the text.
std::string ReadRange(std::string_view text, DieRange& range);
// The same for its two ends apart.
std::string ReadRangeEnds(std::string_view low, std::string_view high,
                          DieRange& range);

// Whether a column's heading names the die its ranges are on: blank,
// "Roll", "Range", "Die", "Dice", "d8", "1d20", "d%".
bool IsDieColumn(std::string_view heading);
// Whether such a heading names the dice too ("d8", "1d20", "d%", "2d6"),
// not only that its column holds die values ("Roll", "Range").
bool NamesDice(std::string_view heading);
// The first of `names` (lower case) that a heading is, blanks and case
// aside, and that heading's column.
std::optional<std::size_t> ColumnNamed(
    const std::vector<std::string>& header,
    std::initializer_list<const char*> names);
