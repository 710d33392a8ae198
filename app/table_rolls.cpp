/*
 * Prepares tables whose results hold dice or other tables in double brackets, and rolls them. Add
 * puts a table in the set and Load walks its results, calling Nested for the tables named there,
 * which calls Load in turn. Meanwhile stack_ holds the tables under way and by_file_ finds a file
 * that was met before. Tables refer to each other by number, because references into tables_ break
 * when it grows. After loading, ResultDraws picks a row and Rolled makes its text, both with the
 * caller's roller.
 */
#include "app/table_rolls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "toolkit/path_text.h"

namespace {

// Text of nothing but blanks and tabs gives "", so "[[ ]]" reaches the formula parser as an empty
// formula.
std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// A name that ends in the extension of a table the command line reads, in
// either case, with a name before it: a table-input file, or one kept by
// another tool.
bool NamesTable(std::string_view inside) {
  std::string name(inside);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The name must be longer than the extension, so "[[.tin]]" is taken as a formula and
  // "[[a.TIN]]" as a table.
  for (const std::string_view extension :
       {".tin", ".json", ".csv", ".md", ".markdown"})
    if (name.size() > extension.size() && name.ends_with(extension))
      return true;
  return false;
}

// kUnknown is for a path the host will not tell about, such as one in a folder that may not be
// searched. Canonical then gives up instead of taking the path for a missing one.
enum class Found { kYes, kNo, kUnknown };

Found Exists(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return Found::kYes;
  return errno == ENOENT || errno == ENOTDIR ? Found::kNo : Found::kUnknown;
}

// The path with its links followed by the host, "" when it cannot be.
std::string Resolved(const std::string& path) {
  // With a null buffer realpath allocates the text itself, so it is copied and then freed here.
  char* const resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string text(resolved);
  std::free(resolved);
  return text;
}

// The absolute path with its links followed as far as it exists, and the
// rest of it made plain; "" when that cannot be told.
std::string Canonical(const std::string& path) {
  if (path.empty()) return {};
  std::string absolute = path;
  if (path[0] != '/') {
    char* const here = getcwd(nullptr, 0);
    if (here == nullptr) return {};
    absolute = JoinPath(here, path);
    std::free(here);
  }
  switch (Exists(absolute)) {
    case Found::kYes:
      return Resolved(absolute);
    case Found::kUnknown:
      return {};
    case Found::kNo:
      break;
  }
  // Finds the longest leading part that exists, since realpath fails on a path with a missing
  // element. For /data/new/x.tin with only /data there, the links in /data are followed and
  // new/x.tin is put back behind it.
  const std::vector<std::string_view> elements = PathElements(absolute);
  std::string existing;
  std::size_t next = 0;
  for (; next < elements.size(); ++next) {
    std::string longer = JoinPath(existing, elements[next]);
    const Found found = Exists(longer);
    if (found == Found::kUnknown) return {};
    if (found == Found::kNo) break;
    existing = std::move(longer);
  }
  std::string canonical;
  if (!existing.empty()) {
    canonical = Resolved(existing);
    if (canonical.empty()) return {};
  }
  for (; next < elements.size(); ++next)
    canonical = JoinPath(canonical, elements[next]);
  return LexicallyNormal(canonical);
}

// Whether `path` is `folder` or lies in it, element by element; nothing
// lies in a folder that could not be told.
bool Within(const std::string& path, const std::string& folder) {
  // An empty folder would have no elements to compare, and every path would then count as lying in
  // it.
  if (folder.empty()) return false;
  // Whole elements are compared because a plain text prefix would put /data/tables2 inside
  // /data/tables.
  const std::vector<std::string_view> inside = PathElements(path);
  const std::vector<std::string_view> around = PathElements(folder);
  return around.size() <= inside.size() &&
         std::equal(around.begin(), around.end(), inside.begin());
}

// A uniform whole number below `bound`, from draws of the roller: two
// draws make one of (2^64 - 1)^2 values, far more than any count of throws.
Count UniformBelow(DieRoller& roller, Count bound) {
  // Roll counts from 1, so taking 1 off gives 0 to bound - 1. The bound must not be 0.
  if (bound <= std::numeric_limits<std::uint64_t>::max())
    return roller.Roll(static_cast<std::uint64_t>(bound)) - 1;
  // The two draws are the digits of a number in base 2^64 - 1, the greatest number of sides that a
  // 64-bit count can state.
  constexpr std::uint64_t kDigit = std::numeric_limits<std::uint64_t>::max();
  const Count range = Count{kDigit} * kDigit;
  // Draws past the last whole multiple of the bound are thrown again, or the low remainders would
  // come up too often. With a range of 10 and a bound of 3, usable would be 9 and a draw of 9 is
  // repeated. A bound above the range would make usable 0 and the loop endless.
  const Count usable = range - range % bound;
  for (;;) {
    const Count draw =
        Count{roller.Roll(kDigit) - 1} * kDigit + (roller.Roll(kDigit) - 1);
    if (draw < usable) return draw % bound;
  }
}

}  // namespace

// Scans from left to right, the first "]]" after a "[[" closing it. "A [[2d6]] b [[x" gives the
// text "A ", the formula "2d6" and the text " b [[x". An empty result has no parts.
std::vector<BracketPart> SplitBrackets(std::string_view result) {
  std::vector<BracketPart> parts;
  const auto text = [&](std::string_view piece) {
    if (piece.empty()) return;
    if (!parts.empty() && parts.back().kind == BracketPart::Kind::kText)
      parts.back().text += piece;
    else
      parts.push_back({BracketPart::Kind::kText, std::string(piece)});
  };
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = result.find("[[", at);
    // When there is no "[[", close takes the same npos, so the one test below covers both a
    // missing opening and a missing end.
    const std::size_t close =
        open == std::string_view::npos ? open : result.find("]]", open + 2);
    if (close == std::string_view::npos) {
      text(result.substr(at));
      return parts;
    }
    text(result.substr(at, open - at));
    const std::string inside =
        Trimmed(result.substr(open + 2, close - open - 2));
    // Whatever does not name a table goes on as a formula, and Load reports it if it does not
    // parse.
    parts.push_back({NamesTable(inside) ? BracketPart::Kind::kTable
                                        : BracketPart::Kind::kFormula,
                     inside});
    at = close + 2;
  }
}

std::optional<std::size_t> TableSet::Add(RolledTable table,
                                         const SourceTable& source,
                                         const std::string& host_path,
                                         const std::string& directory,
                                         std::vector<std::string>& problems) {
  Loading loading;
  loading.host_directory = directory;
  loading.shown_directory = directory;
  loading.boundary = Canonical(directory.empty() ? "." : directory);
  const std::size_t index = tables_.size();
  // Filed before loading, so that a nested table naming this file is found to roll on itself.
  // Standard input has no path and is not filed. A path that Canonical cannot tell is filed under
  // "", which Nested refuses before it looks anything up.
  if (!host_path.empty()) by_file_[Canonical(host_path)] = index;
  tables_.push_back(std::move(table));
  states_.push_back(State::kLoading);
  heights_.push_back(0);
  // A table that fails keeps its number and its kFails state, so a later table that names it is
  // refused as well.
  if (!Load(index, source, loading, problems)) return std::nullopt;
  return index;
}

// Goes on after a problem, so that one run reports the problems of all results. The state leaves
// kLoading only at the end, when the table is off the stack and its pieces and height are stored.
bool TableSet::Load(std::size_t index, const SourceTable& source,
                    const Loading& loading,
                    std::vector<std::string>& problems) {
  stack_.push_back(index);
  bool rolls = true;
  std::size_t height = 0;
  // Gathered here and moved into the table at the end, because Nested can add to tables_ and so
  // move the table that is being filled.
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
            Nested(part.text, where, loading, problems);
        if (!nested) {
          rolls = false;
          continue;
        }
        piece.table = *nested;
        // A table without nested tables has height 0. If a rolls on b and b on c, then c has 0, b
        // has 1 and a has 2.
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

// Gives the number of the named table, loading it if its file is new to the set. The folder is
// checked before the file is looked up or read, and every refusal adds a problem that begins with
// the place of the bracket.
std::optional<std::size_t> TableSet::Nested(
    const std::string& name, const std::string& where, const Loading& loading,
    std::vector<std::string>& problems) {
  const std::string named = where + "[[" + name + "]]";
  if (name.starts_with('/')) {
    problems.push_back(named +
                       ": a nested table is named from its table's folder, "
                       "not by an absolute path");
    return std::nullopt;
  }
  const std::string host =
      LexicallyNormal(JoinPath(loading.host_directory, name));
  const std::string shown =
      LexicallyNormal(JoinPath(loading.shown_directory, name));
  // The canonical path serves both the folder check and the lookup, so an existing link is judged
  // by where it leads, and two names of one file share one table.
  const std::string canonical = Canonical(host);
  if (canonical.empty() || !Within(canonical, loading.boundary)) {
    problems.push_back(named + ": " + shown +
                       " lies outside the folder of the table named on the "
                       "command line, which nested tables stay in");
    return std::nullopt;
  }
  if (const auto found = by_file_.find(canonical); found != by_file_.end()) {
    const std::size_t nested = found->second;
    if (states_[nested] == State::kLoading) {
      // A table in kLoading is on the stack, and the message starts from there: with x, a and b
      // under way and b naming a, it reads a -> b -> a and leaves x out.
      const auto first = std::find(stack_.begin(), stack_.end(), nested);
      problems.push_back(named + ": " + tables_[nested].path +
                         " would roll on itself: " +
                         Chain(static_cast<std::size_t>(first - stack_.begin()),
                               tables_[nested].path));
      return std::nullopt;
    }
    // What is wrong in that table was reported when it failed, so only this use of it is added.
    if (states_[nested] == State::kFails) {
      problems.push_back(named + ": " + tables_[nested].path +
                         " cannot be rolled");
      return std::nullopt;
    }
    // A loaded table is not walked again, so the levels below it are counted by its height. With
    // only the top table on the stack, a nested table of height 15 reaches level 16 and passes,
    // and one of height 16 is refused.
    if (stack_.size() + heights_[nested] > kDeepestNesting) {
      problems.push_back(named + ": tables nested more than " +
                         std::to_string(kDeepestNesting) + " deep: " +
                         Chain(0, tables_[nested].path) + " -> ...");
      return std::nullopt;
    }
    return nested;
  }
  // The stack includes the table from the command line, so 17 on it means that 16 are nested
  // already. The limit also bounds the recursion of Load and Rolled.
  if (stack_.size() > kDeepestNesting) {
    problems.push_back(named + ": tables nested more than " +
                       std::to_string(kDeepestNesting) +
                       " deep: " + Chain(0, shown));
    return std::nullopt;
  }
  // Opening a pipe or a device could wait or act on it; a table is a file.
  struct stat info;
  // A failing stat is let through, so that the reader gives the reason.
  if (::stat(host.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    problems.push_back(named + ": " + shown + " is no file");
    return std::nullopt;
  }
  SourceTable source;
  std::string reason;
  if (!read_(host, source, reason)) {
    problems.push_back(named + ": " + shown + ": " + reason);
    return std::nullopt;
  }
  const std::size_t index = tables_.size();
  RolledTable table;
  table.path = shown;
  tables_.push_back(std::move(table));
  states_.push_back(State::kLoading);
  heights_.push_back(0);
  // Must come before Load, or a table that names itself would be read again at each level instead
  // of being found in kLoading.
  by_file_[canonical] = index;
  // Passed on before Loads() is asked, so the problems of a table that does load are reported too.
  for (const TableProblem& problem : source.problems)
    problems.push_back(
        shown + (problem.line > 0 ? ":" + std::to_string(problem.line) : "") +
        ": " + problem.message);
  ExportTable ranges;
  if (!source.Loads() || !generate_(source, shown, ranges, problems)) {
    states_[index] = State::kFails;
    problems.push_back(named + ": " + shown + " cannot be rolled");
    return std::nullopt;
  }
  tables_[index].table = std::move(ranges);
  // A table kept on its own dice names them as an export does.
  if (!tables_[index].table.dice_name.empty()) {
    std::string unused;
    tables_[index].dice =
        ParseCurveDice(tables_[index].table.dice_name, unused);
  }
  // On dice a row's width is its weight, otherwise the number of values in its range on the die.
  for (const ExportRow& row : tables_[index].table.rows)
    tables_[index].widths.push_back(tables_[index].dice ? row.weight
                                                        : row.range.Width());
  // Only the directories move on to the nested table's own; the boundary stays that of the table
  // from the command line. A table in t/sub finds names from t/sub but may use files anywhere in
  // t.
  Loading inner = loading;
  inner.host_directory = std::string(ParentOf(host));
  inner.shown_directory = std::string(ParentOf(shown));
  if (!Load(index, source, inner, problems)) {
    problems.push_back(named + ": " + shown + " cannot be rolled");
    return std::nullopt;
  }
  return index;
}

std::string TableSet::Chain(std::size_t from, const std::string& last) const {
  std::string chain;
  for (std::size_t i = from; i < stack_.size(); ++i)
    chain += tables_[stack_[i]].path + " -> ";
  return chain + last;
}

// Joins the row's pieces from left to right, which is also the order in which they use the roller.
// A nested table is rolled and its row's text made by the same method; this ends because Load
// refuses tables that roll on themselves. Pre: the table loaded without a failure.
std::string TableSet::Rolled(std::size_t table, std::size_t row,
                             DieRoller& roller) const {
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
        const std::optional<CurveDice>& dice = tables_[piece.table].dice;
        // Each nested roll is a fresh throw, so nested results can repeat even when the draws of
        // the outer table are unique.
        const std::uint64_t value =
            dice ? static_cast<std::uint64_t>(ThrowCurveDice(*dice, draw))
                 : roller.Roll(static_cast<std::uint64_t>(nested.die));
        text += Rolled(piece.table, RowOf(nested, value), roller);
        break;
      }
    }
  }
  return text;
}

// Keeps a reference to the table, which must stay in place while the draws are used; a later Add
// to its set can move it. Widths of 3, 2 and 5 give the starts 0, 3 and 5.
ResultDraws::ResultDraws(const RolledTable& table, bool unique)
    : table_(table), unique_(unique), drawn_(table.widths.size()) {
  std::size_t start = 0;
  for (const int width : table.widths) {
    starts_.push_back(start);
    start += static_cast<std::size_t>(width);
  }
  // Filled only for unique draws on dice. Elsewhere counts_ stays empty, which Weight and ValueAt
  // read as a plain die with equally likely values.
  if (table.dice && unique) {
    values_ = CurveValues(*table.dice);
    counts_ = CurveCounts(*table.dice);
  }
}

// The number of equally likely throws that give this row. On 2d6 a row holding 2, 3 and 4 weighs 1
// + 2 + 3 = 6 of the 36.
Count ResultDraws::Weight(std::size_t row) const {
  const auto width = static_cast<std::size_t>(table_.widths[row]);
  if (counts_.empty()) return width;
  Count weight = 0;
  for (std::size_t i = 0; i < width; ++i) weight += counts_[starts_[row] + i];
  return weight;
}

// Turns an offset within the row's weight into the value thrown; the offset must be below that
// weight. In the 2d6 row of 2, 3 and 4, offset 4 passes the one throw of 2 and the two of 3 and
// gives 4. On a plain die positions count from 0 and values from 1.
std::int64_t ResultDraws::ValueAt(std::size_t row, Count offset) const {
  std::size_t position = starts_[row];
  if (!counts_.empty()) {
    while (offset >= counts_[position]) offset -= counts_[position++];
    return values_[position];
  }
  return static_cast<std::int64_t>(position + static_cast<std::size_t>(offset) +
                                   1);
}

ResultDraws::Draw ResultDraws::Next(DieRoller& roller) {
  Draw result;
  if (!unique_) {
    result.value =
        table_.dice
            ? ThrowCurveDice(
                  *table_.dice,
                  [&](std::uint64_t sides) { return roller.Roll(sides); })
            : static_cast<std::int64_t>(
                  roller.Roll(static_cast<std::uint64_t>(table_.table.die)));
    result.row = RowOf(table_.table, static_cast<std::uint64_t>(result.value));
    return result;
  }
  // As if the dice were thrown again until they showed a result not yet
  // drawn: a throw among the values of the results that are left.
  Count left = 0;
  // Summed anew for each draw, as every draw takes a row out. With all rows drawn it would be 0,
  // which UniformBelow cannot take.
  for (std::size_t row = 0; row < drawn_.size(); ++row)
    if (!drawn_[row]) left += Weight(row);
  // The offset is carried through the rows that are left. With widths 3, 2 and 5 and the second
  // row drawn, left is 8; offset 4 passes the first row, leaves 1 for the third and gives the
  // value 5 + 1 + 1 = 7.
  Count offset = UniformBelow(roller, left);
  for (std::size_t row = 0; row < drawn_.size(); ++row) {
    if (drawn_[row]) continue;
    const Count weight = Weight(row);
    if (offset < weight) {
      drawn_[row] = true;
      result.row = row;
      result.value = ValueAt(row, offset);
      return result;
    }
    offset -= weight;
  }
  // The offset is below the sum of the weights left, so the loop has returned before this while a
  // row remains.
  return result;
}
