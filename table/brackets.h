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

// Whether a name ends in the extension of a table that the command line
// reads (.tin, .json, .csv, .md, .markdown), in either case, with a name
// before it.
bool HasTableExtension(std::string_view name);

// The dice formula of a formula part: Foundry VTT's inline rolls, "/r F",
// "/roll F", "/gmr F", "/br F" and the other roll commands, are the formula
// F, with the flavour text after a "#" dropped; anything else is a formula
// as it stands.
std::string_view InlineFormula(std::string_view inside);
