// A book's tables' data on any bytes, as a page that someone edited may
// carry it: either refused with a reason, or tables that written out again
// read back as the same data, and whose every named table that rolls draws
// rows that hold their values, with each nested roll below the table.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "table/book_rolls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string problem;
  std::vector<BookRollTable> tables = ReadBookRollData(bytes, problem);
  if (!problem.empty()) {
    FUZZ_CHECK(tables.empty(), problem);
    return 0;
  }
  const std::string written = BookRollData(tables);
  std::string again;
  FUZZ_CHECK(BookRollData(ReadBookRollData(written, again)) == written &&
                 again.empty(),
             fuzz::Quoted(bytes));
  // The form each id's button rolls: the first named one, as the rolls
  // take it.
  std::map<std::string, RolledTable> named;
  for (const BookRollTable& table : tables)
    if (table.named) named.emplace(table.id, table.rolled);
  BookRolls rolls(std::move(tables));
  for (const auto& [id, table] : named) {
    std::string error;
    if (!rolls.Start(id, 1, id.size() % 2 == 1, error)) continue;
    for (int i = 0; i < 8; ++i) {
      const BookDraw draw = rolls.Next(id);
      if (!draw.error.empty()) break;
      FUZZ_CHECK(draw.row < table.table.rows.size() &&
                     table.table.rows[draw.row].range.low <= draw.value &&
                     draw.value <= table.table.rows[draw.row].range.high,
                 std::to_string(draw.value) + " in " + fuzz::Quoted(bytes));
      for (const BookDraw::Step& step : draw.chain)
        FUZZ_CHECK(step.depth >= 1 && step.value >= 1, fuzz::Quoted(bytes));
    }
  }
  return 0;
}
