#include "table/table_web.h"

#include <algorithm>
#include <cstdint>

#include "table/row_lookup.h"
#include "toolkit/path_text.h"

std::string NestedPath(std::string_view naming_path, std::string_view name) {
  return LexicallyNormal(JoinPath(ParentOf(naming_path), name));
}

std::optional<std::size_t> TableSet::Add(RolledTable table,
                                         const SourceTable& source,
                                         std::vector<std::string>& problems) {
  const std::size_t index = Append(std::move(table));
  if (!Load(index, source, problems)) return std::nullopt;
  return index;
}

std::size_t TableSet::Append(RolledTable table) {
  const std::size_t index = tables_.size();
  if (!table.identity.empty()) by_identity_[table.identity] = index;
  tables_.push_back(std::move(table));
  states_.push_back(State::kLoading);
  heights_.push_back(0);
  return index;
}

bool TableSet::Load(std::size_t index, const SourceTable& source,
                    std::vector<std::string>& problems) {
  stack_.push_back(index);
  bool rolls = true;
  std::size_t height = 0;
  std::vector<std::vector<RolledTable::Piece>> pieces;
  std::vector<int> lines;
  for (const SourceEntry& entry : source.entries) {
    lines.push_back(entry.line);
    std::vector<RolledTable::Piece>& row = pieces.emplace_back();
    const std::string where =
        tables_[index].path + ":" + std::to_string(entry.line) + ": ";
    for (const BracketPart& part : SplitBrackets(entry.result)) {
      RolledTable::Piece piece;
      piece.kind = part.kind;
      piece.text = part.text;
      if (part.kind == BracketPart::Kind::kFormula) {
        piece.formula = DiceFormula::Parse(part.text);
        if (!piece.formula.ok()) {
          problems.push_back(where + "[[" + part.text +
                             "]] is no dice formula: " + piece.formula.error());
          rolls = false;
        }
      } else if (part.kind == BracketPart::Kind::kTable) {
        const std::optional<std::size_t> nested =
            Nested(index, part.text, where, problems);
        if (!nested) {
          rolls = false;
          continue;
        }
        piece.table = *nested;
        height = std::max(height, heights_[*nested] + 1);
      }
      row.push_back(std::move(piece));
    }
  }
  stack_.pop_back();
  tables_[index].pieces = std::move(pieces);
  tables_[index].lines = std::move(lines);
  heights_[index] = height;
  states_[index] = rolls ? State::kRolls : State::kFails;
  return rolls;
}

std::optional<std::size_t> TableSet::Nested(
    std::size_t naming, const std::string& name, const std::string& where,
    std::vector<std::string>& problems) {
  const std::string named = where + "[[" + name + "]]";
  if (name.starts_with('/')) {
    problems.push_back(named +
                       ": a nested table is named from its table's folder, "
                       "not by an absolute path");
    return std::nullopt;
  }
  const TablePlace& place = tables_[naming].place;
  std::string key = place.scope + '\0' + place.folder + '\0' + name;
  if (const auto found = by_name_.find(key); found != by_name_.end())
    return Known(found->second, named, problems);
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
    by_name_.emplace(std::move(key), found->second);
    return Known(found->second, named, problems);
  }
  const std::string shown = read.table.path;
  const std::size_t index = Append(std::move(read.table));
  by_name_.emplace(std::move(key), index);
  problems.insert(problems.end(), read.problems.begin(), read.problems.end());
  if (!read.source.Loads() || !read.has_ranges) {
    states_[index] = State::kFails;
    problems.push_back(named + ": " + shown + " cannot be rolled");
    return std::nullopt;
  }
  tables_[index].widths.clear();
  for (const ExportRow& row : tables_[index].table.rows)
    tables_[index].widths.push_back(row.range.Width());
  if (!Load(index, read.source, problems)) {
    problems.push_back(named + ": " + shown + " cannot be rolled");
    return std::nullopt;
  }
  return index;
}

std::optional<std::size_t> TableSet::Known(
    std::size_t nested, const std::string& named,
    std::vector<std::string>& problems) const {
  if (states_[nested] == State::kLoading) {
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

std::string TableSet::Rolled(std::size_t table, std::size_t row,
                             DieRoller& roller,
                             std::vector<NestedRoll>* chain) const {
  return RolledAt(table, row, roller, chain, 0);
}

std::string TableSet::RolledAt(std::size_t table, std::size_t row,
                               DieRoller& roller,
                               std::vector<NestedRoll>* chain,
                               std::size_t depth) const {
  std::string text;
  const auto draw = [&](std::uint64_t sides) { return roller.Roll(sides); };
  for (const RolledTable::Piece& piece : tables_[table].pieces[row]) {
    switch (piece.kind) {
      case BracketPart::Kind::kText:
        text += piece.text;
        break;
      case BracketPart::Kind::kFormula:
        text += std::to_string(piece.formula.Roll(draw));
        break;
      case BracketPart::Kind::kTable: {
        const ExportTable& nested = tables_[piece.table].table;
        const std::uint64_t value =
            roller.Roll(static_cast<std::uint64_t>(nested.die));
        const std::size_t nested_row = RowOf(nested, value);
        if (chain != nullptr)
          chain->push_back({piece.table, value, nested_row, depth + 1});
        text += RolledAt(piece.table, nested_row, roller, chain, depth + 1);
        break;
      }
    }
  }
  return text;
}
