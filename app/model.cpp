/*
 * Holds the current table in globals beside a single kept copy, which KeepModel overwrites and
 * ReturnToKeptModel copies back without using it up.
 */
#include "app/model.h"

// Built by the compiler, not at start: a blank model is all zero bytes.
constinit TableHeaderRecord TableHeader;
constinit const TableHeaderRecord BlankHeader;
constinit std::array<TableEntry, kMaxEntries + 1> EntryTable;
float TableLoaded = 0;
float TableGenerated = 0;
float ProgramVersion = 0;

namespace {

// ProgramVersion is left out, so going back to the kept state does not touch it.
struct ModelState {
  TableHeaderRecord header;
  std::array<TableEntry, kMaxEntries + 1> entries;
  float loaded = 0;
  float generated = 0;
};

constinit ModelState g_kept;

}  // namespace

void ResetModel() {
  TableHeader = BlankHeader;
  EntryTable = {};
  TableLoaded = 0;
  TableGenerated = 0;
  ProgramVersion = 0;
  // Going back before the next KeepModel then gives a blank model.
  g_kept = ModelState{};
}

void KeepModel() {
  g_kept = {TableHeader, EntryTable, TableLoaded, TableGenerated};
}

void ReturnToKeptModel() {
  TableHeader = g_kept.header;
  EntryTable = g_kept.entries;
  TableLoaded = g_kept.loaded;
  TableGenerated = g_kept.generated;
}
