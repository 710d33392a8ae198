// A JSON document (RFC 8259) read into values that keep the line they start
// on, so that a reader of another tool's file can say where a problem is.
#pragma once

#include <cstddef>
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

// Outside input is bounded: nesting deeper than this, or more values than
// that, is refused rather than followed into the memory of the machine.
inline constexpr int kJsonDeepestNesting = 64;
inline constexpr std::size_t kJsonMostValues = 100000;

struct JsonDocument {
  JsonValue root;
  std::string error;  // "" when the bytes are one JSON value
  int error_line = 0;
};

// Reads the bytes, which may start with a UTF-8 byte-order mark. A string
// that is not UTF-8 is an error; a lone surrogate escape reads as U+FFFD.
JsonDocument ParseJson(std::string_view bytes);
