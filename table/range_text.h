// The text of a die range, as every face and file writes it: its ends around
// a "-", or one value alone.
#pragma once

#include <string>

#include "table/die_ranges.h"

// How the ends are written: as plain digits, as the exports and the command
// line's listings write them ("1-70"); or in the console's number form (a
// blank or minus sign, the digits, a blank), as the interactive program's
// .TXT and .HTM files and its screen view do (" 1 - 70 ").
enum class RangeNumbers { kDigits, kNumberForm };

// A range of one value: its value once ("96", " 96 "), as every file writes
// it; or both ends (" 96 - 96 "), as the screen view shows every range.
enum class SingleValue { kOnce, kBothEnds };

std::string RangeText(const DieRange& range, RangeNumbers numbers,
                      SingleValue single = SingleValue::kOnce);
// The same appended in place: a table's rows are many, and each text would
// otherwise be a string of its own.
void AppendRangeText(std::string& out, const DieRange& range,
                     RangeNumbers numbers,
                     SingleValue single = SingleValue::kOnce);
