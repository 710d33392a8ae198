#include "table/brackets.h"

#include <algorithm>

namespace {

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A name that ends in the extension of a table the command line reads, in
// either case, with a name before it: a table-input file, or one kept by
// another tool. Control codes are passed over, so that a name holding one
// is still a name, which the web then refuses.
bool NamesTable(std::string_view inside) {
  std::string name;
  for (const char c : inside)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) name += c;
  return HasTableExtension(name);
}

// Foundry's chat commands that roll, short and long forms.
bool IsRollCommand(std::string_view command) {
  std::string lower(command);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const std::string_view known :
       {"/r", "/roll", "/gmr", "/gmroll", "/br", "/broll", "/blindroll", "/sr",
        "/selfroll", "/pr", "/publicroll"})
    if (lower == known) return true;
  return false;
}

std::string_view RollCommand(std::string_view inside) {
  if (!inside.starts_with('/')) return {};
  const std::string_view command =
      inside.substr(0, inside.find_first_of(" \t"));
  return IsRollCommand(command) ? command : std::string_view();
}

}  // namespace

bool HasTableExtension(std::string_view name) {
  for (const std::string_view extension :
       {".tin", ".json", ".csv", ".md", ".markdown"}) {
    if (name.size() <= extension.size()) continue;
    const std::string_view end = name.substr(name.size() - extension.size());
    if (std::equal(end.begin(), end.end(), extension.begin(),
                   [](char a, char b) {
                     return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
                   }))
      return true;
  }
  return false;
}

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
        std::string(Trimmed(result.substr(open + 2, close - open - 2)));
    const bool table = RollCommand(inside).empty() && NamesTable(inside);
    parts.push_back(
        {table ? BracketPart::Kind::kTable : BracketPart::Kind::kFormula,
         inside});
    at = close + 2;
  }
}

std::string_view InlineFormula(std::string_view inside) {
  const std::string_view command = RollCommand(inside);
  if (command.empty()) return inside;
  std::string_view formula = inside.substr(command.size());
  formula = formula.substr(0, formula.find('#'));
  return Trimmed(formula);
}
