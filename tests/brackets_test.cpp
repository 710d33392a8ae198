/*
 * Checks how SplitBrackets cuts a result into text, formulas and table names. Each case lists the
 * expected parts in order as pairs of kind and text, and the test turns the returned parts into
 * the same pairs to compare them whole.
 */
#include "table/brackets.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct BracketCase {
  std::string result;
  std::vector<std::pair<BracketPart::Kind, std::string>> parts;
};

std::ostream& operator<<(std::ostream& out, const BracketCase& c) {
  return out << "\"" << c.result << "\"";
}

class SplitBracketsTest : public ::testing::TestWithParam<BracketCase> {};

TEST_P(SplitBracketsTest, TextFormulasAndTables) {
  std::vector<std::pair<BracketPart::Kind, std::string>> parts;
  for (const BracketPart& part : SplitBrackets(GetParam().result))
    parts.emplace_back(part.kind, part.text);
  EXPECT_EQ(parts, GetParam().parts);
}

constexpr auto kText = BracketPart::Kind::kText;
constexpr auto kFormula = BracketPart::Kind::kFormula;
constexpr auto kTable = BracketPart::Kind::kTable;

// What ends in .tin, .csv, .json or .md, in either case, is a table, but a name has to stand
// before the dot: ".tin" alone is a formula. Spaces inside the brackets are dropped, and the
// letters keep their case. Neighbouring brackets have no empty text between them, yet "[[]]" still
// gives an empty formula. An opening without an end, or an end without an opening, stays in the
// text.
INSTANTIATE_TEST_SUITE_P(
    Results, SplitBracketsTest,
    ::testing::Values(
        BracketCase{"[[2d6]] gold pieces",
                    {{kFormula, "2d6"}, {kText, " gold pieces"}}},
        BracketCase{"A gem: [[ gems.tin ]]",
                    {{kText, "A gem: "}, {kTable, "gems.tin"}}},
        BracketCase{"[[sub/GEMS.TIN]][[1d4]]",
                    {{kTable, "sub/GEMS.TIN"}, {kFormula, "1d4"}}},
        BracketCase{"Plain", {{kText, "Plain"}}},
        BracketCase{"Open [[2d6 and no end",
                    {{kText, "Open [[2d6 and no end"}}},
        BracketCase{"[[]]", {{kFormula, ""}}},
        BracketCase{"a ]] b [[1]]", {{kText, "a ]] b "}, {kFormula, "1"}}},
        BracketCase{"[[.tin]]", {{kFormula, ".tin"}}},
        BracketCase{
            "[[loot.CSV]] and [[ambush.json]]",
            {{kTable, "loot.CSV"}, {kText, " and "}, {kTable, "ambush.json"}}},
        BracketCase{"[[notes.md]][[.md]]",
                    {{kTable, "notes.md"}, {kFormula, ".md"}}}));

}  // namespace
