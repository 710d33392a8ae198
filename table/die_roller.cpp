/*
 * Refills the buffer that rolls draw from, and makes 64-bit seeds.
 */
#include "table/die_roller.h"

void DieRoller::Refill() {
  for (std::uint64_t& value : run_) value = engine_();
  next_ = 0;
}

std::uint64_t RandomSeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}
