// The brackets written inside a result: "[[2d6]] gold pieces" rolls dice,
// "[[gems.tin]]" rolls on another table; the rest is text as it stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A part of a result: text as it stands, or what stands between "[[" and
// "]]" (blanks at its ends removed). A "[[" without its "]]" is text.
struct BracketPart {
  enum class Kind { kText, kFormula, kTable };
  Kind kind = Kind::kText;
  std::string text;
};
std::vector<BracketPart> SplitBrackets(std::string_view result);
