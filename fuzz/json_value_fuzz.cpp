// The JSON reader on any bytes: either one value, whose nesting stays within
// the reader's bound, whose lines lie inside the file, whose strings are
// UTF-8 and whose numbers are finite, and which written out again reads back
// as the same value; or an error at a line and column inside the file.
#include <cmath>
#include <string>

#include "fuzz/fuzz_support.h"
#include "table/export_formats.h"
#include "table/json_value.h"

namespace {

// Takes the length from the lead byte, rebuilds the code point from the bytes after it and then
// checks its range, so overlong forms, surrogates and codes above 0x10FFFF are refused. An empty
// text passes.
bool IsUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // Length 0 marks a byte that can't begin a character: 0x80 to 0xBF only continue one, 0xC0 and
    // 0xC1 could only begin overlong forms, and 0xF5 upwards would pass 0x10FFFF.
    std::size_t length = lead < 0x80   ? 1
                         : lead < 0xC2 ? 0
                         : lead < 0xE0 ? 2
                         : lead < 0xF0 ? 3
                         : lead < 0xF5 ? 4
                                       : 0;
    if (length == 0 || at + length > text.size()) return false;
    // The mask keeps the lead byte's payload bits. For E2 82 AC the length is 3, the mask 0x0F and
    // the code starts at 2, then grows to 0x82 and 0x20AC.
    char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length: the smallest code that needs that many bytes. E0 80 80 gives 0, below
    // 0x800, and is refused.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    at += length;
  }
  return true;
}

// One instance is passed by reference through the whole recursion: the line bound goes down, the
// greatest depth comes back.
struct Walk {
  int lines;
  int deepest = 0;
};

// Checks the value and writes it out as JSON.
std::string Written(const JsonValue& value, int depth, Walk& walk,
                    std::string_view bytes) {
  // The root is at depth 0 and scalars count too, so [[1]] reaches 2.
  walk.deepest = std::max(walk.deepest, depth);
  FUZZ_CHECK(value.line >= 1 && value.line <= walk.lines,
             std::to_string(value.line) + " in " + fuzz::Quoted(bytes));
  switch (value.kind) {
    case JsonValue::Kind::kNull:
      return "null";
    case JsonValue::Kind::kBool:
      return value.boolean ? "true" : "false";
    case JsonValue::Kind::kNumber: {
      FUZZ_CHECK(std::isfinite(value.number), fuzz::Quoted(bytes));
      char text[32];
      // 17 significant digits are enough for a double to read back as the same value.
      std::snprintf(text, sizeof text, "%.17g", value.number);
      return text;
    }
    case JsonValue::Kind::kString:
      FUZZ_CHECK(IsUtf8(value.text),
                 fuzz::Quoted(value.text) + " from " + fuzz::Quoted(bytes));
      return JsonString(value.text);
    case JsonValue::Kind::kArray: {
      std::string json = "[";
      // A size above 1 means that something already follows the bracket, so the first item gets no
      // comma.
      for (const JsonValue& item : value.items)
        json += (json.size() > 1 ? "," : "") +
                Written(item, depth + 1, walk, bytes);
      return json + "]";
    }
    case JsonValue::Kind::kObject: {
      std::string json = "{";
      for (const JsonMember& member : value.members) {
        FUZZ_CHECK(IsUtf8(member.name), fuzz::Quoted(bytes));
        json += (json.size() > 1 ? "," : "") + JsonString(member.name) + ":" +
                Written(member.value, depth + 1, walk, bytes);
      }
      return json + "}";
    }
  }
  return "";
}

// Lines are left out of the comparison, since the rewritten text is laid out differently. Members
// are compared in order, so a reordered or dropped duplicate name counts as a difference.
bool Same(const JsonValue& a, const JsonValue& b) {
  if (a.kind != b.kind || a.boolean != b.boolean || a.text != b.text ||
      !(a.number == b.number) || a.items.size() != b.items.size() ||
      a.members.size() != b.members.size())
    return false;
  for (std::size_t i = 0; i < a.items.size(); ++i)
    if (!Same(a.items[i], b.items[i])) return false;
  for (std::size_t i = 0; i < a.members.size(); ++i)
    if (a.members[i].name != b.members[i].name ||
        !Same(a.members[i].value, b.members[i].value))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // An upper bound: CR LF counts twice, so "a\r\nb" gives 3.
  const int lines =
      1 + static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n') +
                           std::count(bytes.begin(), bytes.end(), '\r'));
  const JsonDocument document = ParseJson(bytes);
  if (!document.error.empty()) {
    // The column may be one past the last byte, for an error at the end of the input; empty input
    // allows only 1:1.
    FUZZ_CHECK(document.error_line >= 1 && document.error_line <= lines &&
                   document.error_column >= 1 &&
                   static_cast<std::size_t>(document.error_column) <= size + 1,
               std::to_string(document.error_line) + ":" +
                   std::to_string(document.error_column) + " in " +
                   fuzz::Quoted(bytes));
    return 0;
  }
  Walk walk{lines};
  const std::string json = Written(document.root, 0, walk, bytes);
  // The recursion only records the depth, so the bound is checked once it has returned.
  FUZZ_CHECK(walk.deepest <= kJsonDeepestNesting,
             std::to_string(walk.deepest) + " in " + fuzz::Quoted(bytes));
  const JsonDocument again = ParseJson(json);
  FUZZ_CHECK(again.error.empty(), again.error + " in " + fuzz::Quoted(json) +
                                      " written from " + fuzz::Quoted(bytes));
  FUZZ_CHECK(Same(again.root, document.root),
             fuzz::Quoted(json) + " from " + fuzz::Quoted(bytes));
  return 0;
}
