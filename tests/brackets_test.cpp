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
        BracketCase{
            "[[gems.tin\x1b]] [[\x01.tin]]",
            {{kTable, "gems.tin\x1b"}, {kText, " "}, {kFormula, "\x01.tin"}}},
        BracketCase{"[[notes.md]][[.md]]",
                    {{kTable, "notes.md"}, {kFormula, ".md"}}}));

// Foundry's inline rolls are their formulas; a "/" that is no roll command
// stays as written, to be refused as no formula.
TEST(InlineFormulaTest, RollCommandsGiveTheirFormula) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/r 1d4+1", "1d4+1"},
      {"/roll 2d6 # fire damage", "2d6"},
      {"/GMR\t1d20#secret", "1d20"},
      {"/br 3d6 ", "3d6"},
      {"/gmroll 1d8", "1d8"},
      {"/r", ""},
      {"/x 1d4", "/x 1d4"},
      {"/rr 1d4", "/rr 1d4"},
      {"1d6 # not a command", "1d6 # not a command"},
  };
  for (const auto& [inside, formula] : cases)
    EXPECT_EQ(InlineFormula(inside), formula) << inside;
  // A roll command is a formula, whatever its flavour text names.
  std::vector<std::pair<BracketPart::Kind, std::string>> parts;
  for (const BracketPart& part : SplitBrackets("[[/r 1d4 # gems.tin]]"))
    parts.emplace_back(part.kind, part.text);
  EXPECT_EQ(parts, (std::vector<std::pair<BracketPart::Kind, std::string>>{
                       {kFormula, "/r 1d4 # gems.tin"}}));
}

}  // namespace
