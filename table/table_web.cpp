/*
 * Loads tables whose results hold dice formulas and the names of other tables, and rolls them to
 * text. Add appends a table and Load splits its results; Nested calls Load again for a table not
 * yet in the set, so a nested table is finished before the one that names it. Loading refuses
 * cycles, chains that are too deep and rolls beyond the budget, and Lay then flattens what is left
 * into arrays that all tables share. RollInto walks these arrays without repeating the checks, so
 * it needs a table that loaded, and no table may be added while it runs.
 */
#include "table/table_web.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "table/result_draws.h"
#include "table/row_lookup.h"
#include "toolkit/path_text.h"
#include "toolkit/text.h"

namespace {

// A NUL would cut the name short where the host reads it, and the other
// control characters are no part of a name that a person writes: the name
// is refused whole rather than read as some other name.
bool HoldsControl(std::string_view name) {
  bool found = false;
  ForEachCharacter(name, [&](char32_t code, std::string_view bytes) {
    // A character of 0x80 or above takes at least two bytes in UTF-8, so a single byte with such a
    // code is not a decoded character. A lone byte 0x85 therefore does not refuse the name.
    const bool stray_byte = bytes.size() == 1 && code >= 0x80;
    if (IsTerminalControl(code) && !stray_byte) found = true;
  });
  return found;
}

// A bracket as messages quote it: a long one by its start, so that a
// formula of a hundred thousand terms makes a line that a person can read.
std::string Quoted(std::string_view inside) {
  constexpr std::size_t kMostQuoted = 60;
  if (inside.size() <= kMostQuoted) return "[[" + std::string(inside) + "]]";
  std::size_t cut = kMostQuoted;
  // inside[cut] is the first byte left out. While it is a UTF-8 continuation byte, the cut would
  // split a character, so it moves back: a two-byte character at bytes 59 and 60 is dropped whole
  // and 59 bytes are kept.
  while (cut > 0 && (static_cast<unsigned char>(inside[cut]) & 0xC0) == 0x80)
    --cut;
  return "[[" + std::string(inside.substr(0, cut)) + "...]]";
}

}  // namespace

std::string NestedPath(std::string_view naming_path, std::string_view name) {
  return LexicallyNormal(JoinPath(ParentOf(naming_path), name));
}

// A table that fails stays in the set, marked kFails, so the numbers of the others hold and a
// later name for it is answered without another read.
std::optional<std::size_t> TableSet::Add(RolledTable table,
                                         const SourceTable& source,
                                         std::vector<std::string>& problems) {
  const std::size_t index = Append(std::move(table));
  if (!Load(index, source, problems)) return std::nullopt;
  return index;
}

// The vectors from tables_ to rolls_by_table_ run in parallel, one element per table, and must
// grow together here. The identity is entered before the table is loaded, so that a table which
// names itself, even through others, is found while still kLoading.
std::size_t TableSet::Append(RolledTable table) {
  const std::size_t index = tables_.size();
  if (!table.identity.empty()) by_identity_[table.identity] = index;
  tables_.push_back(std::move(table));
  states_.push_back(State::kLoading);
  heights_.push_back(0);
  rolls_.push_back(0);
  bytes_.push_back(0);
  rolls_by_table_.emplace_back();
  return index;
}

// Goes on after a bad bracket, so that one run reports the problems of all results. tables_ is
// indexed afresh at each use because loading a nested table may grow the vector and leave a
// reference to an element dangling.
bool TableSet::Load(std::size_t index, const SourceTable& source,
                    std::vector<std::string>& problems) {
  stack_.push_back(index);
  bool rolls = true;
  std::size_t height = 0;
  std::vector<std::vector<Piece>> pieces;
  std::vector<int> lines;
  for (const SourceEntry& entry : source.entries) {
    lines.push_back(entry.line);
    std::vector<Piece>& row = pieces.emplace_back();
    const std::string where =
        tables_[index].path + ":" + std::to_string(entry.line) + ": ";
    for (const BracketPart& part : SplitBrackets(entry.result)) {
      Piece piece;
      piece.kind = part.kind;
      // The form is applied before the budget counts the text, so the bytes counted are those that
      // a roll writes.
      piece.text = part.kind == BracketPart::Kind::kText && form_
                       ? form_(part.text)
                       : part.text;
      if (part.kind == BracketPart::Kind::kFormula) {
        piece.formula = DiceFormula::Parse(InlineFormula(part.text));
        if (!piece.formula.ok()) {
          problems.push_back(where + Quoted(part.text) +
                             " is no dice formula: " + piece.formula.error());
          rolls = false;
        }
      } else if (part.kind == BracketPart::Kind::kTable) {
        const std::optional<std::size_t> nested =
            Nested(index, part.text, where, problems);
        if (!nested) {
          rolls = false;
          // The piece is dropped and the row is incomplete, which does no harm: with `rolls` false
          // the table is never laid out.
          continue;
        }
        piece.table = *nested;
        // A table without nested tables has height 0, and one that names it has 1. Known adds this
        // height to the depth at which the table is met again.
        height = std::max(height, heights_[*nested] + 1);
      }
      row.push_back(std::move(piece));
    }
    // Only complete rows are costed. This must come before the stack is popped, since WithinBudget
    // takes the last table on the stack as the one to charge.
    if (rolls) rolls = WithinBudget(row, where, problems);
  }
  stack_.pop_back();
  tables_[index].lines = std::move(lines);
  if (rolls) {
    TableRolls& table_rolls = rolls_by_table_[index];
    if (CoversDie(tables_[index].table))
      table_rolls.lookup.emplace(tables_[index].table);
    table_rolls.on_dice = tables_[index].dice.has_value();
    // Without a die of at least 1 the default Die stays; a negative number would turn into a huge
    // one in the cast.
    if (tables_[index].table.die > 0)
      table_rolls.die =
          Die(static_cast<std::uint64_t>(tables_[index].table.die));
    Lay(index, pieces);
  }
  heights_[index] = height;
  states_[index] = rolls ? State::kRolls : State::kFails;
  return rolls;
}

// Finds or loads the table for one bracket. The cheap tests come first and the reader is called
// only for a name not yet known from this place; a table that is new to the set is then loaded
// through Load, one level further down.
std::optional<std::size_t> TableSet::Nested(
    std::size_t naming, const std::string& name, const std::string& where,
    std::vector<std::string>& problems) {
  const std::string named = where + Quoted(name);
  if (name.starts_with('/')) {
    problems.push_back(named +
                       ": a nested table is named from its table's folder, "
                       "not by an absolute path");
    return std::nullopt;
  }
  if (HoldsControl(name)) {
    problems.push_back(named +
                       ": the name holds a control character, which no "
                       "table's name does");
    return std::nullopt;
  }
  const TablePlace& place = tables_[naming].place;
  // NUL keeps the three parts apart, so that folder "ab" with name "c" and folder "a" with name
  // "bc" give different keys. The folder belongs to the key because the same name can mean another
  // file elsewhere.
  std::string key = place.scope + '\0' + place.folder + '\0' + name;
  if (const auto found = by_name_.find(key); found != by_name_.end())
    return Known(found->second, named, problems);
  // The stack also holds the outermost table, so 17 entries mean that the naming table is already
  // 16 below it and may name no new one.
  if (stack_.size() > kDeepestNesting) {
    problems.push_back(
        named + ": tables nested more than " + std::to_string(kDeepestNesting) +
        " deep: " + Chain(0, NestedPath(tables_[naming].path, name)));
    return std::nullopt;
  }
  NestedRead read = read_(name, tables_[naming]);
  if (!read.problem.empty()) {
    problems.push_back(named + ": " + read.problem);
    return std::nullopt;
  }
  if (const auto found = by_identity_.find(read.table.identity);
      !read.table.identity.empty() && found != by_identity_.end()) {
    // The file is in the set under another name. This name is made to lead to the same table, and
    // the copy just read is thrown away.
    by_name_.emplace(std::move(key), found->second);
    return Known(found->second, named, problems);
  }
  const std::string shown = read.table.path;
  const std::size_t index = Append(std::move(read.table));
  // Entered before Load, so that the table's own results already find it under this name.
  by_name_.emplace(std::move(key), index);
  problems.insert(problems.end(), read.problems.begin(), read.problems.end());
  if (!read.source.Loads() || !read.has_ranges) {
    // Load never runs for this table, so its state is set here. Left at kLoading, the next bracket
    // naming it would be reported as a table that rolls on itself.
    states_[index] = State::kFails;
    problems.push_back(named + ": " + shown + " cannot be rolled");
    return std::nullopt;
  }
  // The widths of a nested table are made here from its rows, whatever the reader left in them;
  // for a table given to Add they are the caller's to make.
  tables_[index].widths.clear();
  for (const ExportRow& row : tables_[index].table.rows)
    // On dice, a row's weight is its number of throws.
    tables_[index].widths.push_back(tables_[index].dice ? row.weight
                                                        : row.range.Width());
  if (!Load(index, read.source, problems)) {
    problems.push_back(named + ": " + shown + " cannot be rolled");
    return std::nullopt;
  }
  return index;
}

// Turns each row's pieces into a leading text and steps, each a bracket with the text behind it.
// "[[2d6]] gold and [[gems.tin]]" becomes an empty leading text, a formula step with " gold and "
// and a table step with an empty text. The formulas are moved out, so the pieces are spent
// afterwards.
void TableSet::Lay(std::size_t index, std::vector<std::vector<Piece>>& pieces) {
  rolls_by_table_[index].first_row = rows_.size();
  rolls_by_table_[index].rows = pieces.size();
  // The room after the last text moves to after this table's texts.
  if (!texts_.empty()) texts_.resize(texts_.size() - RollText::kBlock);
  for (std::vector<Piece>& parts : pieces) {
    auto part = parts.begin();
    // The texts from `part` up to the next bracket, as one.
    const auto texts = [&](std::size_t& at, std::size_t& size) {
      at = texts_.size();
      for (; part != parts.end() && part->kind == BracketPart::Kind::kText;
           ++part)
        texts_ += part->text;
      size = texts_.size() - at;
    };
    Row row;
    row.first_step = steps_.size();
    texts(row.text, row.size);
    // What a roll of the row writes at most, as Roll writes it.
    std::size_t room = row.size;
    while (part != parts.end()) {
      Step step;
      step.nested = part->kind == BracketPart::Kind::kTable;
      if (step.nested) {
        step.number = part->table;
        // The nested table was loaded before this one, so its die and its room are final and can
        // be copied and added up.
        step.die = rolls_by_table_[part->table].die;
      } else {
        step.number = formulas_.size();
        formulas_.push_back(std::move(part->formula));
      }
      ++part;
      texts(step.text, step.size);
      room += (step.nested ? rolls_by_table_[step.number].room
                           : RollText::kMostDigits) +
              step.size;
      steps_.push_back(step);
    }
    row.steps = steps_.size() - row.first_step;
    rows_.push_back(row);
    // The largest row counts, since a roll takes one row. For a table within the budget this is at
    // most its bytes_ plus kMostDigits for each of its rolls_.
    rolls_by_table_[index].room = std::max(rolls_by_table_[index].room, room);
  }
  texts_.append(RollText::kBlock, '\0');
}

// Adds up the worst case of one row and keeps the table's highest. A nested table counts as one
// roll plus its own worst row: if that takes 3 rolls, a result that names the table twice takes 2
// * (1 + 3) = 8.
bool TableSet::WithinBudget(const std::vector<Piece>& row,
                            const std::string& where,
                            std::vector<std::string>& problems) {
  // Each sum stops one past the budget, so that none overflows.
  const auto add = [](std::uint64_t sum, std::uint64_t more,
                      std::uint64_t budget) {
    // With a budget of 10000, 9000 and 5000 give 10001, which stands for any sum that is too
    // large.
    return std::min(sum + std::min(more, budget + 1), budget + 1);
  };
  std::uint64_t rolls = 0;
  std::uint64_t bytes = 0;
  const Piece* costliest = nullptr;
  for (const Piece& piece : row) {
    switch (piece.kind) {
      case BracketPart::Kind::kText:
        bytes = add(bytes, piece.text.size(), budget_.bytes);
        break;
      case BracketPart::Kind::kFormula:
        rolls = add(rolls, 1, budget_.rolls);
        // The longer of the two ends is enough, as no number between them is written longer: from
        // -10 to 5 it is 3 bytes, for "-10".
        bytes = add(bytes,
                    std::max(std::to_string(piece.formula.lowest()).size(),
                             std::to_string(piece.formula.highest()).size()),
                    budget_.bytes);
        break;
      case BracketPart::Kind::kTable:
        rolls = add(rolls, 1 + rolls_[piece.table], budget_.rolls);
        bytes = add(bytes, bytes_[piece.table], budget_.bytes);
        // Remembered only for the message, which names the nested table that adds most to the
        // cost.
        if (costliest == nullptr ||
            rolls_[piece.table] + bytes_[piece.table] >
                rolls_[costliest->table] + bytes_[costliest->table])
          costliest = &piece;
        break;
    }
  }
  const std::size_t index = stack_.back();
  rolls_[index] = std::max(rolls_[index], rolls);
  bytes_[index] = std::max(bytes_[index], bytes);
  if (rolls <= budget_.rolls && bytes <= budget_.bytes) return true;
  std::string chain;
  for (const std::size_t table : stack_)
    chain += (chain.empty() ? "" : " -> ") + tables_[table].path;
  if (costliest != nullptr)
    chain += " -> " + tables_[costliest->table].path + " -> ...";
  problems.push_back(
      where + "a roll of this result can take more than " +
      (rolls > budget_.rolls
           ? std::to_string(budget_.rolls) + " nested rolls and dice formulas"
           : std::to_string(budget_.bytes) + " bytes of text") +
      ", the most that one roll may take: " + chain);
  return false;
}

std::optional<std::size_t> TableSet::Known(
    std::size_t nested, const std::string& named,
    std::vector<std::string>& problems) const {
  if (states_[nested] == State::kLoading) {
    // A table that is kLoading is on the stack, so the search finds it. The chain starts there and
    // not at the outermost table: with a, b and c loading, c naming b shows "b -> c -> b".
    const auto first = std::find(stack_.begin(), stack_.end(), nested);
    problems.push_back(named + ": " + tables_[nested].path +
                       " would roll on itself: " +
                       Chain(static_cast<std::size_t>(first - stack_.begin()),
                             tables_[nested].path));
    return std::nullopt;
  }
  if (states_[nested] == State::kFails) {
    problems.push_back(named + ": " + tables_[nested].path +
                       " cannot be rolled");
    return std::nullopt;
  }
  // The table would stand stack_.size() below the outermost one, with its own height below that.
  // With 10 tables loading, a height of 6 just fits and 7 is refused, though the table itself
  // loaded well from a shallower place.
  if (stack_.size() + heights_[nested] > kDeepestNesting) {
    problems.push_back(named + ": tables nested more than " +
                       std::to_string(kDeepestNesting) +
                       " deep: " + Chain(0, tables_[nested].path) + " -> ...");
    return std::nullopt;
  }
  return nested;
}

std::string TableSet::Chain(std::size_t from, const std::string& last) const {
  std::string chain;
  for (std::size_t i = from; i < stack_.size(); ++i)
    chain += tables_[stack_[i]].path + " -> ";
  return chain + last;
}

namespace {

// What the rolls that show no chain record of their nested rolls: nothing.
struct NoRecord {
  void Begin(std::size_t, std::size_t, std::uint64_t, std::size_t,
             std::size_t) {}
  void End(std::size_t, std::size_t) {}
};

// The chain of a roll, each nested roll entered before those within it.
class ChainRecord {
 public:
  explicit ChainRecord(std::vector<NestedRoll>& chain) : chain_(chain) {}
  void Begin(std::size_t table, std::size_t depth, std::uint64_t value,
             std::size_t row, std::size_t at) {
    // An index and not a pointer, since the chain may move as it grows. Begin counts depth from 1
    // but End is told the depth after the return, one less, so both reach the same element.
    open_[depth - 1] = chain_.size();
    chain_.push_back({table, depth, value, row, at, at});
  }
  void End(std::size_t depth, std::size_t at) { chain_[open_[depth]].end = at; }

 private:
  std::vector<NestedRoll>& chain_;
  std::array<std::size_t, kDeepestNesting> open_{};
};

}  // namespace

// Pre: room reserved for the table's roll. Inlined into its callers, so
// that the cursor stays in their registers.
template <typename Record>
[[gnu::always_inline]] inline void TableSet::RollInto(
    const Layout& laid, std::size_t table, std::size_t row, DieRoller& roller,
    RollText::Cursor& out, Record& record) const {
  const char* const texts = laid.texts;
  const Step* const steps = laid.steps;
  const Row* const rows = laid.rows;
  const TableRolls* const by_table = laid.by_table;
  const DiceFormula* const formulas = laid.formulas;
  // The steps left of each table being rolled, from the outermost: a
  // table rolls at most kDeepestNesting tables below it, as Load refuses
  // a web any deeper.
  struct Left {
    const Step* step;
    const Step* end;
  };
  std::array<Left, kDeepestNesting> outer;
  std::size_t depth = 0;
  const Step* step = nullptr;
  const Step* end = nullptr;
  // Writes the row's leading text at once and leaves `step` at its first bracket.
  const auto start = [&](const Row& next) {
    out.CopyPadded(texts + next.text, next.size);
    step = steps + next.first_step;
    end = step + next.steps;
  };
  start(rows[by_table[table].first_row + row]);
  for (;;) {
    // After a return, `step` is again the bracket that led into the nested table. Control falls
    // through to the end of the loop, which writes the text after that bracket and only then moves
    // on.
    if (step == end) {
      if (depth == 0) return;
      // The nested table is rolled: the text after its bracket.
      --depth;
      record.End(depth, out.Size());
      step = outer[depth].step;
      end = outer[depth].end;
    } else if (step->nested) {
      const TableRolls& nested = by_table[step->number];
      // The value is drawn before anything inside the nested result, and brackets are rolled from
      // left to right. A change to this order changes what the same run of the roller gives.
      const std::uint64_t value =
          nested.on_dice
              ? static_cast<std::uint64_t>(ThrowCurveDice(
                    *tables_[step->number].dice,
                    [&](std::uint64_t sides) { return roller.Roll(sides); }))
              : roller.Roll(step->die);
      // `step` is saved without being advanced, because the text behind its bracket is still to be
      // written.
      outer[depth++] = {step, end};
      const std::size_t nested_row =
          nested.lookup ? nested.lookup->RowOf(value)
                        : RowOf(tables_[step->number].table, value);
      record.Begin(step->number, depth, value, nested_row, out.Size());
      start(rows[nested.first_row + nested_row]);
      continue;
    } else {
      out.Number(formulas[step->number].Roll(roller));
    }
    out.CopyPadded(texts + step->text, step->size);
    ++step;
  }
}

std::vector<std::size_t> TableSet::NamedTables(std::size_t table) const {
  std::vector<std::size_t> named;
  const TableRolls& rolls = rolls_by_table_[table];
  // A table that did not load has no rows laid out and gives an empty list.
  for (std::size_t r = rolls.first_row; r < rolls.first_row + rolls.rows; ++r)
    for (std::size_t s = 0; s < rows_[r].steps; ++s)
      if (const Step& step = steps_[rows_[r].first_step + s]; step.nested)
        named.push_back(step.number);
  return named;
}

std::string TableSet::Rolled(std::size_t table, std::size_t row,
                             DieRoller& roller,
                             std::vector<NestedRoll>* nested) const {
  RollText text;
  {
    RollText::Cursor out(text);
    // Reserved once for the whole roll, nested tables included, since RollInto makes no room
    // itself. The cursor's block closes before the text is viewed.
    out.Reserve(rolls_by_table_[table].room);
    if (nested == nullptr) {
      NoRecord none;
      RollInto(Laid(), table, row, roller, out, none);
    } else {
      ChainRecord chain(*nested);
      RollInto(Laid(), table, row, roller, out, chain);
    }
  }
  return std::string(text.view());
}

void TableSet::RollLine(std::string_view title, std::int64_t value,
                        std::size_t table, std::size_t row, DieRoller& roller,
                        RollText& text) const {
  RollText::Cursor out(text);
  if (!title.empty()) out.Append(title);
  // Room for the value, the two blanks, the result and the newline; the title is already written
  // by then.
  out.Reserve(RollText::kMostDigits + 2 + rolls_by_table_[table].room + 1);
  out.Number(value);
  out.Push(' ');
  out.Push(' ');
  NoRecord none;
  RollInto(Laid(), table, row, roller, out, none);
  out.Push('\n');
}

// The table's own value comes from `draws` and the brackets from `roller`, which is also handed to
// `draws`. The layout and the room for a line are taken once for all rolls, so `out` must not add
// tables to the set.
void TableSet::WriteRolls(std::size_t table, ResultDraws& draws,
                          DieRoller& roller, std::uint64_t count,
                          const RollsOut& out) const {
  constexpr std::size_t kChunk = 65536;
  const std::size_t line_room =
      RollText::kMostDigits + 2 + rolls_by_table_[table].room + 1;
  const Layout laid = Laid();
  NoRecord none;
  RollText text;
  for (std::uint64_t roll = 0; roll < count; ++roll) {
    {
      // RollLine's, here with the roll inlined into the loop.
      RollText::Cursor line(text);
      const ResultDraws::Draw draw = draws.Next(roller);
      line.Reserve(line_room);
      line.Number(draw.value);
      line.Push(' ');
      line.Push(' ');
      RollInto(laid, table, draw.row, roller, line, none);
      line.Push('\n');
    }
    // Tested after whole lines only, so a piece never ends within a line and can run past 65536
    // bytes by part of one. When `out` returns false, the rolling stops and nothing more is handed
    // over.
    if (text.size() >= kChunk) {
      if (!out(text.view())) return;
      text.clear();
    }
  }
  // The rest goes out even when it is empty, so a count of 0 still calls `out` once.
  out(text.view());
}
