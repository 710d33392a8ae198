#include "table/die_roller.h"

std::uint64_t DieRoller::Roll(std::uint64_t sides) {
  // 2^64 mod sides: the draws below it are the incomplete run.
  if (sides != sides_) {
    sides_ = sides;
    incomplete_ = (0 - sides) % sides;
  }
  std::uint64_t draw = engine_();
  while (draw < incomplete_) draw = engine_();
  return draw % sides + 1;
}

std::uint64_t RandomSeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}
