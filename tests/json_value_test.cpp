#include "table/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct ErrorCase {
  std::string json;
  int line;
  int column;
  std::string error;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
  return out << ::testing::PrintToString(c.json);
}

class JsonErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(JsonErrorTest, NamesTheLineAndColumn) {
  const JsonDocument document = ParseJson(GetParam().json);
  EXPECT_EQ(document.error, GetParam().error);
  EXPECT_EQ(document.error_line, GetParam().line);
  EXPECT_EQ(document.error_column, GetParam().column);
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, JsonErrorTest,
    ::testing::Values(
        ErrorCase{"{\n  \"a\": 1,\n}", 3, 1,
                  "expected a member name in quotes, found \"}\""},
        ErrorCase{"{\r\n\"a\": 1\r\n\"b\": 2}", 3, 1,
                  "expected \",\" or \"}\", found \"\"\""},
        ErrorCase{"{\r\"a\":\r[1 2]}", 3, 4,
                  "expected \",\" or \"]\", found \"2\""},
        // Columns count characters, not bytes.
        ErrorCase{"[\"caf\xC3\xA9\" \"\xE2\x82\xAC\"]", 1, 9,
                  "expected \",\" or \"]\", found \"\"\""},
        ErrorCase{"\n\n{\"a\": \"open", 3, 7, "a string that is never closed"},
        ErrorCase{"{\"a\": \"x\ty\"}", 1, 9,
                  "a control character (byte 0x09) inside a string; write "
                  "it as an escape"},
        ErrorCase{"{\"a\": \"\\q\"}", 1, 9,
                  "an unknown escape inside a string: \"\\\" before \"q\""},
        ErrorCase{"{\"a\": \"\\u12G4\"}", 1, 12,
                  "a \\u escape needs four hexadecimal digits, found \"G\""},
        // Bytes that are not UTF-8 are the reader's to replace and note
        // before the JSON is read.
        ErrorCase{"{\"a\":\n\"caf\xE9\"}", 2, 5,
                  "invalid UTF-8 (byte 0xE9) inside a string"},
        ErrorCase{"[\"\xED\xA0\x80\"]", 1, 3,
                  "invalid UTF-8 (byte 0xED) inside a string"},
        ErrorCase{"[01]", 1, 4, "a number with a leading zero"},
        ErrorCase{"[1.]", 1, 4, "a number without digits after \".\""},
        ErrorCase{"[-]", 1, 3, "a number without digits"},
        ErrorCase{"[1, 1e400]", 1, 5, "a number beyond the range of numbers"},
        ErrorCase{"[-1" + std::string(400, '0') + "]", 1, 2,
                  "a number beyond the range of numbers"},
        ErrorCase{"[0." + std::string(400, '0') + "1e800]", 1, 2,
                  "a number beyond the range of numbers"},
        ErrorCase{"[tru]", 1, 2, "expected a value, found \"t\""},
        ErrorCase{"{} {}", 1, 4,
                  "text after the end of the JSON value (\"{\")"},
        ErrorCase{"", 1, 1, "expected a value, found the end of the file"},
        ErrorCase{"\n\n[", 3, 2,
                  "expected a value, found the end of the file"}));

// As RFC 8259 readers do, a number below the smallest a double holds is 0;
// the smallest ones it holds are kept.
TEST(JsonValueTest, ANumberTooSmallToHoldIsZero) {
  const JsonDocument document =
      ParseJson("[1e-400, -1e-400, 4e-320, 1" + std::string(400, '0') +
                "e-800, 0.5e-323]");
  ASSERT_EQ(document.error, "");
  ASSERT_EQ(document.root.items.size(), 5u);
  EXPECT_EQ(document.root.items[0].number, 0);
  EXPECT_TRUE(std::signbit(document.root.items[1].number));
  EXPECT_EQ(document.root.items[2].number, 4e-320);
  EXPECT_EQ(document.root.items[3].number, 0);
  EXPECT_EQ(document.root.items[4].number, 4.9406564584124654e-324);
}

TEST(JsonValueTest, ReadsValuesWithTheirLines) {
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

TEST(JsonValueTest, NestingAndSizeAreBoundedButNotTheCountOfValues) {
  const auto nested = [](int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  EXPECT_EQ(ParseJson(nested(kJsonDeepestNesting)).error, "");
  const JsonDocument deep = ParseJson(nested(kJsonDeepestNesting + 1));
  EXPECT_EQ(deep.error, "nested deeper than 64 levels");
  EXPECT_EQ(deep.error_column, kJsonDeepestNesting + 1);
  std::string many = "[0";
  for (int i = 1; i < 300000; ++i) many += ",0";
  const JsonDocument read = ParseJson(many + "]");
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.root.items.size(), 300000u);
  std::string large = many + "]";
  large.resize(kJsonMostBytes + 1, ' ');
  const JsonDocument refused = ParseJson(large);
  EXPECT_EQ(refused.error,
            "the file is larger than 128 MiB, more than a table's file holds");
  EXPECT_EQ(refused.error_line, 0);
}

// The taker is handed the items of the root's one array, in order and with
// their lines, and none is kept; it can stop the reading before the rest of
// the file, even a malformed rest.
TEST(JsonValueTest, TheItemsOfTheRootsArrayAreHandedOver) {
  std::vector<std::string> taken;
  const auto take = [&](JsonValue&& item, std::size_t place) {
    taken.push_back(
        std::to_string(place) + "@" + std::to_string(item.line) + ":" +
        (item.kind == JsonValue::Kind::kString ? item.text : "other"));
    return item.text != "stop";
  };
  const JsonItemTaker taker{"results", take};
  const JsonDocument document = ParseJson(
      "{\"name\": \"T\", \"inner\": {\"results\": [\"kept\"]},\n"
      "\"results\": [\"a\",\n{\"b\": [1]}],\n\"formula\": \"1d6\"}",
      &taker);
  ASSERT_EQ(document.error, "");
  EXPECT_FALSE(document.stopped);
  EXPECT_EQ(taken, (std::vector<std::string>{"0@2:a", "1@3:other"}));
  ASSERT_NE(document.root.Find("results"), nullptr);
  EXPECT_EQ(document.root.Find("results")->kind, JsonValue::Kind::kArray);
  EXPECT_TRUE(document.root.Find("results")->items.empty());
  EXPECT_EQ(document.root.Find("inner")->Find("results")->items.size(), 1u);
  EXPECT_EQ(document.root.Find("formula")->text, "1d6");

  taken.clear();
  const JsonDocument stopped =
      ParseJson("{\"results\": [\"a\", \"stop\", \"c\", oops", &taker);
  EXPECT_EQ(stopped.error, "");
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(taken, (std::vector<std::string>{"0@1:a", "1@1:stop"}));

  taken.clear();
  const JsonDocument malformed =
      ParseJson("{\"results\": [\"a\" \"b\"]}", &taker);
  EXPECT_EQ(malformed.error, "expected \",\" or \"]\", found \"\"\"");
  EXPECT_EQ(malformed.error_column, 18);
}

}  // namespace
