/*
 * Reads the numbers of imported tables from text: weights, die values and ranges, and tells by its
 * heading what a column holds. The readers return an empty string on success and otherwise a
 * message that quotes the text, to which the caller adds the line. Both range readers split or
 * trim their text and meet in Ends, which has ReadDieValue read each end.
 */
#include "table/import_number.h"

#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/values.h"

namespace {

// Die values have at most this many digits: a larger die is beyond any
// table the program makes.
constexpr std::size_t kMostDieDigits = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Takes an optional sign, digits with at most one point, and an optional exponent, up to the end
// of the text: "-2", ".5", "5." and "1e3" pass, "2,5" and "1e" do not.
bool IsDecimal(std::string_view text) {
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at - from;
  };
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t count = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    count += digits();
  }
  // Digits on both sides of the point count together, so ".5" has one and "." none.
  if (count == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  return at == text.size();
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

// A text that is not a decimal leaves `shares` as it was. The sign is not judged here: "-2" reads
// as a number.
std::string ReadShares(std::string_view text, float& shares) {
  const std::string number = Trim(text);
  if (!IsDecimal(number))
    return "the weight " + Quoted(number) + " is not a number";
  // A well-formed decimal can still make NumberValue throw; caught here, it costs one row and not
  // the whole import.
  try {
    shares = NumberValue(number);
  } catch (const RunTimeError& error) {
    return "the weight " + Quoted(number) + " cannot be read as a number (" +
           ErrorMessage(error.number()) + ")";
  }
  return "";
}

// Returns -1 for a text that is empty, too long or holds anything but digits, a sign included.
long long ReadDieValue(std::string_view text) {
  if (text.empty() || text.size() > kMostDieDigits) return -1;
  long long value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  // Only zeros are left here, and they mean the die's top value: "0" is 10, "00" is 100, "000" is
  // 1000.
  if (value > 0) return value;
  long long top = 1;
  for (std::size_t i = 0; i < text.size(); ++i) top *= 10;
  return top;
}

namespace {

// The range from `low` to `high` (both trimmed), or what is wrong with it,
// the range named as `range`.
std::string Ends(const std::string& low, const std::string& high,
                 const std::string& range, DieRange& read) {
  const long long from = ReadDieValue(low);
  const long long to = ReadDieValue(high);
  if (from < 0 || to < 0)
    return "the range " + range + " does not read as die values";
  if (to < from) return "the range " + range + " ends below its start";
  // Nine digits give at most 1000000000, which fits an int. `read` is written only here, so a
  // failure leaves it unchanged.
  read = {static_cast<int>(from), static_cast<int>(to)};
  return "";
}

}  // namespace

std::string ReadRangeEnds(std::string_view low, std::string_view high,
                          DieRange& read) {
  const std::string low_text = Trim(low);
  const std::string high_text = Trim(high);
  // A single valid value given as both ends is named once, "7" and not "7-7".
  const std::string range = low_text == high_text && ReadDieValue(low_text) >= 0
                                ? Quoted(low_text)
                                : Quoted(low_text + "-" + high_text);
  return Ends(low_text, high_text, range, read);
}

std::string ReadRange(std::string_view text, DieRange& read) {
  const std::string range = Trim(text);
  static constexpr std::string_view kEnDash = "\xE2\x80\x93";
  // The first hyphen splits the range, and an en dash, three bytes in UTF-8, only where there is
  // no hyphen. "96-00" becomes 96 to 100.
  std::size_t dash = range.find('-');
  std::size_t dash_size = 1;
  if (dash == std::string::npos) {
    dash = range.find(kEnDash);
    dash_size = kEnDash.size();
  }
  if (range.empty()) return "the range is empty";
  if (dash == std::string::npos) return Ends(range, range, Quoted(range), read);
  return Ends(Trim(range.substr(0, dash)), Trim(range.substr(dash + dash_size)),
              Quoted(range), read);
}

bool IsDieColumn(std::string_view heading) {
  const std::string name = LowerCase(Trim(heading));
  if (name.empty() || name == "roll" || name == "range" || name == "die" ||
      name == "dice")
    return true;
  const std::size_t d = name.find('d');
  // Only digits may stand before the first "d": "2d6" passes, "gold" does not.
  if (d == std::string::npos || name.find_first_not_of("0123456789") != d)
    return false;
  const std::string sides = name.substr(d + 1);
  return sides == "%" ||
         (!sides.empty() &&
          sides.find_first_not_of("0123456789") == std::string::npos);
}

// The digit or percent sign tells "d20" and "d%" from "roll", "dice" and a blank heading, which
// name no die to roll.
bool NamesDice(std::string_view heading) {
  return IsDieColumn(heading) &&
         heading.find_first_of("0123456789%") != std::string_view::npos;
}

// The order of `names` comes before that of the columns: {"result", "text"} picks "Result" even
// when "Text" stands further left. The names must be given in lower case.
std::optional<std::size_t> ColumnNamed(
    const std::vector<std::string>& header,
    std::initializer_list<const char*> names) {
  for (const char* name : names)
    for (std::size_t i = 0; i < header.size(); ++i)
      if (LowerCase(Trim(header[i])) == name) return i;
  return std::nullopt;
}
