// Rolling a die: uniform values from a generator whose output the C++
// standard fixes, so that a seed gives the same rolls on every machine and
// with every standard library.
#pragma once

#include <cstdint>
#include <random>

class DieRoller {
 public:
  explicit DieRoller(std::uint64_t seed) : engine_(seed) {}
  // A value from 1 to sides, each equally likely: draws that would favour
  // the low values (the last, incomplete run of `sides` below 2^64) are
  // drawn again. Pre: sides >= 1.
  std::uint64_t Roll(std::uint64_t sides);

 private:
  std::mt19937_64 engine_;
  // 2^64 mod sides, for the last sides asked for.
  std::uint64_t sides_ = 0;
  std::uint64_t incomplete_ = 0;
};

// A seed from the system's source of random numbers.
std::uint64_t RandomSeed();
