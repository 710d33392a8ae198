#include "table/import_json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "table/json_value.h"
#include "table/markup_text.h"
#include "toolkit/text.h"

namespace {

// Whole numbers a double holds exactly.
constexpr double kLargestWhole = 9007199254740992.0;

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f") == std::string_view::npos;
}

const JsonValue* StringMember(const JsonValue& object, std::string_view name) {
  const JsonValue* member = object.Find(name);
  return member && member->kind == JsonValue::Kind::kString ? member : nullptr;
}

std::string ResultText(const JsonValue& result) {
  if (const JsonValue* name = StringMember(result, "name");
      name && !IsBlank(name->text))
    return DecodeText(name->text, Encoding::kUtf8);
  for (const char* field : {"text", "description"})
    if (const JsonValue* html = StringMember(result, field);
        html && !IsBlank(html->text))
      return DecodeText(HtmlPlainText(html->text), Encoding::kUtf8);
  return "";
}

struct Range {
  double low = 0;
  double high = 0;
};

bool IsWhole(const JsonValue& value) {
  return value.kind == JsonValue::Kind::kNumber &&
         std::nearbyint(value.number) == value.number &&
         std::fabs(value.number) <= kLargestWhole;
}

std::optional<Range> RangeOf(const JsonValue& result) {
  const JsonValue* range = result.Find("range");
  if (!range || range->kind != JsonValue::Kind::kArray ||
      range->items.size() != 2 || !IsWhole(range->items[0]) ||
      !IsWhole(range->items[1]) ||
      range->items[0].number > range->items[1].number)
    return std::nullopt;
  return Range{range->items[0].number, range->items[1].number};
}

std::string Whole(double number) {
  return std::to_string(static_cast<long long>(number));
}

struct ReadResult {
  ImportedEntry entry;
  std::optional<Range> range;
};

}  // namespace

ImportedTable ReadFoundryTable(std::string_view bytes,
                               std::string_view fallback_title) {
  return ReadFoundryTable(ParseJson(bytes), fallback_title);
}

ImportedTable ReadFoundryTable(const JsonDocument& document,
                               std::string_view fallback_title) {
  ImportedTable table;
  if (!document.error.empty()) {
    table.problems.push_back(
        {document.error_line, "malformed JSON: " + document.error});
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

  const JsonValue* results = root.Find("results");
  if (!results || results->kind != JsonValue::Kind::kArray ||
      results->items.empty()) {
    table.problems.push_back(
        {results ? results->line : root.line,
         "the table has no results: \"results\" is no list of results"});
    return table;
  }
  std::vector<ReadResult> read;
  bool all_ranged = true;
  for (std::size_t i = 0; i < results->items.size(); ++i) {
    const JsonValue& result = results->items[i];
    const std::string named = "result " + std::to_string(i + 1);
    if (result.kind != JsonValue::Kind::kObject) {
      table.problems.push_back({result.line, named + " is not an object"});
      continue;
    }
    ReadResult& taken = read.emplace_back();
    taken.entry.text = ResultText(result);
    taken.entry.line = result.line;
    taken.range = RangeOf(result);
    all_ranged = all_ranged && taken.range.has_value();
    const JsonValue* weight = result.Find("weight");
    if (weight && weight->kind != JsonValue::Kind::kNull) {
      if (weight->kind != JsonValue::Kind::kNumber) {
        table.problems.push_back(
            {weight->line, named + " has a weight that is not a number"});
        continue;
      }
      if (std::fabs(weight->number) > std::numeric_limits<float>::max()) {
        table.problems.push_back(
            {weight->line,
             named + " has a weight beyond the numbers the program holds"});
        continue;
      }
      taken.entry.shares = static_cast<float>(weight->number);
      continue;
    }
    if (!taken.range) {
      const JsonValue* range = result.Find("range");
      std::string message = named + " has no weight, and ";
      if (!range)
        message += "no range";
      else if (range->kind == JsonValue::Kind::kArray &&
               range->items.size() == 2 && IsWhole(range->items[0]) &&
               IsWhole(range->items[1]))
        message += "its range [" + Whole(range->items[0].number) + ", " +
                   Whole(range->items[1].number) +
                   "] does not read: it ends below its start";
      else
        message += "its range does not read as [low, high] in whole numbers";
      table.problems.push_back({range ? range->line : result.line, message});
      continue;
    }
    const double width = taken.range->high - taken.range->low + 1;
    taken.entry.shares = static_cast<float>(width);
  }
  if (!table.problems.empty()) return table;
  if (all_ranged)
    std::stable_sort(read.begin(), read.end(),
                     [](const ReadResult& a, const ReadResult& b) {
                       return a.range->low < b.range->low;
                     });
  for (ReadResult& taken : read)
    table.entries.push_back(std::move(taken.entry));
  return table;
}
