#include "table/roll_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Numbers at each length the digit pairs write and past them, where the
// general writer takes over, negatives included.
TEST(RollTextTest, NumbersAreWrittenAsTheirDigits) {
  const std::vector<std::int64_t> values = {
      0,
      1,
      9,
      10,
      11,
      99,
      100,
      101,
      999,
      1000,
      1009,
      9999,
      10000,
      65536,
      -1,
      -10000,
      std::numeric_limits<std::int64_t>::max(),
      std::numeric_limits<std::int64_t>::min()};
  RollText text;
  std::string expected;
  for (const std::int64_t value : values) {
    {
      RollText::Cursor cursor(text);
      cursor.Reserve(RollText::kMostDigits);
      cursor.Number(value);
      cursor.Push(',');
    }
    expected += std::to_string(value) + ',';
  }
  EXPECT_EQ(text.view(), expected);
}

// Copies of every length around the block, each landing right after the
// last and overwriting what the block wrote past it, through many growths
// of the buffer and a clear in the middle.
TEST(RollTextTest, PaddedCopiesKeepTheTextWholeAcrossGrowths) {
  std::string source;
  for (int i = 0; i < 300; ++i) source += static_cast<char>('a' + i % 26);
  source.append(RollText::kBlock, '\0');  // the room each copy may read
  RollText text;
  std::string expected;
  for (int round = 0; round < 2; ++round) {
    text.clear();
    expected.clear();
    for (std::size_t size = 0; size <= 3 * RollText::kBlock + 1; ++size) {
      for (std::size_t from = 0; from < 5; ++from) {
        RollText::Cursor cursor(text);
        cursor.Reserve(size);
        cursor.CopyPadded(source.data() + from, size);
        cursor.Append("|");
        expected += source.substr(from, size) + "|";
      }
    }
    EXPECT_EQ(text.view(), expected) << "round " << round;
  }
}

}  // namespace
