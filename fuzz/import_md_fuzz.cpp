// The reader of a Markdown note's pipe table, on any bytes: a table within
// the program's limits or problems on lines inside the file, its texts and
// notes valid UTF-8 on lines inside the file, each range in order, and the
// program's own csv, md and json of what it read reading back to the same
// texts and shares.
#include "fuzz/import_support.h"

namespace {

bool HasStrayByte(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); at += CharacterAt(text, at).size)
    if (IsStrayByte(text, at)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ImportedTable table = ReadMarkdownTable(bytes, "loot");
  const int lines = fuzz::MostLines(bytes);
  for (const ImportProblem& note : table.notes)
    FUZZ_CHECK(note.line >= 1 && note.line <= lines,
               std::to_string(note.line) + " in " + fuzz::Quoted(bytes));
  FUZZ_CHECK(
      table.entries.size() <= static_cast<std::size_t>(kMostImportedResults),
      fuzz::Quoted(bytes));
  FUZZ_CHECK(table.formula.empty() == (table.formula_line == 0),
             fuzz::Quoted(bytes));
  for (const ImportedEntry& entry : table.entries) {
    FUZZ_CHECK(!HasStrayByte(entry.text), fuzz::Quoted(bytes));
    if (entry.range)
      FUZZ_CHECK(entry.range->low <= entry.range->high &&
                     entry.shares == static_cast<float>(entry.range->Width()),
                 fuzz::Quoted(bytes));
  }
  FUZZ_CHECK(!HasStrayByte(table.title), fuzz::Quoted(bytes));
  fuzz::CheckImport(TableFormat::kMd, bytes, "loot.md");
  return 0;
}
