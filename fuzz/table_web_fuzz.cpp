// Webs of tables, made from the input: up to 20 tables whose results hold
// text, dice formulas and other tables by name ("t3.tin", "./t3.tin"), each
// named up to ten times in a row, in chains, fan-outs and cycles, rolled on
// a budget taken from the input. A web loads exactly when every table it
// reaches is there, its formulas parse, no table rolls on itself, the
// nesting is at most 16 deep and its worst roll, the nested rolls and
// formulas multiplied along each chain, is within the budget; otherwise it
// says why, at a file and line. A loaded table's rolls leave no brackets
// behind and stay within the text it was found to make at most. And any
// text splits into parts that put together give the text again, blanks
// inside the brackets aside.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "table/brackets.h"
#include "table/die_ranges.h"
#include "table/die_roller.h"
#include "table/parser.h"
#include "table/table_web.h"

namespace {

constexpr int kMostTables = 20;

std::string WithoutBlanks(std::string_view text) {
  std::string kept;
  for (char c : text)
    if (c != ' ' && c != '\t') kept += c;
  return kept;
}

void CheckSplit(std::string_view text) {
  std::string joined;
  for (const BracketPart& part : SplitBrackets(text)) {
    if (part.kind == BracketPart::Kind::kText) {
      joined += part.text;
      continue;
    }
    FUZZ_CHECK(part.text.find("]]") == std::string::npos, fuzz::Quoted(text));
    joined += "[[" + part.text + "]]";
  }
  FUZZ_CHECK(WithoutBlanks(joined) == WithoutBlanks(text), fuzz::Quoted(text));
}

// A text piece without brackets, braces or line ends, which would make
// another line or other parts.
std::string Plain(std::string text) {
  for (char& c : text)
    if (std::string_view("[]{}\r\n\x1A").find(c) != std::string_view::npos ||
        c == '\0')
      c = '.';
  return text;
}

// Each table's results, and in each the tables it names and the formulas
// it rolls.
struct Model {
  struct Row {
    std::vector<int> links;
    std::uint64_t formulas = 0;
  };
  std::vector<std::vector<Row>> rows;
  std::vector<bool> formulas_parse;
};

struct Walked {
  int height = -1;  // the most links below the table; -1: it cannot roll
  std::uint64_t rolls = 0;  // the most nested rolls and formulas of a roll
};

// The table's walk: it cannot be rolled when it or a table below it is
// missing or has a formula that does not parse, or one of them rolls on
// itself. `state` is 0 before a table is seen, 1 while it is walked, 2
// after. The rolls stop counting one past `budget`.
Walked Walk(const Model& model, int table, int tables, std::uint64_t budget,
            std::vector<int>& state, std::vector<Walked>& walked) {
  if (table >= tables || !model.formulas_parse[table]) return {};
  if (state[table] == 1) return {};
  if (state[table] == 2) return walked[table];
  state[table] = 1;
  Walked result{0, 0};
  for (const Model::Row& row : model.rows[table]) {
    std::uint64_t rolls = std::min(row.formulas, budget + 1);
    for (const int next : row.links) {
      const Walked below = Walk(model, next, tables, budget, state, walked);
      if (below.height < 0 || result.height < 0) {
        result.height = -1;
        continue;
      }
      result.height = std::max(result.height, below.height + 1);
      rolls = std::min(rolls + 1 + below.rolls, budget + 1);
    }
    result.rolls = std::max(result.rolls, rolls);
  }
  state[table] = 2;
  return walked[table] = result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::Input input(data, size);
  if (input.Byte() % 4 == 0) {
    CheckSplit(input.Rest());
    return 0;
  }
  const std::string folder = "web";
  const int tables = 1 + input.Number(kMostTables - 1);
  const RollBudget budget{1 + input.Byte() * 8u, std::uint64_t{1} << 30};
  Model model{std::vector<std::vector<Model::Row>>(kMostTables),
              std::vector<bool>(kMostTables, true)};
  std::vector<SourceTable> sources;
  std::map<std::string, std::string, std::less<>> texts;  // by file name
  std::string files;  // for a failure's message
  for (int t = 0; t < tables; ++t) {
    std::string file = "T" + std::to_string(t) + "\r\n";
    const int results = 1 + input.Number(2);
    for (int r = 0; r < results; ++r) {
      std::string result = "R" + std::to_string(r) + " ";
      Model::Row& row = model.rows[t].emplace_back();
      const int parts = input.Number(3);
      for (int p = 0; p < parts; ++p) {
        switch (input.Number(3)) {
          case 0:
            result += Plain(input.CountedText(6));
            break;
          case 1: {
            // Chains are likelier than links at random.
            const int next = input.Number(1) ? (t + 1) % kMostTables
                                             : input.Byte() % kMostTables;
            const std::string name =
                std::string(input.Number(1) ? "[[ ./" : "[[") + "t" +
                std::to_string(next) + ".tin]]";
            for (int times = 1 + input.Number(9); times > 0; --times) {
              row.links.push_back(next);
              result += name;
            }
            break;
          }
          default: {
            std::string formula = input.CountedText(10);
            for (char& c : formula)
              if (std::string_view("]{}\r\n\x1A").find(c) !=
                      std::string_view::npos ||
                  c == '\0')
                c = '+';
            // What would read as a table's name ("t6.tin") is a table,
            // not a formula.
            const std::vector<BracketPart> split =
                SplitBrackets("[[" + formula + "]]");
            if (split.size() != 1 ||
                split[0].kind != BracketPart::Kind::kFormula)
              formula = "1d6";
            if (!DiceFormula::Parse(formula).ok())
              model.formulas_parse[t] = false;
            ++row.formulas;
            result += "[[" + formula + "]]";
          }
        }
      }
      file += result + " {1}\r\n";
    }
    texts["t" + std::to_string(t) + ".tin"] = file;
    files += "\n  t" + std::to_string(t) + ".tin: " + fuzz::Quoted(file, 400);
    sources.push_back(ReadSourceTable(file));
    FUZZ_CHECK(sources.back().Loads() && sources.back().entries.size() ==
                                             static_cast<std::size_t>(results),
               fuzz::Quoted(file));
  }

  const auto ranges_of = [](const SourceTable& source) {
    ExportTable ranges;
    ranges.title = source.title;
    ranges.die = static_cast<int>(source.entries.size());
    std::vector<float> shares(source.entries.size(), 1.0F);
    const std::vector<DieRange> laid =
        LaidEndToEnd(LargestRemainderWidths(shares, ranges.die));
    for (std::size_t i = 0; i < laid.size(); ++i)
      ranges.rows.push_back({laid[i], source.entries[i].result, 1.0F});
    return ranges;
  };
  const auto read = [&](std::string_view name, const RolledTable& naming) {
    NestedRead given;
    const std::string path = NestedPath(naming.path, name);
    if (name.starts_with("./")) name.remove_prefix(2);
    const auto found = texts.find(name);
    if (found == texts.end()) {
      given.problem = path + ": no such file";
      return given;
    }
    given.table.path = path;
    given.table.identity = found->first;
    given.source = ReadSourceTable(found->second);
    given.table.table = ranges_of(given.source);
    given.has_ranges = true;
    return given;
  };
  TableSet set(read, {}, budget);
  RolledTable root;
  root.path = folder + "/t0.tin";
  root.identity = "t0.tin";
  root.table = ranges_of(sources[0]);
  for (const ExportRow& row : root.table.rows)
    root.widths.push_back(row.range.Width());
  std::vector<std::string> problems;
  const std::optional<std::size_t> added =
      set.Add(std::move(root), sources[0], problems);

  std::vector<int> state(kMostTables);
  std::vector<Walked> walked(kMostTables);
  const Walked web = Walk(model, 0, tables, budget.rolls, state, walked);
  const bool loads = web.height >= 0 &&
                     static_cast<std::size_t>(web.height) <= kDeepestNesting &&
                     web.rolls <= budget.rolls;
  std::string said;
  for (const std::string& problem : problems) said += "\n    " + problem;
  FUZZ_CHECK(added.has_value() == loads,
             std::string(loads ? "refused" : "loaded") + " a set of " +
                 std::to_string(tables) + " tables:" + files + said);
  if (!added) {
    FUZZ_CHECK(!problems.empty(), "refused without a word");
    for (const std::string& problem : problems)
      FUZZ_CHECK(problem.rfind(folder + "/t", 0) == 0 &&
                     problem.find(".tin:") != std::string::npos,
                 problem);
    return 0;
  }
  FUZZ_CHECK(set.MostRolls(*added) == web.rolls,
             std::to_string(set.MostRolls(*added)) + " rolls at most, not " +
                 std::to_string(web.rolls) + files);
  DieRoller roller(input.Byte());
  for (std::size_t row = 0; row < set[*added].widths.size(); ++row) {
    const std::string rolled = set.Rolled(*added, row, roller);
    FUZZ_CHECK(rolled.find("[[") == std::string::npos &&
                   rolled.find("]]") == std::string::npos,
               fuzz::Quoted(rolled) + said);
    FUZZ_CHECK(rolled.size() <= set.MostBytes(*added),
               std::to_string(rolled.size()) + " bytes, more than " +
                   std::to_string(set.MostBytes(*added)) + files);
  }
  return 0;
}
