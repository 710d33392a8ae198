#include "app/model.h"

TableHeaderRecord TableHeader;
const TableHeaderRecord BlankHeader;
std::array<TableEntry, kMaxEntries + 1> EntryTable;
float TableLoaded = 0;
float TableGenerated = 0;
float ProgramVersion = 0;

void ResetModel() {
  TableHeader = BlankHeader;
  EntryTable = {};
  TableLoaded = 0;
  TableGenerated = 0;
  ProgramVersion = 0;
}
