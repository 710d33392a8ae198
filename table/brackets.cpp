#include "table/brackets.h"

namespace {

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// A name that ends in the extension of a table the command line reads, in
// either case, with a name before it: a table-input file, or one kept by
// another tool.
bool NamesTable(std::string_view inside) {
  std::string name(inside);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const std::string_view extension :
       {".tin", ".json", ".csv", ".md", ".markdown"})
    if (name.size() > extension.size() && name.ends_with(extension))
      return true;
  return false;
}

}  // namespace

std::vector<BracketPart> SplitBrackets(std::string_view result) {
  std::vector<BracketPart> parts;
  const auto text = [&](std::string_view piece) {
    if (piece.empty()) return;
    if (!parts.empty() && parts.back().kind == BracketPart::Kind::kText)
      parts.back().text += piece;
    else
      parts.push_back({BracketPart::Kind::kText, std::string(piece)});
  };
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = result.find("[[", at);
    const std::size_t close =
        open == std::string_view::npos ? open : result.find("]]", open + 2);
    if (close == std::string_view::npos) {
      text(result.substr(at));
      return parts;
    }
    text(result.substr(at, open - at));
    const std::string inside =
        Trimmed(result.substr(open + 2, close - open - 2));
    parts.push_back({NamesTable(inside) ? BracketPart::Kind::kTable
                                        : BracketPart::Kind::kFormula,
                     inside});
    at = close + 2;
  }
}
