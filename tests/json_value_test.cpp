/*
 * Holds ParseJson to fixed answers and then to those of Python's json module. The fixed cases pin
 * the message, line and column of malformed text, the values and lines of good text, the bounds on
 * nesting and size, and the handing over of a root array's items to a taker. The comparison at the
 * end writes reference cases to scratch files, adds the corpus and fixture files, and gives them
 * all to one run of a Python script. Dumped puts our values in the script's form, so each file
 * comes down to comparing two lines of text.
 */
#include "table/json_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace {

struct ErrorCase {
  std::string json;
  int line;
  int column;
  std::string error;
};

// Escapes the JSON, as the line ends and bad bytes in it would otherwise garble the test's output.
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
  // The fourth number is a 1 with 400 zeros and the exponent -800, thus 1e-400. Neither its digits
  // nor its exponent can be judged alone: the digits by themselves would be beyond a double.
  const JsonDocument document =
      ParseJson("[1e-400, -1e-400, 4e-320, 1" + std::string(400, '0') +
                "e-800, 0.5e-323]");
  ASSERT_EQ(document.error, "");
  ASSERT_EQ(document.root.items.size(), 5u);
  EXPECT_EQ(document.root.items[0].number, 0);
  // The sign is asked for directly, since -0 compares equal to 0.
  EXPECT_TRUE(std::signbit(document.root.items[1].number));
  EXPECT_EQ(document.root.items[2].number, 4e-320);
  EXPECT_EQ(document.root.items[3].number, 0);
  // 0.5e-323 is 5e-324, which rounds to the smallest value above 0 that a double holds.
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
  // Both members called "name" stay in members, in the file's order; it is Find that picks the
  // last.
  EXPECT_EQ(root.members[0].value.text,
            "caf\xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBD!");
  const JsonValue& list = *root.Find("list");
  // The line is the one where the value itself starts.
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
  // A depth of 2 gives "[[]]".
  const auto nested = [](int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  EXPECT_EQ(ParseJson(nested(kJsonDeepestNesting)).error, "");
  const JsonDocument deep = ParseJson(nested(kJsonDeepestNesting + 1));
  EXPECT_EQ(deep.error, "nested deeper than 64 levels");
  // The error stands at the first bracket past the bound, not at the end of the nesting.
  EXPECT_EQ(deep.error_column, kJsonDeepestNesting + 1);
  std::string many = "[0";
  for (int i = 1; i < 300000; ++i) many += ",0";
  const JsonDocument read = ParseJson(many + "]");
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.root.items.size(), 300000u);
  std::string large = many + "]";
  // Blanks after the value are valid JSON, so the one byte past the bound is the sole ground for
  // refusing this text.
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
  // Writes an item as PLACE@LINE:TEXT, with the place counted from 0. Returning false, as for the
  // text "stop", ends the reading.
  const auto take = [&](JsonValue&& item, std::size_t place) {
    taken.push_back(
        std::to_string(place) + "@" + std::to_string(item.line) + ":" +
        (item.kind == JsonValue::Kind::kString ? item.text : "other"));
    return item.text != "stop";
  };
  const JsonItemTaker taker{"results", take};
  // The inner object has a "results" too, which has to be kept whole: the name counts in the root
  // alone. "formula" stands after the array to show that reading goes on once the items are handed
  // over.
  const JsonDocument document = ParseJson(
      "{\"name\": \"T\", \"inner\": {\"results\": [\"kept\"]},\n"
      "\"results\": [\"a\",\n{\"b\": [1]}],\n\"formula\": \"1d6\"}",
      &taker);
  ASSERT_EQ(document.error, "");
  EXPECT_FALSE(document.stopped);
  EXPECT_EQ(taken, (std::vector<std::string>{"0@2:a", "1@3:other"}));
  // The member itself stays in the root, as an array with no items.
  ASSERT_NE(document.root.Find("results"), nullptr);
  EXPECT_EQ(document.root.Find("results")->kind, JsonValue::Kind::kArray);
  EXPECT_TRUE(document.root.Find("results")->items.empty());
  EXPECT_EQ(document.root.Find("inner")->Find("results")->items.size(), 1u);
  EXPECT_EQ(document.root.Find("formula")->text, "1d6");

  // The taker writes to this vector by reference, so it is emptied before each further parse.
  taken.clear();
  const JsonDocument stopped =
      ParseJson("{\"results\": [\"a\", \"stop\", \"c\", oops", &taker);
  // Stopping is no error: "c" and the malformed "oops" after it are never reached, and stopped is
  // what tells this end from a full reading.
  EXPECT_EQ(stopped.error, "");
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(taken, (std::vector<std::string>{"0@1:a", "1@1:stop"}));

  taken.clear();
  // With no stop, an error inside the handed-over array is reported as in any other; column 18 is
  // the quote that opens "b".
  const JsonDocument malformed =
      ParseJson("{\"results\": [\"a\" \"b\"]}", &taker);
  EXPECT_EQ(malformed.error, "expected \",\" or \"]\", found \"\"\"");
  EXPECT_EQ(malformed.error_column, 18);
}

// ---- Held to Python's json module

std::string Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xE9 would be negative and its shift would index before
    // kHex; as unsigned it gives "e9".
    const auto byte = static_cast<unsigned char>(c);
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

// The value in tests/support/json_reference.py's form. An object is read as
// Python reads it: each name once, where it first stands, with its last
// value.
std::string Dumped(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::kNull:
      return "n";
    case JsonValue::Kind::kBool:
      return value.boolean ? "t" : "f";
    case JsonValue::Kind::kNumber: {
      // The bits are compared instead of decimal digits, so a difference in the last place, or
      // between 0 and -0, shows. 1.0 becomes d3ff0000000000000.
      std::uint64_t bits;
      std::memcpy(&bits, &value.number, sizeof bits);
      // Room for the "d", 16 digits and the closing zero, 18 in all.
      char text[20];
      std::snprintf(text, sizeof text, "d%016llx",
                    static_cast<unsigned long long>(bits));
      return text;
    }
    case JsonValue::Kind::kString:
      // Hex keeps a line end inside a string out of the dump, which has to stay on one line for
      // the comparison; the ";" marks where the text ends.
      return "s" + Hex(value.text) + ";";
    case JsonValue::Kind::kArray: {
      std::string dump = "[";
      for (std::size_t i = 0; i < value.items.size(); ++i)
        dump += (i ? "," : "") + Dumped(value.items[i]);
      return dump + "]";
    }
    case JsonValue::Kind::kObject: {
      // Collects each name at its first place, and Find below supplies the last value: {"a": 1,
      // "b": 2, "a": 3} dumps a with 3 and then b with 2.
      std::vector<std::string> names;
      for (const JsonMember& member : value.members)
        if (std::find(names.begin(), names.end(), member.name) == names.end())
          names.push_back(member.name);
      std::string dump = "{";
      for (std::size_t i = 0; i < names.size(); ++i)
        dump += (i ? "," : "") + Hex(names[i]) +
                ";:" + Dumped(*value.Find(names[i]));
      return dump + "}";
    }
  }
  return "";
}

// Cases that the corpus may lack: the edges of numbers, escapes and
// surrogates, repeated names, bytes that are not UTF-8, nesting.
const char* const kReferenceCases[] = {
    "1e-400",
    "-1e-400",
    "4e-320",
    "1e400",
    "-1e309",
    "179769313486231570000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000",
    "1.7976931348623157e308",
    "0.1",
    "123456789012345678901234567890",
    "-0",
    "[1E+2, 1e-2, 0.5e1, -0.0e0]",
    "01",
    "1.",
    ".5",
    "+1",
    "NaN",
    "Infinity",
    "[1,]",
    "{\"a\":1,}",
    "{\"a\": 1, \"b\": 2, \"a\": 3}",
    "\"\\ud83d\\ude00 \\ud800 \\udc00\\ud800 \\u00e9\"",
    "\"\\ud800\\u0041\"",
    "\"\\x\"",
    "\"\t\"",
    "\"\x7f\"",
    "\"caf\xE9\"",
    "\"\xED\xA0\x80\"",
    "\"\xC0\xAF\"",
    "\"\xF4\x90\x80\x80\"",
    "\"\xEF\xBF\xBD \xF0\x9F\x98\x80\"",
    "\xEF\xBB\xBF{}",
    " \t\r\n[] \n",
    "\f[]",
    "[] []",
    "",
    "tru",
    "nul",
};

// The order of files ties the two sides together: the script gets the paths in that order and has
// to print one line for each, which the last loop reads back in step.
TEST(JsonReferenceTest, AcceptsAndReadsAsPythonsJsonModule) {
  const std::string script =
      std::string(DW_SOURCE_DIR) + "/tests/support/json_reference.py";
  if (std::system("command -v python3 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 is not installed (Debian package python3)";
  ScratchDirectory scratch;
  std::vector<std::string> files;
  for (const char* folder :
       {"fuzz/corpus/json_value", "fuzz/corpus/import_json",
        "tests/fixtures/foundry"})
    for (const auto& entry : std::filesystem::directory_iterator(
             std::string(DW_SOURCE_DIR) + "/" + folder))
      files.push_back(entry.path().string());
  // Numbers the files so that no case overwrites another.
  int number = 0;
  for (const char* json : kReferenceCases)
    files.push_back(scratch.Write("case" + std::to_string(++number), json));
  const std::string deep = std::string(kJsonDeepestNesting, '[') +
                           std::string(kJsonDeepestNesting, ']');
  files.push_back(scratch.Write("deepest", deep));
  // One level past our bound, which we reject; the lines agree only if the script answers REJECT
  // for it as well.
  files.push_back(scratch.Write("deeper", "[" + deep + "]"));
  // The cases and the two nested files alone would make the sizes equal, so this fails when the
  // folders gave no file at all.
  ASSERT_GT(files.size(), std::size(kReferenceCases) + 2);

  std::string command = "python3 '" + script + "'";
  // The quotes keep a path with blanks in one piece for the shell.
  for (const std::string& file : files) command += " '" + file + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  // Reads to the end of the output before pclose; a read of 0 bytes ends the loop.
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe));)
    out.append(buffer, read);
  // A script that failed midway would leave lines missing, so its exit status is checked before
  // any line is compared.
  ASSERT_EQ(pclose(pipe), 0) << out;

  std::istringstream lines(out);
  for (const std::string& file : files) {
    std::string python;
    ASSERT_TRUE(std::getline(lines, python)) << file;
    // Binary, so that CR LF and bytes that are not UTF-8 reach ParseJson unchanged.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const JsonDocument document = ParseJson(bytes.str());
    // Only the fact of a refusal is compared; the wording and place of our errors are held by the
    // cases above.
    const std::string ours =
        document.error.empty() ? Dumped(document.root) : "REJECT";
    EXPECT_EQ(ours, python) << file << ": " << document.error << " in "
                            << ::testing::PrintToString(bytes.str());
  }
}

}  // namespace
