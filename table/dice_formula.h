// Dice written inside a result, "[[2d6]] gold pieces": the formulas, read
// into a tree whose values are known to fit a 64-bit whole number, and
// rolled on dice drawn from the caller's generator, so that a seed repeats
// them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// FORMULA: terms joined by + and -; a term: factors joined by *; a factor: a
// whole number, NdM (N from 1 to 1000, 1 when left out; M from 2 to
// 1,000,000 or % for 100), optionally followed by khK or klK (keep the K
// highest or lowest dice), or a FORMULA in parentheses. Blanks may stand
// between the parts.
class DiceFormula {
 public:
  struct Node;

  // The formula, or the reason it is none in `error`.
  static DiceFormula Parse(std::string_view text);

  bool ok() const { return root_ != nullptr; }
  const std::string& error() const { return error_; }
  // The smallest and largest values the formula can give.
  std::int64_t lowest() const;
  std::int64_t highest() const;

  // A roll: `draw(sides)` gives a value from 1 to sides. Pre: ok().
  std::int64_t Roll(
      const std::function<std::uint64_t(std::uint64_t)>& draw) const;

 private:
  std::shared_ptr<const Node> root_;
  std::string error_;
};
