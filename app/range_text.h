// The text of an entry's die range: the integer parts of its ends in number
// form around a "-".
#pragma once

#include <string>

// Both ends, also when they are equal (the screen view).
std::string RangeText(float low, float high);
// The low end alone when both ends have the same integer part (the files).
std::string WrittenRangeText(float low, float high);
