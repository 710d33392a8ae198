// Rolling as a game master rolls: the dice written inside results
// ("[[2d6]] gold pieces") rolled, tables that roll on other tables
// ("[[gems.tin]]"), each result at most once when asked, and the dice of
// --dice. The tables come in through the caller's reader and generation, so
// that this knows no files of its own beyond the nested tables' paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dice_roll.h"
#include "table/dice_curves.h"
#include "table/dice_formula.h"
#include "table/export_formats.h"
#include "table/parser.h"

// A table rolls on tables that roll on tables, this many below it at most.
inline constexpr std::size_t kDeepestNesting = 16;

// A part of a result: text as it stands, or what stands between "[[" and
// "]]" (blanks at its ends removed). A "[[" without its "]]" is text.
struct BracketPart {
  enum class Kind { kText, kFormula, kTable };
  Kind kind = Kind::kText;
  std::string text;
};
std::vector<BracketPart> SplitBrackets(std::string_view result);

// A table that can be rolled: its ranges, each result's line and parts.
struct RolledTable {
  struct Piece {
    BracketPart::Kind kind = BracketPart::Kind::kText;
    std::string text;
    DiceFormula formula;    // kFormula
    std::size_t table = 0;  // kTable: the nested table's number in the set
  };
  std::string path;   // as messages name it
  ExportTable table;  // ranges on the die, or on the values of `dice`
  std::optional<CurveDice> dice;
  std::vector<int> widths;  // each result's number of die values
  std::vector<int> lines;   // each result's line in its file
  std::vector<std::vector<Piece>> pieces;
};

// Reads a nested table's file; false with the reason when it cannot.
using ReadTable = std::function<bool(const std::string& host_path,
                                     SourceTable& table, std::string& error)>;
// Gives a nested table its ranges on its own die; its problems go to
// `problems` as "FILE:LINE: message". False when it has none.
using GenerateTable = std::function<bool(
    const SourceTable& table, const std::string& path, ExportTable& ranges,
    std::vector<std::string>& problems)>;

class TableSet {
 public:
  TableSet(ReadTable read, GenerateTable generate)
      : read_(std::move(read)), generate_(std::move(generate)) {}

  // Adds a table named on the command line, read from `host_path` ("" for
  // standard input) in `directory` ("" for the working directory), with its
  // ranges made:
  // reads its brackets and loads the tables it rolls on. Nested tables are
  // found from the directory of the table that names them and must stay
  // within `directory`. Every problem goes to `problems` as "FILE:LINE:
  // message"; the table's number in the set, or nothing when it cannot be
  // rolled.
  std::optional<std::size_t> Add(RolledTable table, const SourceTable& source,
                                 const std::string& host_path,
                                 const std::string& directory,
                                 std::vector<std::string>& problems);

  const RolledTable& operator[](std::size_t table) const {
    return tables_[table];
  }

  // The result's text with its brackets rolled.
  std::string Rolled(std::size_t table, std::size_t row,
                     DieRoller& roller) const;

 private:
  struct Loading {
    std::string host_directory;
    std::string shown_directory;
    std::string boundary;  // the canonical folder that nested tables stay in
  };
  bool Load(std::size_t index, const SourceTable& source,
            const Loading& loading, std::vector<std::string>& problems);
  std::optional<std::size_t> Nested(const std::string& name,
                                    const std::string& where,
                                    const Loading& loading,
                                    std::vector<std::string>& problems);
  std::string Chain(std::size_t from, const std::string& last) const;

  enum class State { kLoading, kRolls, kFails };
  ReadTable read_;
  GenerateTable generate_;
  std::vector<RolledTable> tables_;
  std::vector<State> states_;
  std::vector<std::size_t> heights_;  // the most tables nested below each
  std::map<std::string, std::size_t> by_file_;  // canonical path to number
  std::vector<std::size_t> stack_;              // the tables being loaded
};

// The draws of one table named on the command line: on its die or its
// dice; with `unique`, each result at most once.
class ResultDraws {
 public:
  ResultDraws(const RolledTable& table, bool unique);

  struct Draw {
    std::int64_t value = 0;  // the die's value or the dice's
    std::size_t row = 0;
  };
  // Pre: with `unique`, fewer draws so far than results.
  Draw Next(DieRoller& roller);

 private:
  Count Weight(std::size_t row) const;
  std::int64_t ValueAt(std::size_t row, Count offset) const;

  const RolledTable& table_;
  bool unique_;
  std::vector<bool> drawn_;
  std::vector<std::size_t> starts_;  // each row's first position
  std::vector<int> values_;          // the dice's values, by position
  std::vector<Count> counts_;        // and their throws
};
