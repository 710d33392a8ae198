// Dice written inside a result, "[[2d6]] gold pieces": the formulas, read
// into a program whose values are known to fit a 64-bit whole number, and
// rolled on dice drawn from the caller's generator, so that a seed repeats
// them. Neither reading nor rolling recurses on the formula's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/die_roller.h"

// FORMULA: terms joined by + and -; a term: factors joined by *; a factor: a
// whole number, NdM (N from 1 to 1000, 1 when left out; M from 1 to
// 1,000,000 or % for 100), optionally followed by khK or klK (keep the K
// highest or lowest dice), or a FORMULA in parentheses. Blanks may stand
// between the parts. A formula holds at most kMostFactors numbers and dice,
// and throws at most kMostDice dice in all, so that one roll of it is
// bounded work.
class DiceFormula {
 public:
  static constexpr std::int64_t kMostDice = 1000;
  static constexpr std::size_t kMostFactors = 1000;

  // The formula, or the reason it is none in `error`.
  static DiceFormula Parse(std::string_view text);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // The smallest and largest values the formula can give.
  std::int64_t lowest() const { return lowest_; }
  std::int64_t highest() const { return highest_; }

  // A roll: `draw(sides)` gives a value from 1 to sides. Pre: ok().
  std::int64_t Roll(
      const std::function<std::uint64_t(std::uint64_t)>& draw) const;
  std::int64_t Roll(DieRoller& roller) const {
    // Most formulas are a number or dice of one kind, "[[2d6]]": thrown
    // without the stack, inline.
    if (!lone_) return RunOn(roller);
    std::int64_t sum = lone_->number;
    for (std::int64_t i = 0; i < lone_->dice; ++i)
      sum += static_cast<std::int64_t>(roller.Roll(lone_die_));
    return sum;
  }

  // One step of the program, in the order of the formula's text: a number
  // or dice put a value on the stack, an operator takes the two on top.
  struct Step {
    enum class Kind { kNumber, kDice, kSum, kDifference, kProduct };
    Kind kind = Kind::kNumber;
    std::int64_t number = 0;  // kNumber
    std::int64_t dice = 0;    // kDice: N dice of `sides` sides,
    std::int64_t sides = 0;
    std::int64_t keep = 0;  // of which the `keep` highest or lowest count
    bool keep_highest = true;
  };

 private:
  template <class Draw>
  std::int64_t Run(Draw& draw) const;
  std::int64_t RunOn(DieRoller& roller) const;

  std::vector<Step> steps_;
  // The one step of a formula that is a number or dice all kept.
  std::optional<Step> lone_;
  Die lone_die_;
  std::size_t deepest_ = 0;  // the most values on the stack at once
  std::int64_t lowest_ = 0, highest_ = 0;
  std::string error_ = "no formula";
};
