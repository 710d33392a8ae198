// Generated tables for tests of the screens and files that show them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/model.h"

struct Range {
  float low;
  float high;
  std::string result;
};

// Puts a generated table into the model: title, die and the entries' ranges.
inline void SetTable(std::string_view title, float die,
                     const std::vector<Range>& ranges) {
  TableHeader.title = title;
  TableHeader.die = die;
  TableHeader.records = static_cast<float>(ranges.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    TableEntry& entry = EntryTable[i + 1];
    entry.low = ranges[i].low;
    entry.high = ranges[i].high;
    entry.result = ranges[i].result;
  }
}

// The Treasure sample as its generation leaves it.
inline void SetTreasure() {
  SetTable(
      "Treasure", 100,
      {{1, 70, "Copper coins"}, {71, 95, "Silver coins"}, {96, 100, "A gem"}});
}
