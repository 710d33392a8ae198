/*
 * Turns a dice formula's text into a tree by recursive descent and rolls it by walking that tree.
 * While the tree is built, every node gets its lowest and highest value from its children, so a
 * formula whose values could overflow is refused at parsing and the roll can use plain arithmetic.
 * Syntax errors travel up as exceptions and end as text in the formula, with no root set. The
 * bounds and the roll dereference that root, so they need a successful parse.
 */
#include "table/dice_formula.h"

#include <algorithm>
#include <limits>

namespace {

// With the limit on sides this keeps a dice term's highest value at 1000 * 1000000 = 10^9 or less,
// which is why Factor multiplies without an overflow check.
constexpr std::int64_t kMostDice = 1000;
constexpr std::int64_t kMostSides = 1000000;
// Parentheses within parentheses: deep enough for any formula a person
// writes, shallow enough for the reader's recursion.
constexpr int kDeepestNesting = 64;

struct SyntaxError {
  std::string message;
};

}  // namespace

// Nodes are const once linked, so copies of a formula can share one tree.
struct DiceFormula::Node {
  enum class Kind { kNumber, kDice, kSum, kDifference, kProduct };
  Kind kind = Kind::kNumber;
  std::int64_t number = 0;  // kNumber
  std::int64_t dice = 0;    // kDice: N dice of `sides` sides,
  std::int64_t sides = 0;
  std::int64_t keep = 0;  // of which the `keep` highest or lowest count
  bool keep_highest = true;
  std::shared_ptr<const Node> left, right;  // the operators
  // Bounds of this node's value, filled in for every kind; Combine reads them from both children.
  std::int64_t lowest = 0, highest = 0;
};

namespace {

using Node = DiceFormula::Node;
using NodePtr = std::shared_ptr<const Node>;

// One position moves forward through the text and never back. Expression, Term and Factor call
// each other in order of precedence, so 2+3*4 becomes 2+(3*4).
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  NodePtr Formula() {
    NodePtr node = Expression(0);
    SkipBlanks();
    // Expression stops at the first character it cannot use, so a leftover such as the ")" in
    // "2d6)" is caught only here.
    if (at_ < text_.size())
      throw SyntaxError{"\"" + std::string(1, text_[at_]) +
                        "\" where an operator (+, - or *) or the end belongs"};
    return node;
  }

 private:
  NodePtr Expression(int depth) {
    NodePtr node = Term(depth);
    for (;;) {
      SkipBlanks();
      if (!Next('+') && !Next('-')) return node;
      // Next has already consumed the sign, so it is read from the position before.
      const bool sum = text_[at_ - 1] == '+';
      // Folding into the left operand makes operators group from the left: 10-3-2 is (10-3)-2 = 5.
      node = Combine(sum ? Node::Kind::kSum : Node::Kind::kDifference, node,
                     Term(depth));
    }
  }

  NodePtr Term(int depth) {
    NodePtr node = Factor(depth);
    for (;;) {
      SkipBlanks();
      if (!Next('*')) return node;
      node = Combine(Node::Kind::kProduct, node, Factor(depth));
    }
  }

  NodePtr Factor(int depth) {
    SkipBlanks();
    if (at_ == text_.size()) throw SyntaxError{"a number or dice are missing"};
    if (Next('(')) {
      // Depth counts open parentheses only: 64 may be open at once, and the 65th is refused.
      if (depth == kDeepestNesting)
        throw SyntaxError{"parentheses nested more than " +
                          std::to_string(kDeepestNesting) + " deep"};
      NodePtr inner = Expression(depth + 1);
      SkipBlanks();
      if (!Next(')')) throw SyntaxError{"a \")\" is missing"};
      return inner;
    }
    const bool has_count = IsDigit();
    const std::int64_t count = has_count ? Whole("a number") : 1;
    // No blanks are skipped inside a dice term: "2 d6" reads as the number 2, and Formula then
    // rejects the "d".
    if (!Next('d') && !Next('D')) {
      // Without a count nothing was consumed since the check for the end, so text_[at_] exists.
      if (!has_count)
        throw SyntaxError{"\"" + std::string(1, text_[at_]) +
                          "\" where a number, dice or \"(\" belongs"};
      auto node = std::make_shared<Node>();
      node->number = node->lowest = node->highest = count;
      return node;
    }
    if (count < 1 || count > kMostDice)
      throw SyntaxError{"from 1 to " + std::to_string(kMostDice) +
                        " dice, not " + std::to_string(count)};
    std::int64_t sides = 100;
    if (!Next('%')) {
      if (!IsDigit())
        throw SyntaxError{"the number of sides is missing after \"d\""};
      sides = Whole("the number of sides");
      if (sides < 2 || sides > kMostSides)
        throw SyntaxError{"dice of 2 to 1000000 sides, not " +
                          std::to_string(sides)};
    }
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::kDice;
    // Keeping all dice is the default, and Evaluate then skips the selection.
    node->dice = node->keep = count;
    node->sides = sides;
    if (Next('k') || Next('K')) {
      if (Next('h') || Next('H'))
        node->keep_highest = true;
      else if (Next('l') || Next('L'))
        node->keep_highest = false;
      else
        throw SyntaxError{"\"kh\" or \"kl\" keeps dice; \"k\" alone does not"};
      if (!IsDigit())
        throw SyntaxError{"the number of dice to keep is missing"};
      node->keep = Whole("the number of dice to keep");
      if (node->keep < 1 || node->keep > count)
        throw SyntaxError{"keeps " + std::to_string(node->keep) + " of " +
                          std::to_string(count) +
                          " dice; it keeps from 1 to all of them"};
    }
    // Each kept die shows from 1 to `sides`: 4d6kh3 gives 3 to 18.
    node->lowest = node->keep;
    node->highest = node->keep * sides;
    return node;
  }

  static NodePtr Combine(Node::Kind kind, NodePtr left, NodePtr right) {
    auto node = std::make_shared<Node>();
    node->kind = kind;
    bool overflow = false;
    std::int64_t a = 0, b = 0;
    switch (kind) {
      case Node::Kind::kSum:
        overflow = __builtin_add_overflow(left->lowest, right->lowest, &a) ||
                   __builtin_add_overflow(left->highest, right->highest, &b);
        break;
      // The least difference takes the right side's highest value: 1d6-1d4 runs from 1-4 = -3 to
      // 6-1 = 5.
      case Node::Kind::kDifference:
        overflow = __builtin_sub_overflow(left->lowest, right->highest, &a) ||
                   __builtin_sub_overflow(left->highest, right->lowest, &b);
        break;
      default: {
        // Ranges can be negative, so either extreme may lie at any pairing of the ends: -2..1
        // times -4..1 gives 8, -2, -4 and 1, hence -4..8.
        std::int64_t corners[4];
        const std::int64_t l[2] = {left->lowest, left->highest};
        const std::int64_t r[2] = {right->lowest, right->highest};
        for (int i = 0; i < 4; ++i)
          overflow |= __builtin_mul_overflow(l[i / 2], r[i % 2], &corners[i]);
        a = *std::min_element(corners, corners + 4);
        b = *std::max_element(corners, corners + 4);
      }
    }
    if (overflow)
      throw SyntaxError{
          "its values can go beyond the largest whole number, "
          "9223372036854775807"};
    node->lowest = a;
    node->highest = b;
    node->left = std::move(left);
    node->right = std::move(right);
    return node;
  }

  std::int64_t Whole(const char* what) {
    std::int64_t number = 0;
    while (IsDigit()) {
      const int digit = text_[at_++] - '0';
      // Tested before multiplying, so the number itself never overflows: 9223372036854775807
      // passes, and one more is refused.
      if (number > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
        throw SyntaxError{std::string(what) + " is too large"};
      number = number * 10 + digit;
    }
    return number;
  }

  bool IsDigit() const {
    return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9';
  }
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
};

// `dice` is a scratch buffer shared by the whole walk. Each dice node clears it and finishes its
// sum before returning, so no node relies on what another left there.
std::int64_t Evaluate(const Node& node,
                      const std::function<std::uint64_t(std::uint64_t)>& draw,
                      std::vector<std::int64_t>& dice) {
  switch (node.kind) {
    case Node::Kind::kNumber:
      return node.number;
    case Node::Kind::kDice: {
      dice.clear();
      for (std::int64_t i = 0; i < node.dice; ++i)
        dice.push_back(static_cast<std::int64_t>(
            draw(static_cast<std::uint64_t>(node.sides))));
      if (node.keep < node.dice) {
        // nth_element moves the kept dice to the front in no particular order, which is enough for
        // a sum: 2, 5, 3, 6 with kh3 drops the 2 and gives 14.
        const auto kept = dice.begin() + node.keep;
        if (node.keep_highest)
          std::nth_element(dice.begin(), kept - 1, dice.end(),
                           std::greater<>());
        else
          std::nth_element(dice.begin(), kept - 1, dice.end());
        dice.erase(kept, dice.end());
      }
      std::int64_t sum = 0;
      for (const std::int64_t die : dice) sum += die;
      return sum;
    }
    case Node::Kind::kSum:
    case Node::Kind::kDifference:
    case Node::Kind::kProduct:
      break;
  }
  // The left side's dice are drawn first, whatever order the compiler would
  // take the operands of one expression in, so that a seed repeats a roll.
  const std::int64_t left = Evaluate(*node.left, draw, dice);
  const std::int64_t right = Evaluate(*node.right, draw, dice);
  // No overflow check is needed while `draw` stays within 1 to sides, because Combine has proved
  // that the bounds fit.
  if (node.kind == Node::Kind::kSum) return left + right;
  if (node.kind == Node::Kind::kDifference) return left - right;
  return left * right;
}

}  // namespace

DiceFormula DiceFormula::Parse(std::string_view text) {
  DiceFormula formula;
  try {
    // The root is assigned only when the whole text was read; after a SyntaxError it stays null,
    // which is what ok() tests.
    formula.root_ = Parser(text).Formula();
  } catch (const SyntaxError& error) {
    formula.error_ = error.message;
  }
  return formula;
}

std::int64_t DiceFormula::lowest() const { return root_->lowest; }
std::int64_t DiceFormula::highest() const { return root_->highest; }

std::int64_t DiceFormula::Roll(
    const std::function<std::uint64_t(std::uint64_t)>& draw) const {
  std::vector<std::int64_t> dice;
  return Evaluate(*root_, draw, dice);
}
