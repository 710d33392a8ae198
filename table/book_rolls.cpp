/*
 * Carries a book's tables as lines of text, reads them back and rolls them. BookRollData writes a
 * head line, then a "table" line for each table with its "row" lines after it; ReadBookRollData
 * undoes this and gives tables only when their ranges exactly fill their dice. BookRolls keeps
 * such tables: Start begins a run under a table's id, each Next draws one result from that run,
 * and BookDrawJson writes the draw as JSON. Start must succeed for an id before Next can draw on
 * it, and runs on different ids share the tables but neither dice nor web.
 */
#include "table/book_rolls.h"

#include <charconv>
#include <optional>
#include <utility>

#include "table/dice_curves.h"

namespace {

// The reader compares the whole first line with this, so data with another number is refused at
// once.
constexpr std::string_view kDataHead = "dicewright-book 1";
// A die's values are ints.
constexpr std::int64_t kMostValues = 2147483647;

// The bytes a field may not hold as they are, each written as "\xHH".
bool Escaped(char c) {
  // Tabs and line feeds part the fields and lines, and a backslash opens an escape. "<" is here
  // because the page holds the data inside a script element, which a text with "</script>" would
  // end early.
  return c == '\\' || c == '\t' || c == '\n' || c == '\r' || c == '<' ||
         c == '>' || c == '&';
}

// The tab goes before the field, so an empty field still counts when the line is split. The text
// "<b" is written as "\x3Cb".
void AppendField(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '\t';
  for (const char c : text) {
    if (!Escaped(c)) {
      out += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
}

void AppendNumber(std::string& out, std::int64_t number) {
  out += '\t';
  out += std::to_string(number);
}

// Capitals only, as AppendField writes them; "\x3c" is a bad escape.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The fields of a line, their escapes undone; nothing when one is bad.
std::optional<std::vector<std::string>> Fields(std::string_view line) {
  // Splitting and unescaping are one pass, so a tab written as "\x09" lands inside its field and
  // does not begin a new one.
  std::vector<std::string> fields(1);
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c != '\\') {
      fields.back() += c;
    } else {
      // An escape is four characters long, so its last one, at `at + 3`, must still be in the
      // line.
      if (at + 3 >= line.size() || line[at + 1] != 'x') return std::nullopt;
      const int high = HexDigit(line[at + 2]);
      const int low = HexDigit(line[at + 3]);
      if (high < 0 || low < 0) return std::nullopt;
      fields.back() += static_cast<char>(high * 16 + low);
      at += 3;
    }
  }
  return fields;
}

// The whole text must be the number: from_chars stops at the first other character, and without
// the check of `end` "12a" would read as 12. An empty text, a leading "+" and a number too large
// give nothing.
std::optional<std::int64_t> Number(const std::string& text) {
  std::int64_t number = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return number;
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || c == '<') {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// The source that the web reads a table's brackets from: its texts and
// lines, as the reader gave them.
SourceTable SourceOf(const RolledTable& table) {
  SourceTable source;
  source.title = table.table.title;
  for (std::size_t row = 0; row < table.table.rows.size(); ++row) {
    SourceEntry entry;
    entry.result = table.table.rows[row].text;
    entry.line = row < table.lines.size() ? table.lines[row] : 0;
    source.entries.push_back(std::move(entry));
  }
  return source;
}

// What makes the table no table that the draws can roll, "" for none: the
// draws take every value of the die or the dice to the row whose range holds
// it, so the ranges must follow each other over exactly those values, each
// as wide as its width says.
std::string WhyItDoesNotRoll(const RolledTable& rolled) {
  // Walks the rows with `next`, the count of values already covered. On a d6, the ranges 1-2 and
  // 3-6 with widths 2 and 4 take it from 0 to 2 to 6, which is the count. Ranges 1-2 and 4-6 fail
  // at the second row, where value(2) is 3. There must be a width for each row.
  const std::vector<ExportRow>& rows = rolled.table.rows;
  if (rows.empty()) return "has no results";
  // A die's values are 1 to the die; the dice's are as few as 6,561.
  std::vector<int> values;
  if (rolled.dice) values = CurveValues(*rolled.dice);
  // Positions count from 0. A die's value is the position plus 1; dice take theirs from the list,
  // so values that the dice cannot give leave no gap in the positions.
  const auto value = [&](std::int64_t position) {
    return rolled.dice ? values[static_cast<std::size_t>(position)]
                       : position + 1;
  };
  const std::int64_t count =
      rolled.dice ? static_cast<std::int64_t>(values.size()) : rolled.table.die;
  std::int64_t next = 0;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const std::int64_t width = rolled.widths[row];
    // The order matters: the first two tests keep `next` and `next + width - 1` below the count
    // before value() uses them as an index.
    if (width < 1 || count - next < width ||
        rows[row].range.low != value(next) ||
        rows[row].range.high != value(next + width - 1))
      return "has ranges that do not follow each other over its dice";
    next += width;
  }
  if (next != count) return "has ranges that do not fill its dice";
  return "";
}

}  // namespace

std::string BookRollData(const std::vector<BookRollTable>& tables) {
  std::string data(kDataHead);
  data += '\n';
  for (const BookRollTable& book_table : tables) {
    const RolledTable& table = book_table.rolled;
    data += "table";
    AppendField(data, book_table.id);
    // The field is "n", "r", "nr" or empty; the reader looks for each letter by itself.
    AppendField(data, std::string(book_table.named ? "n" : "") +
                          (book_table.nested ? "r" : ""));
    AppendField(data, table.path);
    AppendField(data, table.table.title);
    AppendNumber(data, table.table.die);
    AppendField(data, table.dice ? table.dice->formula : "");
    data += '\n';
    for (std::size_t row = 0; row < table.table.rows.size(); ++row) {
      const ExportRow& result = table.table.rows[row];
      data += "row";
      AppendNumber(data, result.range.low);
      AppendNumber(data, result.range.high);
      // A missing width is written as 0, which the reader refuses as a bad range. A missing line
      // number is also 0, and that is accepted.
      AppendNumber(data, row < table.widths.size() ? table.widths[row] : 0);
      AppendNumber(data, row < table.lines.size() ? table.lines[row] : 0);
      AppendField(data, result.text);
      data += '\n';
    }
  }
  return data;
}

// One bad line or table makes the whole result empty. A head line with no tables gives an empty
// result too, and `problem` is not touched on success, so clear it before the call to tell the two
// apart.
std::vector<BookRollTable> ReadBookRollData(std::string_view data,
                                            std::string& problem) {
  std::vector<BookRollTable> tables;
  std::size_t line_number = 0;
  const auto fail = [&](const std::string& why) {
    problem =
        "line " + std::to_string(line_number) + " of the tables' data " + why;
    return std::vector<BookRollTable>();
  };
  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t end = data.find('\n', at);
    if (end == std::string_view::npos) end = data.size();
    const std::string_view line = data.substr(at, end - at);
    at = end + 1;
    ++line_number;
    if (line_number == 1) {
      if (line != kDataHead)
        return fail("is not \"" + std::string(kDataHead) + "\"");
      continue;
    }
    // Blank lines are skipped but counted, so the line number in a message stays right.
    if (line.empty()) continue;
    const std::optional<std::vector<std::string>> fields = Fields(line);
    if (!fields) return fail("has a bad escape");
    const std::vector<std::string>& field = *fields;
    // The field counts include the word at the front: "table" and its six fields, "row" and its
    // five.
    if (field[0] == "table" && field.size() == 7) {
      BookRollTable& table = tables.emplace_back();
      table.id = field[1];
      table.named = field[2].find('n') != std::string::npos;
      table.nested = field[2].find('r') != std::string::npos;
      table.rolled.path = field[3];
      table.rolled.identity = field[3];
      table.rolled.table.title = field[4];
      const std::optional<std::int64_t> die = Number(field[5]);
      if (!die || *die < 1 || *die > kMostValues) return fail("has a bad die");
      table.rolled.table.die = static_cast<int>(*die);
      if (!field[6].empty()) {
        std::string error;
        table.rolled.dice = ParseCurveDice(field[6], error);
        if (!table.rolled.dice) return fail("has bad dice: " + error);
        table.rolled.table.dice_name = field[6];
      }
    } else if (field[0] == "row" && field.size() == 6 && !tables.empty()) {
      // A row belongs to the last "table" line before it; one that comes before any table is
      // refused below.
      const std::optional<std::int64_t> low = Number(field[1]);
      const std::optional<std::int64_t> high = Number(field[2]);
      const std::optional<std::int64_t> width = Number(field[3]);
      const std::optional<std::int64_t> result_line = Number(field[4]);
      if (!low || !high || !width || !result_line || *low > *high ||
          *width < 1 || *high > kMostValues)
        return fail("has a bad range");
      RolledTable& table = tables.back().rolled;
      ExportRow row;
      row.range.low = static_cast<int>(*low);
      row.range.high = static_cast<int>(*high);
      row.text = field[5];
      // Row, width and line are added together, so the three lists stay equally long and one index
      // serves them all.
      table.table.rows.push_back(std::move(row));
      table.widths.push_back(static_cast<int>(*width));
      table.lines.push_back(static_cast<int>(*result_line));
    } else {
      return fail("is neither a table nor a result");
    }
  }
  // Empty data never enters the loop, so no line was there to compare with the head.
  if (line_number == 0) return fail("is missing");
  // The ranges can be judged only now, because nothing in a "table" line says how many rows will
  // follow.
  for (const BookRollTable& table : tables) {
    const std::string why = WhyItDoesNotRoll(table.rolled);
    if (!why.empty()) {
      problem =
          "the table " + table.rolled.path + " of the tables' data " + why;
      return {};
    }
  }
  return tables;
}

// Error, text, ids and titles go through AppendJsonString; the numbers are written bare. A draw
// that failed has the same members as any other, with its reason in "error".
std::string BookDrawJson(const BookDraw& draw) {
  std::string json = "{\"error\":";
  AppendJsonString(json, draw.error);
  json += ",\"value\":" + std::to_string(draw.value) +
          ",\"row\":" + std::to_string(draw.row) + ",\"text\":";
  AppendJsonString(json, draw.text);
  json += ",\"chain\":[";
  for (std::size_t i = 0; i < draw.chain.size(); ++i) {
    const BookDraw::Step& step = draw.chain[i];
    if (i > 0) json += ',';
    json += "{\"id\":";
    AppendJsonString(json, step.id);
    json += ",\"title\":";
    AppendJsonString(json, step.title);
    json += ",\"value\":" + std::to_string(step.value) +
            ",\"row\":" + std::to_string(step.row) +
            ",\"depth\":" + std::to_string(step.depth) + "}";
  }
  return json + "]}";
}

// Both maps hold indexes into `tables_`, which must therefore keep its order. Start finds a table
// by id only if it is `named`, and a nested name finds one by path only if it is `nested`; a table
// can be both.
BookRolls::BookRolls(std::vector<BookRollTable> tables)
    : tables_(std::move(tables)) {
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    if (tables_[i].named) by_id_.emplace(tables_[i].id, i);
    if (tables_[i].nested) by_path_.emplace(tables_[i].rolled.path, i);
  }
}

// The run is built aside and stored only at the end, so a Start that fails leaves an earlier run
// on the same id as it was, and one that succeeds replaces it.
bool BookRolls::Start(std::string_view id, std::uint64_t seed, bool unique,
                      std::string& error) {
  const auto found = by_id_.find(id);
  if (found == by_id_.end()) {
    error = "the book has no table \"" + std::string(id) + "\"";
    return false;
  }
  // Each run has a web of its own, as each roll on the command line has:
  // a table named twice is then rolled in the same form as there.
  Run run;
  // The web asks this function for each nested table it needs. It captures `this`, so the
  // BookRolls must stay where it is while its runs are in use.
  run.set = std::make_unique<TableSet>(
      [this](std::string_view name, const RolledTable& naming) {
        NestedRead read;
        const std::string path = NestedPath(naming.path, name);
        const auto nested = by_path_.find(path);
        if (nested == by_path_.end()) {
          // The lookup never leaves the book: a path without a nested table becomes a problem for
          // the web to report.
          read.problem = path + " is not in the book";
          return read;
        }
        read.table = tables_[nested->second].rolled;
        read.source = SourceOf(read.table);
        read.has_ranges = true;
        return read;
      });
  const RolledTable& table = tables_[found->second].rolled;
  std::vector<std::string> problems;
  const std::optional<std::size_t> number =
      run.set->Add(table, SourceOf(table), problems);
  if (!number) {
    // Only the first problem is told, or a general sentence when the web gave none.
    error = problems.empty() ? "the table does not roll" : problems.front();
    return false;
  }
  run.table = *number;
  run.roller = DieRoller(seed);
  run.unique = unique;
  // The draws are made from the set's own table, not from `tables_`. The set is held by a
  // unique_ptr, so it stays at its address when the run is moved into `runs_`.
  run.draws = std::make_unique<ResultDraws>((*run.set)[run.table], unique);
  runs_.insert_or_assign(std::string(id), std::move(run));
  return true;
}

BookDraw BookRolls::Next(std::string_view id) {
  BookDraw draw;
  const auto found = runs_.find(id);
  if (found == runs_.end()) {
    draw.error = "no draws begun on \"" + std::string(id) + "\"";
    return draw;
  }
  Run& run = found->second;
  const RolledTable& table = (*run.set)[run.table];
  // In a unique run each draw uses up one row, so a table of 6 rows gives 6 draws and the seventh
  // call gets this error. It is tested before the dice are touched, so further calls change
  // nothing.
  if (run.unique && run.drawn == table.table.rows.size()) {
    draw.error =
        "each of its " + std::to_string(run.drawn) + " results has been drawn";
    return draw;
  }
  const ResultDraws::Draw next = run.draws->Next(run.roller);
  ++run.drawn;
  draw.value = next.value;
  draw.row = next.row;
  std::vector<NestedRoll> chain;
  // The nested rolls use the same roller right after the table's own draw. Changing this order
  // would change what a given seed rolls.
  draw.text = run.set->Rolled(run.table, next.row, run.roller, &chain);
  for (const NestedRoll& roll : chain) {
    const RolledTable& nested = (*run.set)[roll.table];
    BookDraw::Step step;
    // The set numbers its tables in its own way, so the section's id is found again by path. Where
    // no nested table has that path, the step keeps its id unset.
    if (const auto section = by_path_.find(nested.path);
        section != by_path_.end())
      step.id = tables_[section->second].id;
    step.title = nested.table.title;
    step.value = roll.value;
    step.row = roll.row;
    step.depth = roll.depth;
    draw.chain.push_back(std::move(step));
  }
  return draw;
}
