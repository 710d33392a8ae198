// Rolling a die: uniform values from a generator whose output the C++
// standard fixes, so that a seed gives the same rolls on every machine and
// with every standard library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

// A die and the draws that would favour its low values: the last,
// incomplete run of `sides` below 2^64, 2^64 mod sides of them. Worked out
// once for a die that is rolled often, since the division is a good part
// of a roll. Pre: sides >= 1.
struct Die {
  explicit Die(std::uint64_t die_sides = 1)
      : sides(die_sides), incomplete((0 - die_sides) % die_sides) {}
  std::uint64_t sides;
  std::uint64_t incomplete;
};

class DieRoller {
 public:
  explicit DieRoller(std::uint64_t seed) : engine_(seed) {}
  // A value from 1 to sides, each equally likely: draws of the incomplete
  // run are drawn again. Inline: a roll of a table is little more than
  // this.
  std::uint64_t Roll(const Die& die) {
    std::uint64_t draw = Draw();
    while (draw < die.incomplete) draw = Draw();
    return draw % die.sides + 1;
  }
  // The same for a die named by its sides. Pre: sides >= 1.
  std::uint64_t Roll(std::uint64_t sides) {
    if (sides != last_.sides) last_ = Die(sides);
    return Roll(last_);
  }

 private:
  // The generator's values in their order, taken a run at a time: the
  // engine's own call, with its check for the end of its state, is then
  // made in one tight loop rather than once in each roll.
  static constexpr std::size_t kRun = std::mt19937_64::state_size;
  std::uint64_t Draw() {
    if (next_ == kRun) Refill();
    return run_[next_++];
  }
  void Refill();

  std::mt19937_64 engine_;
  std::array<std::uint64_t, kRun> run_;
  std::size_t next_ = kRun;
  Die last_;  // the last die asked for by its sides
};

// A seed from the system's source of random numbers.
std::uint64_t RandomSeed();
