#include "table/import_json.h"

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "table/import_text.h"
#include "table/json_value.h"
#include "table/markup_text.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"

namespace {

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f") == std::string_view::npos;
}

// The words of a text with one blank between them, as HTML shows a text.
std::string Collapsed(std::string_view text) {
  std::string words;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
      blank = !words.empty();
      continue;
    }
    if (blank) words += ' ';
    blank = false;
    words += c;
  }
  return words;
}

// Folds a missing member and one of another kind into nullptr, so that a caller needs a single
// test before it reads the text.
const JsonValue* StringMember(const JsonValue& object, std::string_view name) {
  const JsonValue* member = object.Find(name);
  return member && member->kind == JsonValue::Kind::kString ? member : nullptr;
}

// A field of the result as plain text, its enrichers as their labels; ""
// when it is missing or blank.
std::string Field(const JsonValue& result, std::string_view name, bool html) {
  const JsonValue* field = StringMember(result, name);
  if (!field || IsBlank(field->text)) return "";
  const std::string labels = EnricherLabels(field->text);
  return DecodeText(html ? HtmlPlainText(labels) : labels, Encoding::kUtf8);
}

// Version 13 gives a name and a description, each optional; earlier
// versions a text, in HTML. A description that only repeats the name (as
// this program's own export writes it) adds nothing.
std::string ResultText(const JsonValue& result) {
  const std::string name = Field(result, "name", false);
  const std::string description = Field(result, "description", true);
  if (!IsBlank(name)) {
    if (IsBlank(description) || description == Collapsed(name)) return name;
    const std::string shown = TrimRight(name);
    return shown + (shown.back() == ':' ? " " : ": ") + description;
  }
  if (std::string text = Field(result, "text", true); !text.empty())
    return text;
  return description;
}

bool IsWholeInt(const JsonValue& value) {
  return value.kind == JsonValue::Kind::kNumber &&
         std::nearbyint(value.number) == value.number &&
         value.number >= INT_MIN && value.number <= INT_MAX;
}

// Goes through an integer because std::to_string prints the double 5 as "5.000000". Pre: IsWhole()
// holds, so the number fits a long long.
std::string Whole(double number) {
  return std::to_string(static_cast<long long>(number));
}

// The result's "range", or what is wrong with it; none when it has none.
std::string ReadRange(const JsonValue& result, std::optional<DieRange>& read) {
  const JsonValue* range = result.Find("range");
  if (!range || range->kind == JsonValue::Kind::kNull) return "";
  if (range->kind != JsonValue::Kind::kArray || range->items.size() != 2 ||
      !IsWholeInt(range->items[0]) || !IsWholeInt(range->items[1]))
    return "its range does not read as [low, high] in whole numbers";
  const DieRange ends{static_cast<int>(range->items[0].number),
                      static_cast<int>(range->items[1].number)};
  if (ends.high < ends.low)
    return "its range [" + Whole(ends.low) + ", " + Whole(ends.high) +
           "] ends below its start";
  read = ends;
  return "";
}

// The result's "weight" as its shares, else its range's width.
std::string ReadShares(const JsonValue& result, ImportedEntry& entry) {
  const JsonValue* weight = result.Find("weight");
  const bool number = weight && weight->kind == JsonValue::Kind::kNumber;
  if (number &&
      std::fabs(weight->number) <= std::numeric_limits<float>::max()) {
    entry.shares = static_cast<float>(weight->number);
    return "";
  }
  if (entry.range) {
    entry.shares = static_cast<float>(entry.range->Width());
    return "";
  }
  if (number) return "has a weight beyond the numbers the program holds";
  if (weight && weight->kind != JsonValue::Kind::kNull)
    return "has a weight that is not a number";
  return "has no weight and no range";
}

// The results as they are read, each kept only as its entry.
class Results {
 public:
  // Returns false at the first result past the most that a table holds.
  bool Take(JsonValue&& result, std::size_t place) {
    // A repeated "results" counts as its last, as JavaScript reads it.
    if (place == 0) {
      entries_.clear();
      problems_.clear();
    }
    if (place >= static_cast<std::size_t>(kMostImportedResults)) {
      past_limit_line_ = result.line;
      return false;
    }
    const std::string named = "result " + std::to_string(place + 1);
    if (result.kind != JsonValue::Kind::kObject) {
      problems_.push_back({result.line, named + " is not an object"});
      return true;
    }
    ImportedEntry entry;
    entry.text = ResultText(result);
    entry.line = result.line;
    if (std::string problem = ReadRange(result, entry.range);
        !problem.empty()) {
      problems_.push_back({result.Find("range")->line, named + ": " + problem});
      return true;
    }
    if (std::string problem = ReadShares(result, entry); !problem.empty()) {
      const JsonValue* weight = result.Find("weight");
      problems_.push_back(
          {weight ? weight->line : result.line, named + " " + problem});
      return true;
    }
    entries_.push_back(std::move(entry));
    return true;
  }

  std::vector<ImportedEntry> entries_;
  std::vector<ImportProblem> problems_;
  int past_limit_line_ = 0;
};

}  // namespace

ImportedTable ReadFoundryTable(std::string_view bytes,
                               std::string_view fallback_title) {
  ImportedTable table;
  // Refused, as the parser refuses it, before a byte is decoded: a
  // replaced byte takes three.
  if (bytes.size() > kJsonMostBytes) {
    table.problems.push_back({0, ParseJson(bytes).error});
    return table;
  }
  std::string decoded;
  // Each text is composed once the JSON is read (ResultText, the title).
  const std::string_view text =
      ReadUtf8Text(bytes, table.notes, decoded, Composing::kLater);
  Results results;
  const JsonItemTaker taker{"results",
                            [&results](JsonValue&& result, std::size_t place) {
                              return results.Take(std::move(result), place);
                            }};
  const JsonDocument document = ParseJson(text, &taker);
  if (!document.error.empty()) {
    table.problems.push_back(
        {document.error_line, document.error_line == 0
                                  ? document.error
                                  : "malformed JSON at column " +
                                        std::to_string(document.error_column) +
                                        ": " + document.error});
    return table;
  }
  if (document.stopped) {
    table.problems.push_back(
        {results.past_limit_line_, "the table has more than " +
                                       std::to_string(kMostImportedResults) +
                                       " results, more than a table holds"});
    return table;
  }
  const JsonValue& root = document.root;
  if (root.kind != JsonValue::Kind::kObject) {
    table.problems.push_back(
        {root.line, "the JSON holds no roll table: it is not an object"});
    return table;
  }
  const JsonValue* name = StringMember(root, "name");
  table.title = name && !IsBlank(name->text)
                    ? DecodeText(name->text, Encoding::kUtf8)
                    : std::string(fallback_title);
  if (const JsonValue* formula = StringMember(root, "formula");
      formula && !IsBlank(formula->text)) {
    table.formula = TrimRight(TrimLeft(formula->text));
    table.formula_line = formula->line;
  }

  const JsonValue* list = root.Find("results");
  if (!list || list->kind != JsonValue::Kind::kArray ||
      (results.entries_.empty() && results.problems_.empty())) {
    table.problems.push_back(
        {list ? list->line : root.line,
         "the table has no results: \"results\" is no list of results"});
    return table;
  }
  table.problems = std::move(results.problems_);
  if (table.problems.empty()) table.entries = std::move(results.entries_);
  return table;
}
