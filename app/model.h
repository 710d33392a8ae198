// The table model: the loaded table, its die ranges and the two flags.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "table/parser.h"
#include "toolkit/text.h"

// A text of fixed width in columns: assigning cuts at a whole character or
// fills with blanks (a wide character takes two of the columns). Until it is
// first assigned it reads as Width NULs and holds no text of its own, so
// that a table of them costs nothing at start.
template <std::size_t Width>
class FixedText {
 public:
  constexpr FixedText() = default;
  FixedText& operator=(std::string_view text) {
    text_ = FitToWidth(text, static_cast<int>(Width));
    return *this;
  }
  const std::string& str() const { return text_ ? *text_ : Unset(); }
  // The text without its trailing blanks.
  std::string Trimmed() const {
    const std::string& text = str();
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

 private:
  static const std::string& Unset() {
    static const std::string unset(Width, '\0');
    return unset;
  }

  std::optional<std::string> text_;
};

struct TableHeaderRecord {
  FixedText<kTitleWidth> title;
  // The encoding of the table-input file, kept for the files written from it.
  Encoding encoding = Encoding::kCp437;
  float records = 0;
  float totalShares = 0;
  float maxShares = 0;
  float minShares = 0;
  float one = 0;
  float die = 0;
  float bias = 0;
};

struct TableEntry {
  FixedText<kResultWidth> result;
  float shares = 0;
  float low = 0;
  float high = 0;
};

extern TableHeaderRecord TableHeader;
extern const TableHeaderRecord BlankHeader;
// Rows 1 to records hold the table; row 0 stays zero, the start of range 1.
extern std::array<TableEntry, kMaxEntries + 1> EntryTable;
extern float TableLoaded;
extern float TableGenerated;
// Set at start to kVersion and never changed.
extern float ProgramVersion;
constexpr float kVersion = 8.4f;

// Everything back to zero, as at program start.
void ResetModel();

// The table, its entries and both flags as they stand become the state that
// a failed action returns to: the menu keeps it before every action, and a
// completed generation keeps its table even when what follows it fails.
void KeepModel();
void ReturnToKeptModel();
