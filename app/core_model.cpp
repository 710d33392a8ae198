/*
 * Copies a parsed table, then its generation's totals, into the global model, whose entries count
 * from 1 where the table's count from 0.
 */
#include "app/core_model.h"

#include "app/model.h"

void FillModel(const SourceTable& table) {
  // Starting from the blank header keeps no totals or die of an earlier table.
  TableHeader = BlankHeader;
  TableHeader.title = table.title;
  TableHeader.encoding = table.encoding;
  TableHeader.records = static_cast<float>(table.entries.size());
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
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
