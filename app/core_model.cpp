/*
 * Copies a parsed table and its generated ranges into the global model, TableHeader and
 * EntryTable, and raises TableLoaded and TableGenerated. FillModel has to come first, since it
 * resets the header and the other functions set only some of its fields and the entries' low and
 * high.
 */
#include "app/core_model.h"

#include "app/model.h"

void FillModel(const SourceTable& table) {
  TableHeader = BlankHeader;
  TableHeader.title = table.title;
  TableHeader.encoding = table.encoding;
  TableHeader.records = static_cast<float>(table.entries.size());
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    // The model counts entries from 1, so entries[0] lands in EntryTable[1].
    TableEntry& entry = EntryTable[i + 1];
    entry.result = table.entries[i].result;
    entry.shares = table.entries[i].shares;
  }
  TableLoaded = 1;
}

void SetModelTotals(const Totals& totals) {
  TableHeader.totalShares = totals.totalShares;
  TableHeader.maxShares = totals.maxShares;
  TableHeader.minShares = totals.minShares;
  TableHeader.one = totals.one;
  TableHeader.die = totals.die;
}

void SetGeneratedModel(const Totals& totals, float bias,
                       const std::vector<PassRange>& ranges) {
  SetModelTotals(totals);
  TableHeader.bias = bias;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    EntryTable[i + 1].low = ranges[i].low;
    EntryTable[i + 1].high = ranges[i].high;
  }
  TableGenerated = 1;
}

// Of the header only the die is set; the share totals stay as FillModel left them.
void SetModelDieRanges(int sides, const std::vector<DieRange>& ranges) {
  TableHeader.die = static_cast<float>(sides);
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    EntryTable[i + 1].low = static_cast<float>(ranges[i].low);
    EntryTable[i + 1].high = static_cast<float>(ranges[i].high);
  }
  TableGenerated = 1;
}
