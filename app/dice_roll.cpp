/*
 * Draws even die values from a 64-bit generator, finds each value's row by binary search, and
 * gathers the rolled lines into large writes.
 */
#include "app/dice_roll.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::size_t kChunk = 65536;

}  // namespace

std::uint64_t DieRoller::Roll(std::uint64_t sides) {
  // 2^64 mod sides: the draws below it are the incomplete run.
  const std::uint64_t incomplete = (0 - sides) % sides;
  // For 6 sides the remainder is 4: draws 0 to 3 are dropped, and the 2^64 - 4 left give each face
  // equally often.
  std::uint64_t draw = engine_();
  while (draw < incomplete) draw = engine_();
  return draw % sides + 1;
}

std::uint64_t RandomSeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

std::size_t RowOf(const ExportTable& table, std::uint64_t value) {
  // With high ends 3, 5 and 6, value 4 finds row 1; a value above 6 would give 3, past the rows.
  const auto row = std::lower_bound(
      table.rows.begin(), table.rows.end(), value,
      [](const ExportRow& candidate, std::uint64_t v) {
        return static_cast<std::uint64_t>(candidate.range.high) < v;
      });
  return static_cast<std::size_t>(row - table.rows.begin());
}

void WriteRolls(DieRoller& roller, const ExportTable& table,
                std::uint64_t count, std::ostream& out) {
  const auto sides = static_cast<std::uint64_t>(table.die);
  std::string lines;
  for (std::uint64_t roll = 0; roll < count; ++roll) {
    const std::uint64_t value = roller.Roll(sides);
    lines += std::to_string(value);
    lines += "  ";
    lines += table.rows[RowOf(table, value)].text;
    lines += '\n';
    if (lines.size() >= kChunk) {
      out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
      lines.clear();
      // A closed pipe ends the rolls.
      if (!out) return;
    }
  }
  // Writes the lines still short of a full chunk.
  out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
}
