// The dice formulas. Any text: a formula or a reason, and every roll of a
// formula lies within the bounds that the parser gives it. A formula made
// from the input and written out, with blanks here and there: it parses
// exactly when its values fit a 64-bit whole number and it throws at most
// the dice a formula may, to the bounds and the rolls of the formula it was
// written from.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "table/dice_formula.h"

namespace {

// A GNU extension, which both compilers have.
__extension__ using Wide = __int128;
// Held in 128 bits so that a bound outside the 64-bit range can be compared with it instead of
// overflowing first.
constexpr Wide kLargest = INT64_MAX;
constexpr Wide kSmallest = INT64_MIN;

// The model of a formula.
struct Term {
  // Made casts its choice to a Kind, so the order counts: leaves at 0 and 1, operations from 2 on.
  enum Kind { kNumber, kDice, kSum, kDifference, kProduct } kind = kNumber;
  std::int64_t number = 0, dice = 1, sides = 6, keep = 1;
  bool keep_highest = true, has_keep = false, percent = false;
  std::unique_ptr<Term> left, right;
  // Wide, because an operation is worked out before its range is tested: the product of two 64-bit
  // values stays within 2^126. Both stay 0 when an operand did not fit.
  Wide lowest = 0, highest = 0;
  bool fits = true;  // every bound of it and below fits 64 bits
  std::int64_t thrown = 0;  // the dice of it and below
};

std::int64_t Large(fuzz::Input& input) {
  switch (input.Number(3)) {
    case 0:
      return input.Number(20);
    case 1:
      return input.Byte() * 257 + input.Byte();
    case 2:
      return INT64_MAX - input.Number(3);
    default: {
      std::int64_t value = 0;
      for (int i = 0; i < 8; ++i) value = value << 8 | input.Byte();
      // Clears the sign bit. A number is written as bare digits, so a value below zero arises only
      // through a difference.
      return value & INT64_MAX;
    }
  }
}

std::unique_ptr<Term> Made(fuzz::Input& input, int depth) {
  auto term = std::make_unique<Term>();
  // At depth 8, or once the input is used up, only a number or dice can be chosen, which ends the
  // recursion.
  const int choice =
      depth >= 8 || input.empty() ? input.Number(1) : input.Number(4);
  if (choice == 0) {
    term->number = Large(input);
    term->lowest = term->highest = term->number;
    return term;
  }
  if (choice == 1) {
    term->kind = Term::kDice;
    term->dice = 1 + input.Number(15);
    if (input.Number(7) == 0) term->dice = 1000;
    term->percent = input.Number(5) == 0;
    // The product is taken before the remainder, so byte 245 gives 1003520 % 999999 = 3521, and
    // 3523 sides. There are at least 2 sides.
    term->sides = term->percent ? 100 : 2 + input.Byte() * 4096 % 999999;
    term->keep = term->dice;
    if (input.Number(2) == 0) {
      term->has_keep = true;
      term->keep_highest = input.Number(1) == 0;
      // Between 1 and the number of dice, so Rolled never sums past the end of its dice.
      term->keep = 1 + input.Byte() % term->dice;
    }
    // Each kept die shows at least 1 and at most its sides: 4 dice of 6 sides keeping 3 give 3 to
    // 18. The dice left out still count as thrown.
    term->lowest = term->keep;
    term->highest = Wide{term->keep} * term->sides;
    term->thrown = term->dice;
    return term;
  }
  term->kind = static_cast<Term::Kind>(choice);
  term->left = Made(input, depth + 1);
  term->right = Made(input, depth + 1);
  const Term& l = *term->left;
  const Term& r = *term->right;
  term->thrown = l.thrown + r.thrown;
  // Without bounds for an operand there is nothing to combine, so the misfit passes up to the
  // root. The thrown dice are already added.
  if (!l.fits || !r.fits) {
    term->fits = false;
    return term;
  }
  if (term->kind == Term::kSum) {
    term->lowest = l.lowest + r.lowest;
    term->highest = l.highest + r.highest;
  } else if (term->kind == Term::kDifference) {
    // The ends cross over: 1 to 6 less 1 to 4 runs from 1 - 4 = -3 to 6 - 1 = 5.
    term->lowest = l.lowest - r.highest;
    term->highest = l.highest - r.lowest;
  } else {
    // With negative operands either end may come from any corner: -3 to 5 times 2 to 4 gives -6,
    // -12, 10 and 20, so -12 to 20.
    const Wide corners[] = {l.lowest * r.lowest, l.lowest * r.highest,
                            l.highest * r.lowest, l.highest * r.highest};
    term->lowest = *std::min_element(std::begin(corners), std::end(corners));
    term->highest = *std::max_element(std::begin(corners), std::end(corners));
  }
  const auto fits = [](Wide v) { return v >= kSmallest && v <= kLargest; };
  term->fits = l.fits && r.fits && fits(term->lowest) && fits(term->highest);
  return term;
}

int Precedence(const Term& term) {
  return term.kind == Term::kSum || term.kind == Term::kDifference ? 1
         : term.kind == Term::kProduct                             ? 2
                                                                   : 3;
}

std::string Blanks(fuzz::Input& input) {
  const int kind = input.Number(7);
  return kind == 0 ? " " : kind == 1 ? "\t " : "";
}

// Takes further input for the spelling alone: letter case, blanks, a dropped count of 1 and spare
// brackets leave the term's value as it is.
std::string Written(const Term& term, fuzz::Input& input) {
  switch (term.kind) {
    case Term::kNumber:
      return std::to_string(term.number);
    case Term::kDice: {
      std::string text = term.dice == 1 && input.Number(1) == 0
                             ? ""
                             : std::to_string(term.dice);
      text += input.Number(3) == 0 ? "D" : "d";
      text += term.percent ? "%" : std::to_string(term.sides);
      if (term.has_keep)
        text += std::string(input.Number(1) ? "k" : "K") +
                (term.keep_highest ? "h" : "l") + std::to_string(term.keep);
      return text;
    }
    default:
      break;
  }
  const int own = Precedence(term);
  const auto operand = [&](const Term& child, bool right) {
    // A right operand of equal precedence needs brackets: 8-(3-2) is 7, but 8-3-2 reads as (8-3)-2
    // = 3. On the left they can be left out. Now and then a pair that is not needed goes in too.
    const bool bracket = Precedence(child) < own ||
                         (right && Precedence(child) == own) ||
                         input.Number(15) == 0;
    const std::string text = Written(child, input);
    return bracket ? "(" + Blanks(input) + text + Blanks(input) + ")" : text;
  };
  const char* sign = term.kind == Term::kSum          ? "+"
                     : term.kind == Term::kDifference ? "-"
                                                      : "*";
  std::string left = operand(*term.left, false);
  return left + Blanks(input) + sign + Blanks(input) +
         operand(*term.right, true);
}

// The model's roll, drawing in the formula's order as the reader does.
Wide Rolled(const Term& term,
            const std::function<std::uint64_t(std::uint64_t)>& draw) {
  switch (term.kind) {
    case Term::kNumber:
      return term.number;
    case Term::kDice: {
      std::vector<Wide> dice;
      // Throws the dice that will be dropped as well, since each uses up a draw and later terms
      // depend on the position.
      for (std::int64_t i = 0; i < term.dice; ++i)
        dice.push_back(draw(static_cast<std::uint64_t>(term.sides)));
      // Puts the dice to keep in front: of 5, 1, 6, 3 the highest three sum to 6 + 5 + 3 = 14, the
      // lowest three to 1 + 3 + 5 = 9.
      std::sort(dice.begin(), dice.end());
      if (term.keep_highest) std::reverse(dice.begin(), dice.end());
      Wide sum = 0;
      for (std::int64_t i = 0; i < term.keep; ++i) sum += dice[i];
      return sum;
    }
    case Term::kSum:
      return Rolled(*term.left, draw) + Rolled(*term.right, draw);
    case Term::kDifference:
      return Rolled(*term.left, draw) - Rolled(*term.right, draw);
    case Term::kProduct:
      break;
  }
  // A statement of its own, so that the left side's draws come before the right side's.
  const Wide left = Rolled(*term.left, draw);
  return left * Rolled(*term.right, draw);
}

// Draws taken from bytes, the lowest and the highest face among them.
struct Draws {
  std::string bytes;
  // Moves on with each draw and wraps round the bytes. Rolled passes the function down by
  // reference, so the whole tree shares this position; copies would repeat draws.
  std::size_t at = 0;
  std::uint64_t operator()(std::uint64_t sides) {
    const auto byte = static_cast<unsigned char>(
        bytes.empty() ? 0 : bytes[at++ % bytes.size()]);
    if (byte < 64) return 1;
    if (byte < 128) return sides;
    // The product wraps at 32 bits and the remainder brings it into 1 to sides: byte 128 on 6
    // sides gives 1 + 465361024 % 6 = 5.
    return 1 + (byte * 2654435761u) % sides;
  }
};

// std::to_string takes no 128-bit value, so one outside 64 bits is only named by its side.
std::string Shown(Wide value) {
  if (value >= kSmallest && value <= kLargest)
    return std::to_string(static_cast<std::int64_t>(value));
  return value < 0 ? "below the 64 bits" : "above the 64 bits";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::Input input(data, size);
  if (input.Byte() % 2 == 0) {
    const std::string draws = input.CountedText(64);
    const std::string text = input.Rest();
    const DiceFormula formula = DiceFormula::Parse(text);
    // Exactly one of the two holds: a usable formula or a reason.
    FUZZ_CHECK(formula.ok() != !formula.error().empty(), fuzz::Quoted(text));
    if (!formula.ok()) return 0;
    FUZZ_CHECK(formula.lowest() <= formula.highest(), fuzz::Quoted(text));
    // Besides the input's draws, byte 1 makes each die show 1 and byte 0x41 (65) its highest face.
    // Under a subtraction these need not be the formula's own bounds.
    for (const std::string& bytes :
         {draws, std::string("\x01"), std::string("\x41")}) {
      const std::int64_t value = formula.Roll(Draws{bytes});
      FUZZ_CHECK(value >= formula.lowest() && value <= formula.highest(),
                 std::to_string(value) + " of " + fuzz::Quoted(text));
    }
    return 0;
  }
  // The term takes its bytes first, then the draws, then the spelling; another order would give a
  // saved input another meaning.
  const std::unique_ptr<Term> term = Made(input, 0);
  const std::string draws = input.CountedText(64);
  const std::string text =
      Blanks(input) + Written(*term, input) + Blanks(input);
  const DiceFormula formula = DiceFormula::Parse(text);
  // Tested both ways: a refused formula that should parse fails as surely as an accepted one that
  // should not.
  const bool reads = term->fits && term->thrown <= DiceFormula::kMostDice;
  FUZZ_CHECK(formula.ok() == reads,
             fuzz::Quoted(text, 400) + ": " + formula.error());
  if (!formula.ok()) return 0;
  FUZZ_CHECK(
      formula.lowest() == term->lowest && formula.highest() == term->highest,
      fuzz::Quoted(text, 400) + " gives " + std::to_string(formula.lowest()) +
          ".." + std::to_string(formula.highest()) + ", not " +
          Shown(term->lowest) + ".." + Shown(term->highest));
  // Each side gets its own Draws from the same bytes, starting at the first, so the totals agree
  // only if both use the draws alike.
  const Wide expected = Rolled(*term, Draws{draws});
  const std::int64_t value = formula.Roll(Draws{draws});
  FUZZ_CHECK(value == expected, fuzz::Quoted(text, 400) + " rolled " +
                                    std::to_string(value) + ", not " +
                                    Shown(expected));
  return 0;
}
