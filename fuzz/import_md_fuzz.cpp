// The reader of a Markdown note's pipe table, on any bytes: the same table
// from its two steps as from one parse of the whole file, within the
// program's limits or problems on lines inside the file, its texts and notes
// valid UTF-8 on lines inside the file, each range in order, and the
// program's own csv, md and json of what it read reading back to the same
// texts and shares.
#include "fuzz/import_support.h"

namespace {

std::string Everything(const ImportedTable& table) {
  std::string text = fuzz::Described(table) + " " + table.formula + "@" +
                     std::to_string(table.formula_line);
  for (const ImportedEntry& entry : table.entries)
    text += " " + std::to_string(entry.line) +
            (entry.range ? ":" + std::to_string(entry.range->low) + "-" +
                               std::to_string(entry.range->high)
                         : "");
  for (const ImportProblem& note : table.notes)
    text += " (" + std::to_string(note.line) + ": " + note.message + ")";
  return text;
}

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
  // A table's rows are read apart from the rest of the file, so a link that
  // a reference elsewhere defines ("[x][ref]" and "[ref]: url") is no link
  // in them.
  if (bytes.find("]:") == std::string_view::npos) {
    MarkdownLimits whole;
    whole.rows_in_batches = false;
    const ImportedTable one_step = ReadMarkdownTable(bytes, "loot", whole);
    FUZZ_CHECK(Everything(table) == Everything(one_step),
               fuzz::Quoted(bytes, 300) + " read " + Everything(table) +
                   " in two steps but " + Everything(one_step) + " in one");
  }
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
