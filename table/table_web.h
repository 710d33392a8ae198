// Rolling as a game master rolls: the dice written inside results
// ("[[2d6]] gold pieces") rolled, and tables that roll on other tables
// ("[[gems.tin]]"). The web reads no file: each nested table comes from the
// reader that the face hands in, by its name and the table that names it.
#pragma once

#include <cstddef>
#include <cstdint>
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
#include "table/roll_text.h"
#include "table/row_lookup.h"

class ResultDraws;

// A table rolls on tables that roll on tables, this many below it at most.
inline constexpr std::size_t kDeepestNesting = 16;

// What one roll of one table may take: the nested rolls and dice formulas
// it rolls, and the bytes of text it makes. The most a table's roll can
// take is known once it is loaded (the nested counts multiplied along each
// chain), and a table that could take more is refused then, at the line
// that makes it so, so that no roll of a loaded table runs past it.
struct RollBudget {
  std::uint64_t rolls = 10000;
  std::uint64_t bytes = 65536;
};

// The form a text takes in the rolls, made once per result as it is
// loaded: the command line shows each control character as a picture.
using TextForm = std::function<std::string(std::string_view)>;

// Where the reader finds the tables that a table names. The web only hands
// it back to the reader.
struct TablePlace {
  std::string folder;  // the names are found from here
  std::string scope;   // and stay within this
};

// A table that can be rolled: its ranges and each result's line.
struct RolledTable {
  std::string path;  // as messages name it
  // The same for every name of one file, so that a table is read once and
  // a table that rolls on itself is found; "" for a table no name reaches.
  std::string identity;
  TablePlace place;
  ExportTable table;  // ranges on the die, or on the values of `dice`
  std::optional<CurveDice> dice;
  std::vector<int> widths;  // each result's number of die values
  std::vector<int> lines;   // each result's line in its file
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

// A nested table rolled within a roll, for a face that shows the chain: the
// table, how far below the rolled table it is (1 for a table the rolled one
// names), its value and row, and where its result's text stands in the
// roll's text.
struct NestedRoll {
  std::size_t table = 0;
  std::size_t depth = 1;
  std::uint64_t value = 0;
  std::size_t row = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
};

class TableSet {
 public:
  explicit TableSet(ReadNested read, TextForm form = {}, RollBudget budget = {})
      : read_(std::move(read)), form_(std::move(form)), budget_(budget) {}

  // Adds a table that the face read, with its ranges (and its widths,
  // identity and place) made: reads its brackets and loads the tables it
  // rolls on. Every problem goes to `problems` as "FILE:LINE: message"; the
  // table's number in the set, or nothing when it cannot be rolled.
  std::optional<std::size_t> Add(RolledTable table, const SourceTable& source,
                                 std::vector<std::string>& problems);

  const RolledTable& operator[](std::size_t table) const {
    return tables_[table];
  }

  // A line of the rolls, appended to `text`: the title (of one of several
  // tables, or ""), the value rolled, two blanks, the result with its
  // brackets rolled, and a newline.
  void RollLine(std::string_view title, std::int64_t value, std::size_t table,
                std::size_t row, DieRoller& roller, RollText& text) const;
  // Rolls the table `count` times on `draws` and hands `out` its lines
  // (RollLine's, without titles) in pieces of about 64 KiB.
  void WriteRolls(std::size_t table, ResultDraws& draws, DieRoller& roller,
                  std::uint64_t count, const RollsOut& out) const;
  // The result's text with its brackets rolled; with `nested`, each nested
  // table's roll is appended there in the order rolled, the outer before
  // those within it.
  std::string Rolled(std::size_t table, std::size_t row, DieRoller& roller,
                     std::vector<NestedRoll>* nested = nullptr) const;

  // The tables that the loaded table's results roll on, as often as they
  // name them.
  std::vector<std::size_t> NamedTables(std::size_t table) const;

  // The most that one roll of the loaded table can take.
  std::uint64_t MostRolls(std::size_t table) const { return rolls_[table]; }
  std::uint64_t MostBytes(std::size_t table) const { return bytes_[table]; }

 private:
  // A part of a result as it is loaded.
  struct Piece {
    BracketPart::Kind kind = BracketPart::Kind::kText;
    std::string text;
    DiceFormula formula;    // kFormula
    std::size_t table = 0;  // kTable: the nested table's number in the set
  };
  // A bracket of a result and the text after it, as the rolls take them.
  struct Step {
    bool nested = false;     // a nested table, else a dice formula
    std::size_t number = 0;  // the table's number, or the formula's
    Die die;                 // the nested table's, at hand for its draw
    std::size_t text = 0;    // where the text is in texts_
    std::size_t size = 0;
  };
  // A result: the text before its first bracket, then its steps.
  struct Row {
    std::size_t text = 0;
    std::size_t size = 0;
    std::size_t first_step = 0;
    std::size_t steps = 0;
  };
  // What a roll of a table draws on.
  struct TableRolls {
    Die die;
    bool on_dice = false;             // else on the die
    std::optional<RowLookup> lookup;  // where the ranges allow
    std::size_t first_row = 0;        // of its rows in rows_
    std::size_t rows = 0;
    // The most bytes a roll writes, each formula's number counted as the
    // longest whole number: the room reserved for it at once.
    std::size_t room = 0;
  };

  bool Load(std::size_t index, const SourceTable& source,
            std::vector<std::string>& problems);
  void Lay(std::size_t index, std::vector<std::vector<Piece>>& pieces);
  // Where the laid-out results are, taken into locals before the rolls,
  // since a byte that a roll writes could otherwise be any of them.
  struct Layout {
    const char* texts;
    const Step* steps;
    const Row* rows;
    const TableRolls* by_table;
    const DiceFormula* formulas;
  };
  Layout Laid() const {
    return {texts_.data(), steps_.data(), rows_.data(), rolls_by_table_.data(),
            formulas_.data()};
  }
  // `record` is told of each nested roll as it begins and ends.
  template <typename Record>
  void RollInto(const Layout& laid, std::size_t table, std::size_t row,
                DieRoller& roller, RollText::Cursor& out, Record& record) const;
  bool WithinBudget(const std::vector<Piece>& row, const std::string& where,
                    std::vector<std::string>& problems);
  std::optional<std::size_t> Nested(std::size_t naming, const std::string& name,
                                    const std::string& where,
                                    std::vector<std::string>& problems);
  std::optional<std::size_t> Known(std::size_t nested, const std::string& named,
                                   std::vector<std::string>& problems) const;
  std::size_t Append(RolledTable table);
  std::string Chain(std::size_t from, const std::string& last) const;

  enum class State { kLoading, kRolls, kFails };
  ReadNested read_;
  TextForm form_;
  RollBudget budget_;
  std::vector<RolledTable> tables_;
  std::vector<State> states_;
  std::vector<std::size_t> heights_;  // the most tables nested below each
  // The most one roll of each can take, at most one past the budget.
  std::vector<std::uint64_t> rolls_;
  std::vector<std::uint64_t> bytes_;
  std::vector<TableRolls> rolls_by_table_;
  // The results of every table laid out for the rolls, a table's rows
  // together. The texts follow each other, with a block of room after the
  // last for the copies (RollText::kBlock).
  std::vector<Row> rows_;
  std::vector<Step> steps_;
  std::vector<DiceFormula> formulas_;
  std::string texts_;
  std::map<std::string, std::size_t> by_identity_;
  // The table each name read so far gave, by its place and name, so that a
  // name written many times is read once.
  std::map<std::string, std::size_t> by_name_;
  std::vector<std::size_t> stack_;  // the tables being loaded
};
