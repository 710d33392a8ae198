// Rolling a die: uniform values from a generator whose output the C++
// standard fixes, so that a seed gives the same rolls on every machine and
// with every standard library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

// A die and the draws that would favour its low values: the last,
// incomplete run of `sides` below 2^64, 2^64 mod sides of them; and the
// reciprocal of its sides. Worked out once for a die that is rolled often,
// since the divisions are a good part of a roll. Pre: sides >= 1.
struct Die {
  __extension__ typedef unsigned __int128 Wide;

  explicit Die(std::uint64_t die_sides = 1)
      : sides(die_sides),
        incomplete((0 - die_sides) % die_sides),
        reciprocal(~Wide{0} / die_sides + 1) {}

  // draw % sides by multiplications rather than a division, which takes
  // longer, and which a nested roll waits for before it can look up its
  // result: exact for every 64-bit draw and die (Lemire, Kaser and Kurz,
  // "Faster remainder by direct computation", 2019), the reciprocal being
  // 2^128 / sides rounded up (0 for one side).
  std::uint64_t Remainder(std::uint64_t draw) const {
    const Wide fraction = reciprocal * draw;
    const Wide high = Wide{static_cast<std::uint64_t>(fraction >> 64)} * sides;
    const Wide low = Wide{static_cast<std::uint64_t>(fraction)} * sides;
    return static_cast<std::uint64_t>((high + (low >> 64)) >> 64);
  }

  std::uint64_t sides;
  std::uint64_t incomplete;
  Wide reciprocal;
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
    return die.Remainder(draw) + 1;
  }
  // The same for a die named by its sides, by the division: a formula's
  // dice of several kinds change it from throw to throw, too often for a
  // reciprocal. Pre: sides >= 1.
  std::uint64_t Roll(std::uint64_t sides) {
    if (sides != last_sides_) {
      last_sides_ = sides;
      last_incomplete_ = (0 - sides) % sides;
    }
    std::uint64_t draw = Draw();
    while (draw < last_incomplete_) draw = Draw();
    return draw % sides + 1;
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
  // The last die asked for by its sides.
  std::uint64_t last_sides_ = 1;
  std::uint64_t last_incomplete_ = 0;
};

// A seed from the system's source of random numbers.
std::uint64_t RandomSeed();
