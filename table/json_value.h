// A JSON document (RFC 8259) read into values that keep the line they start
// on, so that a reader of another tool's file can say where a problem is.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct JsonMember;

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // a string's UTF-8, escapes undone
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;  // in file order
  int line = 0;

  // The member of that name, the last one when the name repeats (as
  // JavaScript reads it); nullptr when there is none or this is no object.
  const JsonValue* Find(std::string_view name) const;
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

// Outside input is bounded by its size and its nesting, not by how many
// values it holds: a file larger than this, or nesting deeper than that, is
// refused rather than followed into the memory of the machine. A table of
// 100,000 results, each with its fields, images and flags, fits.
inline constexpr std::size_t kJsonMostBytes = std::size_t{128} << 20;
inline constexpr int kJsonDeepestNesting = 64;

struct JsonDocument {
  JsonValue root;
  std::string error;     // "" when the bytes are one JSON value
  int error_line = 0;    // 0 for the file as a whole
  int error_column = 0;  // in characters, from 1
  // The reading stopped where an item taker asked it to.
  bool stopped = false;
};

// The items of one array of the root object, handed over one at a time as
// they are read and never kept, so that a long list is not held whole: the
// array that is the value of the root's member `member`. `take` is given
// each item and its place in the array (a repeated member starts again
// from 0), and returns false to stop the reading after it. The root keeps
// that member as an array without items.
struct JsonItemTaker {
  std::string_view member;
  std::function<bool(JsonValue&& item, std::size_t place)> take;
};

// Reads the bytes, which may start with a UTF-8 byte-order mark. A string
// that is not UTF-8 is an error; a lone surrogate escape reads as U+FFFD. A
// number too small for a double reads as 0, one too large is an error.
JsonDocument ParseJson(std::string_view bytes,
                       const JsonItemTaker* taker = nullptr);
