/*
 * Turns fractional range ends into text through their floors.
 */
#include "app/range_text.h"

#include "toolkit/values.h"

std::string RangeText(float low, float high) {
  return NumberForm(Floor(low)) + "-" + NumberForm(Floor(high));
}

std::string WrittenRangeText(float low, float high) {
  // Ends 5.2 and 5.9 give 5 alone.
  if (Floor(low) == Floor(high)) return NumberForm(Floor(low));
  return RangeText(low, high);
}
