// A table-input file as the command line reads it: by the reader's rules, so
// that the model it fills is the interactive program's, and besides them the
// full texts, the line of every entry and every problem found on the way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/text.h"

struct TableProblem {
  int line = 0;  // 1 is the title
  std::string message;
  // The table cannot be loaded or generated; otherwise a warning.
  bool fatal = false;
};

struct SourceEntry {
  std::string result;  // the whole text before the "{", trailing blanks removed
  std::string share_text;
  float shares = 0;
  int line = 0;
};

struct SourceTable {
  // Told as the reader tells it, by the title and the entry lines.
  Encoding encoding = Encoding::kCp437;
  bool ascii =
      true;  // no byte above 127 in those: either encoding reads them alike
  bool byte_order_mark = false;
  std::string title;  // the whole title line, trailing blanks removed
  std::vector<SourceEntry> entries;
  std::vector<TableProblem> problems;  // in the order of their lines

  bool Loads() const;
};

// Reads the file's bytes. The shares are checked as the generation needs
// them: a share of 0 or less, or one without a number, is a fatal problem.
SourceTable ReadSourceTable(std::string_view bytes);

// Fills the table model as a load by the reader does: the title, the
// records, every entry's result and shares, cut to the model's widths.
// Pre: table.Loads().
void FillModel(const SourceTable& table);

// How a message names an entry: "entry 4 (Dragon hoard)", the result cut
// to 40 characters.
std::string EntryName(int number, const SourceEntry& entry);
