#include "app/model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Model : public ::testing::Test {
 protected:
  void TearDown() override { ResetModel(); }
};

// A text that was never assigned reads as Width NULs, through every reader
// and through every copy, and a copy of one takes the place of a set text.
TEST_F(Model, UnsetTextReadsAsNulsThroughCopies) {
  const FixedText<5> unset;
  EXPECT_EQ(unset.str(), std::string(5, '\0'));
  EXPECT_EQ(unset.Trimmed(), std::string(5, '\0'));
  FixedText<5> set;
  set = "ab";
  EXPECT_EQ(set.str(), "ab   ");
  EXPECT_EQ(set.Trimmed(), "ab");
  set = unset;
  EXPECT_EQ(set.str(), std::string(5, '\0'));

  EXPECT_EQ(EntryTable[kMaxEntries].result.str(),
            std::string(kResultWidth, '\0'));
  KeepModel();
  TableHeader.title = "Treasure";
  EntryTable[1].result = "Copper coins";
  ReturnToKeptModel();
  EXPECT_EQ(TableHeader.title.str(), std::string(kTitleWidth, '\0'));
  EXPECT_EQ(EntryTable[1].result.str(), std::string(kResultWidth, '\0'));
}

}  // namespace
