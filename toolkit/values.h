// Numbers and their texts as the console gives them: number form, the
// formatted-output templates, reading a number from text, whole numbers and
// the pseudo-random generator.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

// Formulas are evaluated with a 64-bit significand and rounded to single
// precision when stored; the generation's stop test depends on it.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 extended format");

// Number form as a print item: sign place (blank or "-"), up to seven
// significant digits in fixed or exponent notation, one trailing blank.
std::string NumberForm(float x);
// The number form without its trailing blank: " 8.4", "-3".
std::string NumberText(float x);
// A whole number beyond single precision (free space): all its digits,
// never exponent notation, with the leading and the trailing blank.
std::string WholeNumberForm(std::uint64_t n);

// The text a template writes for a number: the characters before the field,
// the field, the characters after it. Fields are "#" runs with an optional
// "." ("##.####"); overflow writes "%" and the value without blanks.
std::string FormatNumber(std::string_view template_text, float value);
// The text a template with a "\ ... \" text field writes for a text.
std::string FormatText(std::string_view template_text, std::string_view text);

// The number at the start of the text, 0 when there is none, stored as the
// nearest single.
float NumberValue(std::string_view text);

// The largest whole number not above x.
float Floor(float x);
// The nearest whole number, halves to the even neighbour.
int WholeNumber(long double x);

// The next value 0 <= r < 1 of the 24-bit generator; ResetRandom restores
// the start state 327680.
float NextRandom();
void ResetRandom();
