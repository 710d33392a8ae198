/*
 * Turns the text of a dice formula into a list of steps in postfix order and runs those steps to
 * give a value. Parse drives a recursive descent reader that emits each step after its operands
 * and tracks the lowest and highest value of every operand, so a formula whose values could leave
 * 64 bits is refused while reading. Rolling can then use plain arithmetic without overflow checks.
 * Roll and RunOn differ only in where a die's value comes from and share Run for the rest.
 */
#include "table/dice_formula.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// With these two limits, one dice step is at most 1000 * 1000000 = 10^9, so its bounds and its sum
// need no overflow check.
constexpr std::int64_t kMostDiceOfOneKind = 1000;
constexpr std::int64_t kMostSides = 1000000;
// Parentheses within parentheses: deep enough for any formula a person
// writes, shallow enough for the reader's recursion.
constexpr int kDeepestNesting = 64;

using Step = DiceFormula::Step;
// Wide enough for any sum, difference or product of two 64-bit bounds.
__extension__ typedef __int128 Wide;

// Thrown from any depth of the reader and caught in Parse, which keeps the message as the
// formula's error.
struct SyntaxError {
  std::string message;
};

// Both ends are inclusive: 2d6 has 2 and 12.
struct Bounds {
  std::int64_t lowest = 0, highest = 0;
};

// Reads the formula into steps, and keeps beside them the bounds of each
// value the steps would leave on the stack.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The check for leftover text catches input such as "2d6)" or "2 d6": blanks are not skipped
  // between a count and its "d", so the 2 reads as a number and the "d" is left over.
  void Formula() {
    Expression(0);
    SkipBlanks();
    if (at_ < text_.size())
      throw SyntaxError{"\"" + std::string(1, text_[at_]) +
                        "\" where an operator (+, - or *) or the end belongs"};
  }

  // In postfix order: "2d6+3*2" gives 2d6, 3, 2, product, sum.
  std::vector<Step> steps;
  // Mirrors the stack that Run will have at this point of the steps; a whole formula leaves
  // exactly one entry.
  std::vector<Bounds> bounds;
  // The largest size `bounds` reached, which is the stack space Run needs; 3 for "2d6+3*2".
  std::size_t deepest = 0;

 private:
  // Combines as soon as the right-hand term is read, so operators group from the left: 10-3-2 is
  // 5, not 9.
  void Expression(int depth) {
    Term(depth);
    for (;;) {
      SkipBlanks();
      if (!Next('+') && !Next('-')) return;
      // Next has already moved past the sign, so it stands one position back.
      const bool sum = text_[at_ - 1] == '+';
      Term(depth);
      Combine(sum ? Step::Kind::kSum : Step::Kind::kDifference);
    }
  }

  // Sits below Expression so that "*" binds tighter than "+" and "-".
  void Term(int depth) {
    Factor(depth);
    for (;;) {
      SkipBlanks();
      if (!Next('*')) return;
      Factor(depth);
      Combine(Step::Kind::kProduct);
    }
  }

  // Reads a parenthesised expression, a number or dice. There is no sign before a number: "-5" is
  // refused here, and negative values arise only through differences.
  void Factor(int depth) {
    SkipBlanks();
    if (at_ == text_.size()) throw SyntaxError{"a number or dice are missing"};
    if (Next('(')) {
      if (depth == kDeepestNesting)
        throw SyntaxError{"parentheses nested more than " +
                          std::to_string(kDeepestNesting) + " deep"};
      Expression(depth + 1);
      SkipBlanks();
      if (!Next(')')) throw SyntaxError{"a \")\" is missing"};
      return;
    }
    // Parentheses return before this point, so only numbers and dice count towards the limit.
    if (++factors_ > DiceFormula::kMostFactors)
      throw SyntaxError{"more than " +
                        std::to_string(DiceFormula::kMostFactors) +
                        " numbers and dice; a formula holds at most " +
                        std::to_string(DiceFormula::kMostFactors)};
    // A missing count means one die, but only if a "d" follows; the flag tells "d6" from text that
    // is neither number nor dice.
    const bool has_count = IsDigit();
    const std::int64_t count = has_count ? Whole("a number") : 1;
    if (!Next('d') && !Next('D')) {
      if (!has_count)
        throw SyntaxError{"\"" + std::string(1, text_[at_]) +
                          "\" where a number, dice or \"(\" belongs"};
      Push({Step::Kind::kNumber, count}, {count, count});
      return;
    }
    if (count < 1 || count > kMostDiceOfOneKind)
      throw SyntaxError{"from 1 to " + std::to_string(kMostDiceOfOneKind) +
                        " dice, not " + std::to_string(count)};
    dice_ += count;
    if (dice_ > DiceFormula::kMostDice)
      throw SyntaxError{"more than " + std::to_string(DiceFormula::kMostDice) +
                        " dice in all; a formula throws at most " +
                        std::to_string(DiceFormula::kMostDice)};
    // "d%" stands for a die of 100 sides.
    std::int64_t sides = 100;
    if (!Next('%')) {
      if (!IsDigit())
        throw SyntaxError{"the number of sides is missing after \"d\""};
      sides = Whole("the number of sides");
      if (sides < 1 || sides > kMostSides)
        throw SyntaxError{"dice of 1 to " + std::to_string(kMostSides) +
                          " sides, not " + std::to_string(sides)};
    }
    Step step;
    step.kind = Step::Kind::kDice;
    // Without a keep suffix all dice are kept, which Run and Parse recognise by keep being equal
    // to dice.
    step.dice = step.keep = count;
    step.sides = sides;
    if (Next('k') || Next('K')) {
      if (Next('h') || Next('H'))
        step.keep_highest = true;
      else if (Next('l') || Next('L'))
        step.keep_highest = false;
      else
        throw SyntaxError{"\"kh\" or \"kl\" keeps dice; \"k\" alone does not"};
      if (!IsDigit())
        throw SyntaxError{"the number of dice to keep is missing"};
      step.keep = Whole("the number of dice to keep");
      if (step.keep < 1 || step.keep > count)
        throw SyntaxError{"keeps " + std::to_string(step.keep) + " of " +
                          std::to_string(count) +
                          " dice; it keeps from 1 to all of them"};
    }
    // Each kept die shows 1 to `sides`, whichever end is kept: 4d6kh3 lies between 3 and 18.
    Push(step, {step.keep, step.keep * sides});
  }

  void Push(const Step& step, Bounds value) {
    steps.push_back(step);
    bounds.push_back(value);
    deepest = std::max(deepest, bounds.size());
  }

  // The operator on the two values on top, its bounds from theirs, worked
  // out wide enough that no bound overflows on the way.
  void Combine(Step::Kind kind) {
    // The right operand was pushed last, so it is on top.
    const Bounds right = bounds.back();
    bounds.pop_back();
    const Bounds left = bounds.back();
    Wide lowest = 0, highest = 0;
    switch (kind) {
      case Step::Kind::kSum:
        lowest = Wide{left.lowest} + right.lowest;
        highest = Wide{left.highest} + right.highest;
        break;
      case Step::Kind::kDifference:
        // The lowest difference takes the most from the least: 1d6-1d4 runs from 1-4 = -3 to 6-1 =
        // 5.
        lowest = Wide{left.lowest} - right.highest;
        highest = Wide{left.highest} - right.lowest;
        break;
      default: {
        // With negative operands, either extreme can come from any pair of ends: -2..1 times -1..4
        // has the corners 2, -8, -1 and 4, so its bounds are -8 and 4.
        const std::array<Wide, 4> corners = {
            Wide{left.lowest} * right.lowest, Wide{left.lowest} * right.highest,
            Wide{left.highest} * right.lowest,
            Wide{left.highest} * right.highest};
        lowest = *std::min_element(corners.begin(), corners.end());
        highest = *std::max_element(corners.begin(), corners.end());
      }
    }
    if (highest > std::numeric_limits<std::int64_t>::max())
      throw SyntaxError{
          "its values can go beyond the largest whole number, "
          "9223372036854775807"};
    if (lowest < std::numeric_limits<std::int64_t>::min())
      throw SyntaxError{
          "its values can go below the smallest whole number, "
          "-9223372036854775808"};
    // Replaces the left operand, since the right one is already popped.
    bounds.back() = {static_cast<std::int64_t>(lowest),
                     static_cast<std::int64_t>(highest)};
    Step step;
    step.kind = kind;
    // Added without Push, because an operator shrinks the stack and its bounds are already in
    // place.
    steps.push_back(step);
  }

  std::int64_t Whole(const char* what) {
    std::int64_t number = 0;
    while (IsDigit()) {
      const int digit = text_[at_++] - '0';
      // Tests before multiplying, so the number itself never overflows: 9223372036854775807
      // passes, while a last digit of 8 is refused.
      if (number > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
        throw SyntaxError{std::string(what) + " is too large"};
      number = number * 10 + digit;
    }
    return number;
  }

  bool IsDigit() const {
    return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9';
  }
  // Consumes the character only on a match, so callers can try alternatives in turn.
  bool Next(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t'))
      ++at_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t factors_ = 0;
  std::int64_t dice_ = 0;
};

}  // namespace

DiceFormula DiceFormula::Parse(std::string_view text) {
  DiceFormula formula;
  Parser parser(text);
  try {
    parser.Formula();
  } catch (const SyntaxError& error) {
    formula.error_ = error.message;
    return formula;
  }
  formula.steps_ = std::move(parser.steps);
  formula.deepest_ = parser.deepest;
  formula.lowest_ = parser.bounds.back().lowest;
  formula.highest_ = parser.bounds.back().highest;
  // A single step with nothing dropped, such as "2d6", "(2d6)" or "5", is also kept apart;
  // "4d6kh3" is not, as its dice must be compared.
  if (formula.steps_.size() == 1 &&
      formula.steps_[0].keep == formula.steps_[0].dice) {
    formula.lone_ = formula.steps_[0];
    // Tells dice from a plain number.
    if (formula.lone_->dice > 0)
      formula.lone_die_ = Die(static_cast<std::uint64_t>(formula.lone_->sides));
  }
  formula.error_.clear();
  return formula;
}

// The steps on a stack of values. The bounds known from the reading keep
// every value, and so every sum, difference and product, within 64 bits.
template <class Draw>
std::int64_t DiceFormula::Run(Draw& draw) const {
  // Stacks up to this depth stay in the local array; only deeper formulas allocate.
  constexpr std::size_t kShallow = 32;
  std::array<std::int64_t, kShallow> shallow;
  std::vector<std::int64_t> deep;
  std::int64_t* stack = shallow.data();
  if (deepest_ > kShallow) {
    deep.resize(deepest_);
    stack = deep.data();
  }
  std::size_t top = 0;
  std::vector<std::int64_t> kept;
  // Dice are drawn in the order they are written, so the same sequence of draws gives the same
  // value.
  for (const Step& step : steps_) {
    switch (step.kind) {
      case Step::Kind::kNumber:
        stack[top++] = step.number;
        break;
      case Step::Kind::kDice: {
        const auto sides = static_cast<std::uint64_t>(step.sides);
        std::int64_t sum = 0;
        if (step.keep == step.dice) {
          for (std::int64_t i = 0; i < step.dice; ++i)
            sum += static_cast<std::int64_t>(draw(sides));
        } else {
          kept.clear();
          // Every die is drawn before any is dropped, so 4d6kh3 uses four draws whatever they
          // show.
          for (std::int64_t i = 0; i < step.dice; ++i)
            kept.push_back(static_cast<std::int64_t>(draw(sides)));
          // nth_element puts the kept dice in the positions up to and including `last`, in no
          // particular order, which is enough for a sum: 5, 2, 6, 3 with kh3 keeps 6, 5 and 3,
          // giving 14.
          const auto last = kept.begin() + (step.keep - 1);
          if (step.keep_highest)
            std::nth_element(kept.begin(), last, kept.end(), std::greater<>());
          else
            std::nth_element(kept.begin(), last, kept.end());
          for (auto die = kept.begin(); die <= last; ++die) sum += *die;
        }
        stack[top++] = sum;
        break;
      }
      case Step::Kind::kSum:
        // The right operand is popped and the result overwrites the left one, the same order as in
        // Combine.
        --top;
        stack[top - 1] += stack[top];
        break;
      case Step::Kind::kDifference:
        --top;
        stack[top - 1] -= stack[top];
        break;
      case Step::Kind::kProduct:
        --top;
        stack[top - 1] *= stack[top];
        break;
    }
  }
  return stack[0];
}

std::int64_t DiceFormula::Roll(
    const std::function<std::uint64_t(std::uint64_t)>& draw) const {
  return Run(draw);
}

// Passes the roller through a lambda, so Run is instantiated for it directly rather than through a
// std::function.
std::int64_t DiceFormula::RunOn(DieRoller& roller) const {
  const auto draw = [&roller](std::uint64_t sides) {
    return roller.Roll(sides);
  };
  return Run(draw);
}
