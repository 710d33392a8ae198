#include "table/die_roller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(DieRollerTest, SeedOneGivesTheSameRollsEverywhere) {
  // From an implementation of the 64-bit Mersenne Twister of its own.
  DieRoller d100(1);
  std::vector<std::uint64_t> rolls;
  for (int i = 0; i < 10; ++i) rolls.push_back(d100.Roll(100));
  EXPECT_EQ(rolls, (std::vector<std::uint64_t>{29, 63, 31, 47, 85, 10, 29, 66,
                                               49, 25}));
  DieRoller d6(1);
  rolls.clear();
  for (int i = 0; i < 12; ++i) rolls.push_back(d6.Roll(6));
  EXPECT_EQ(rolls,
            (std::vector<std::uint64_t>{3, 1, 1, 1, 1, 4, 3, 4, 3, 5, 3, 6}));
}

TEST(DieRollerTest, DrawsOfTheIncompleteRunAreDrawnAgain) {
  // On a die of 3 * 2^62 sides the draws below 2^62 would make the lowest
  // values twice as likely. Seed 1 draws 2469588189546311528 and
  // 2516265689700432462 (both below) before 8323445853463659930.
  DieRoller roller(1);
  EXPECT_EQ(roller.Roll(13835058055282163712u), 8323445853463659931u);
}

// The remainder by multiplication against the division, on dies at the
// edges of the powers of two and draws at the edges of the die's runs.
TEST(DieRollerTest, TheRemainderIsTheDivisionsOnEveryDie) {
  const std::vector<std::uint64_t> dies = {1,
                                           2,
                                           3,
                                           6,
                                           7,
                                           100,
                                           0xFFFFFFFFu,
                                           0x100000000u,
                                           0x100000001u,
                                           1ull << 63,
                                           (1ull << 63) + 1,
                                           13835058055282163712u,
                                           UINT64_MAX - 1,
                                           UINT64_MAX};
  std::mt19937_64 engine(7);
  for (const std::uint64_t sides : dies) {
    const Die die(sides);
    std::vector<std::uint64_t> draws = {0,          1,          sides - 1,
                                        sides,      sides + 1,  2 * sides,
                                        1ull << 63, UINT64_MAX, UINT64_MAX - 1};
    for (int i = 0; i < 1000; ++i) draws.push_back(engine());
    for (const std::uint64_t draw : draws)
      ASSERT_EQ(die.Remainder(draw), draw % sides)
          << draw << " on a die of " << sides << " sides";
  }
}

// On a die of 2^64 - 1 sides a roll is the engine's draw plus one (but for
// the draws 0 and 2^64 - 1, which these seeds do not give), so the rolls
// show the engine's values themselves: all of them, in order, across the
// runs that the roller takes them in, from the first roll on.
TEST(DieRollerTest, RollsTakeEveryValueOfTheEngineInOrder) {
  for (const std::uint64_t seed : {1u, 5u, 12345u}) {
    DieRoller roller(seed);
    std::mt19937_64 engine(seed);
    const Die die(UINT64_MAX);
    for (int roll = 0; roll < 1000; ++roll) {
      ASSERT_EQ(roller.Roll(die), engine() + 1)
          << "seed " << seed << ", roll " << roll;
    }
  }
}

}  // namespace
