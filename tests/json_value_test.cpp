/*
 * Checks ParseJson by the JsonDocument it returns: malformed texts run through one parameterized
 * test that compares the error and its line, and plain tests walk the tree under root and try the
 * limits on depth and count. An empty error means success. Messages are compared in full, so a
 * rewording in the parser breaks these tests.
 */
#include "table/json_value.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct ErrorCase {
  std::string json;
  int line;
  std::string error;
};

// GoogleTest prints a failing parameter through this operator: only the JSON, quoted and with
// control bytes escaped, so that the line breaks under test stay visible.
std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
  return out << ::testing::PrintToString(c.json);
}

class JsonErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(JsonErrorTest, NamesTheLine) {
  const JsonDocument document = ParseJson(GetParam().json);
  EXPECT_EQ(document.error, GetParam().error);
  EXPECT_EQ(document.error_line, GetParam().line);
}

// Lines count from 1, and CR LF is one break, as is a lone CR. The second row has two CR LF pairs
// before "b" and expects 3; counting each byte would give 5.
INSTANTIATE_TEST_SUITE_P(
    Malformed, JsonErrorTest,
    ::testing::Values(
        ErrorCase{"{\n  \"a\": 1,\n}", 3,
                  "expected a member name in quotes, found \"}\""},
        ErrorCase{"{\r\n\"a\": 1\r\n\"b\": 2}", 3,
                  "expected \",\" or \"}\", found \"\"\""},
        ErrorCase{"{\r\"a\":\r[1 2]}", 3,
                  "expected \",\" or \"]\", found \"2\""},
        ErrorCase{"\n\n{\"a\": \"open", 3, "a string that is never closed"},
        ErrorCase{"{\"a\": \"x\ty\"}", 1,
                  "a control character (byte 0x09) inside a string; write "
                  "it as an escape"},
        ErrorCase{"{\"a\": \"\\q\"}", 1,
                  "an unknown escape inside a string: \"\\\" before \"q\""},
        ErrorCase{"{\"a\": \"\\u12G4\"}", 1,
                  "a \\u escape needs four hexadecimal digits, found \"G\""},
        // A file in another encoding: its texts could not be written back.
        ErrorCase{"{\"a\":\n\"caf\xE9\"}", 2,
                  "invalid UTF-8 (byte 0xE9) inside a string"},
        ErrorCase{"[\"\xED\xA0\x80\"]", 1,
                  "invalid UTF-8 (byte 0xED) inside a string"},
        ErrorCase{"[01]", 1, "a number with a leading zero"},
        ErrorCase{"[1.]", 1, "a number without digits after \".\""},
        ErrorCase{"[-]", 1, "a number without digits"},
        ErrorCase{"[1e400]", 1, "a number beyond the range of numbers"},
        ErrorCase{"[tru]", 1, "expected a value, found \"t\""},
        ErrorCase{"{} {}", 1, "text after the end of the JSON value (\"{\")"},
        ErrorCase{"", 1, "expected a value, found the end of the file"},
        ErrorCase{"\n\n[", 3, "expected a value, found the end of the file"}));

TEST(JsonValueTest, ReadsValuesWithTheirLines) {
  // The text opens with a UTF-8 byte order mark, which must not be an error.
  const JsonDocument document = ParseJson(
      "\xEF\xBB\xBF{\"name\": \"caf\\u00e9 \\ud83d\\ude00 \\ud800!\",\n"
      " \"list\": [true, false, null, -1.5e2],\n"
      " \"raw\": \"\xE2\x82\xAC \xF0\x9F\x98\x80\",\n"
      " \"name\": \"last\", \"esc\": \"\\\"\\\\\\/\\b\\f\\n\\r\\t\"}");
  ASSERT_EQ(document.error, "");
  const JsonValue& root = document.root;
  // A repeated name reads as its last value, as JavaScript reads it.
  ASSERT_NE(root.Find("name"), nullptr);
  EXPECT_EQ(root.Find("name")->text, "last");
  EXPECT_EQ(root.members[0].value.text,
            "caf\xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBD!");
  const JsonValue& list = *root.Find("list");
  EXPECT_EQ(list.line, 2);
  ASSERT_EQ(list.items.size(), 4u);
  EXPECT_TRUE(list.items[0].boolean);
  EXPECT_EQ(list.items[2].kind, JsonValue::Kind::kNull);
  EXPECT_EQ(list.items[3].number, -150);
  EXPECT_EQ(root.Find("esc")->text, "\"\\/\b\f\n\r\t");
  EXPECT_EQ(root.Find("raw")->text, "\xE2\x82\xAC \xF0\x9F\x98\x80");
  EXPECT_EQ(root.Find("missing"), nullptr);
}

TEST(JsonValueTest, NestingAndSizeAreBounded) {
  const auto nested = [](int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  EXPECT_EQ(ParseJson(nested(kJsonDeepestNesting)).error, "");
  EXPECT_EQ(ParseJson(nested(kJsonDeepestNesting + 1)).error,
            "nested deeper than 64 levels");
  // The array itself counts as a value: the loop leaves kJsonMostValues zeros, which with the
  // array is one too many. Cutting the last ",0" brings 100001 values down to 100000, which still
  // parses.
  std::string many = "[0";
  for (std::size_t i = 1; i < kJsonMostValues; ++i) many += ",0";
  EXPECT_EQ(ParseJson(many + "]").error,
            "more than 100000 values, more than "
            "a table's file holds");
  many.erase(many.size() - 2);
  EXPECT_EQ(ParseJson(many + "]").error, "");
}

}  // namespace
