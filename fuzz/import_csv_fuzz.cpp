// The reader of a spreadsheet's comma-separated values, on any bytes: a table
// within the program's limits or problems on lines inside the file, and the
// program's own csv, md and json of what it read reading back to the same texts
// and shares.
#include "fuzz/import_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::CheckImport(TableFormat::kCsv, bytes, "loot.csv");
  return 0;
}
