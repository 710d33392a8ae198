// Rolling as a game master rolls: the dice written inside results
// ("[[2d6]] gold pieces") rolled, and tables that roll on other tables
// ("[[gems.tin]]"). The web reads no file: each nested table comes from the
// reader that the face hands in, by its name and the table that names it.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/brackets.h"
#include "table/dice_curves.h"
#include "table/dice_formula.h"
#include "table/die_roller.h"
#include "table/export_formats.h"
#include "table/parser.h"

// A table rolls on tables that roll on tables, this many below it at most.
inline constexpr std::size_t kDeepestNesting = 16;

// Where the reader finds the tables that a table names. The web only hands
// it back to the reader.
struct TablePlace {
  std::string folder;  // the names are found from here
  std::string scope;   // and stay within this
};

// A table that can be rolled: its ranges, each result's line and parts.
struct RolledTable {
  struct Piece {
    BracketPart::Kind kind = BracketPart::Kind::kText;
    std::string text;
    DiceFormula formula;    // kFormula
    std::size_t table = 0;  // kTable: the nested table's number in the set
  };
  std::string path;  // as messages name it
  // The same for every name of one file, so that a table is read once and
  // a table that rolls on itself is found; "" for a table no name reaches.
  std::string identity;
  TablePlace place;
  ExportTable table;  // ranges on the die, or on the values of `dice`
  std::optional<CurveDice> dice;
  std::vector<int> widths;  // each result's number of die values
  std::vector<int> lines;   // each result's line in its file
  std::vector<std::vector<Piece>> pieces;
};

// The path by which messages name a nested table: its name from the folder
// of the table that names it.
std::string NestedPath(std::string_view naming_path, std::string_view name);

// What the reader gives for the name of a nested table.
struct NestedRead {
  // Why it could not be read, as "PATH: reason" or "PATH is no file"; ""
  // when it was.
  std::string problem;
  // Its path, identity, place and, when it has them, its ranges.
  RolledTable table;
  SourceTable source;
  bool has_ranges = false;
  std::vector<std::string> problems;  // its own, as "FILE:LINE: message"
};
using ReadNested =
    std::function<NestedRead(std::string_view name, const RolledTable& naming)>;

// A roll on a nested table that a result's roll made: the table's number in
// the set, its value and row, and how many tables deep it lies below the
// result rolled (1 for a table that the result names).
struct NestedRoll {
  std::size_t table = 0;
  std::uint64_t value = 0;
  std::size_t row = 0;
  std::size_t depth = 1;
};

class TableSet {
 public:
  explicit TableSet(ReadNested read) : read_(std::move(read)) {}

  // Adds a table that the face read, with its ranges (and its widths,
  // identity and place) made: reads its brackets and loads the tables it
  // rolls on. Every problem goes to `problems` as "FILE:LINE: message"; the
  // table's number in the set, or nothing when it cannot be rolled.
  std::optional<std::size_t> Add(RolledTable table, const SourceTable& source,
                                 std::vector<std::string>& problems);

  const RolledTable& operator[](std::size_t table) const {
    return tables_[table];
  }

  // The result's text with its brackets rolled; given `chain`, each roll on
  // a nested table is added to it in the order rolled.
  std::string Rolled(std::size_t table, std::size_t row, DieRoller& roller,
                     std::vector<NestedRoll>* chain = nullptr) const;

 private:
  bool Load(std::size_t index, const SourceTable& source,
            std::vector<std::string>& problems);
  std::optional<std::size_t> Nested(std::size_t naming, const std::string& name,
                                    const std::string& where,
                                    std::vector<std::string>& problems);
  std::optional<std::size_t> Known(std::size_t nested, const std::string& named,
                                   std::vector<std::string>& problems) const;
  std::size_t Append(RolledTable table);
  std::string Chain(std::size_t from, const std::string& last) const;
  std::string RolledAt(std::size_t table, std::size_t row, DieRoller& roller,
                       std::vector<NestedRoll>* chain, std::size_t depth) const;

  enum class State { kLoading, kRolls, kFails };
  ReadNested read_;
  std::vector<RolledTable> tables_;
  std::vector<State> states_;
  std::vector<std::size_t> heights_;  // the most tables nested below each
  std::map<std::string, std::size_t> by_identity_;
  // The table each name read so far gave, by its place and name, so that a
  // name written many times is read once.
  std::map<std::string, std::size_t> by_name_;
  std::vector<std::size_t> stack_;  // the tables being loaded
};
