/*
 * Reads JSON by recursive descent in one pass over the bytes, without a separate token step.
 * ParseJson checks the size, then runs a Parser, whose Value calls Object, Array, String and
 * Number at one shared reading place. An error at any depth is thrown as a Failure and becomes the
 * document's error fields in ParseJson. When an item taker is given, the items of its array go to
 * it one by one, and it can end the reading early.
 */
#include "table/json_value.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <tuple>

#include "toolkit/text.h"

namespace {

// Thrown by FailAt and caught in ParseJson, so the reading methods return plain values and need no
// error checks between calls.
struct Failure {
  std::string message;
  int line;
  int column;
};

// A place in the bytes: where a line starts, and its number.
struct Place {
  std::size_t line_start = 0;
  int line = 1;
};

class Parser {
 public:
  // Keeps a view and a pointer, not copies: the bytes and the taker must outlive the parser.
  Parser(std::string_view bytes, const JsonItemTaker* taker)
      : bytes_(bytes), taker_(taker) {}

  JsonValue Document() {
    SkipSpace();
    JsonValue root = Value(0);
    // After a stop the reading place is in the middle of the array, so the check for text after
    // the value would fail on sound input.
    if (stopped_) return root;
    SkipSpace();
    if (at_ < bytes_.size())
      Fail("text after the end of the JSON value (" + Shown() + ")");
    return root;
  }

  bool stopped() const { return stopped_; }

 private:
  [[noreturn]] void Fail(const std::string& message) const {
    FailAt(message, at_, place_);
  }

  // The column counts characters, as an editor shows them.
  [[noreturn]] void FailAt(const std::string& message, std::size_t at,
                           Place place) const {
    const std::string_view before = bytes_.substr(
        place.line_start, std::min(at, bytes_.size()) - place.line_start);
    throw Failure{message, place.line,
                  static_cast<int>(CharacterCount(before)) + 1};
  }

  // The character at the reading place, as a message names it.
  std::string Shown() const {
    if (at_ >= bytes_.size()) return "the end of the file";
    const unsigned char c = static_cast<unsigned char>(bytes_[at_]);
    if (c < 0x20 || c >= 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 15];
    }
    return std::string("\"") + static_cast<char>(c) + "\"";
  }

  void SkipSpace() {
    while (at_ < bytes_.size()) {
      const char c = bytes_[at_];
      // In CR LF the CR passes as a blank and the LF ends the line; a CR alone ends it too. Lines
      // are counted only here, which suffices because a string with a raw line end is refused, so
      // no token spans two lines.
      const bool line_end =
          c == '\n' ||
          (c == '\r' && (at_ + 1 >= bytes_.size() || bytes_[at_ + 1] != '\n'));
      if (!line_end && c != ' ' && c != '\t' && c != '\r') return;
      ++at_;
      if (line_end) place_ = {at_, place_.line + 1};
    }
  }

  // Moves on only when the character matches, so callers can try one alternative after another.
  bool Take(char c) {
    if (at_ < bytes_.size() && bytes_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void Expect(char c, const char* what) {
    SkipSpace();
    if (!Take(c)) Fail(std::string("expected ") + what + ", found " + Shown());
  }

  JsonValue Value(int depth) {
    JsonValue value;
    // Set before anything is read, so a long object or array carries the line it starts on.
    // Callers skip blanks first.
    value.line = place_.line;
    if (at_ >= bytes_.size())
      Fail("expected a value, found the end of the file");
    const char c = bytes_[at_];
    if (c == '{' || c == '[') {
      // `depth` counts the objects and arrays open around this value, 0 for the root: 64 nested
      // ones pass and the 65th fails. This also bounds the recursion, and so the call stack.
      if (depth >= kJsonDeepestNesting)
        Fail("nested deeper than " + std::to_string(kJsonDeepestNesting) +
             " levels");
      ++at_;
      return c == '{' ? Object(std::move(value), depth + 1)
                      : Array(std::move(value), depth + 1);
    }
    if (c == '"') {
      value.kind = JsonValue::Kind::kString;
      value.text = String();
      return value;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      value.kind = JsonValue::Kind::kNumber;
      value.number = Number();
      return value;
    }
    for (const auto& [word, kind, truth] :
         {std::tuple{"true", JsonValue::Kind::kBool, true},
          std::tuple{"false", JsonValue::Kind::kBool, false},
          std::tuple{"null", JsonValue::Kind::kNull, false}}) {
      const std::string_view name(word);
      // Compares only the word's own length: in "truex" the value true is read, and the "x" then
      // fails in the caller, which finds no comma, closing bracket or end of file.
      if (bytes_.substr(at_, name.size()) == name) {
        at_ += name.size();
        value.kind = kind;
        value.boolean = truth;
        return value;
      }
    }
    Fail("expected a value, found " + Shown());
  }

  JsonValue Object(JsonValue value, int depth) {
    value.kind = JsonValue::Kind::kObject;
    SkipSpace();
    if (Take('}')) return value;
    for (;;) {
      SkipSpace();
      // A comma leads back here, so a name must follow it and `{"a":1,}` is refused.
      if (at_ >= bytes_.size() || bytes_[at_] != '"')
        Fail("expected a member name in quotes, found " + Shown());
      std::string name = String();
      Expect(':', "\":\" after a member name");
      SkipSpace();
      // Only the root object is read at depth 1.
      if (depth == 1 && taker_ && name == taker_->member &&
          at_ < bytes_.size() && bytes_[at_] == '[') {
        // Does by hand what Value would do for an array, with the same line and depth, but sends
        // the items to the taker. If the named member holds something other than an array, it is
        // read and kept like any other member.
        JsonValue array;
        array.line = place_.line;
        ++at_;
        TakenArray(array, depth + 1);
        value.members.push_back({std::move(name), std::move(array)});
        // The array's end has not been reached, so the object must not look for a comma or brace.
        // Only this root object can see a stop; deeper loops need no such check.
        if (stopped_) return value;
      } else {
        JsonValue member = Value(depth);
        value.members.push_back({std::move(name), std::move(member)});
      }
      SkipSpace();
      if (Take('}')) return value;
      if (!Take(',')) Fail("expected \",\" or \"}\", found " + Shown());
    }
  }

  JsonValue Array(JsonValue value, int depth) {
    value.kind = JsonValue::Kind::kArray;
    SkipSpace();
    if (Take(']')) return value;
    for (;;) {
      SkipSpace();
      // After a comma a value must follow, so "[1,]" fails in Value at the "]".
      value.items.push_back(Value(depth));
      SkipSpace();
      if (Take(']')) return value;
      if (!Take(',')) Fail("expected \",\" or \"]\", found " + Shown());
    }
  }

  // An array whose items go to the taker; `array` is kept without them.
  void TakenArray(JsonValue& array, int depth) {
    array.kind = JsonValue::Kind::kArray;
    SkipSpace();
    if (Take(']')) return;
    for (std::size_t place = 0;; ++place) {
      SkipSpace();
      // The item is a temporary that the taker may move from. It is handed over before the rest of
      // the file has been read, so a later syntax error does not take it back.
      if (!taker_->take(Value(depth), place)) {
        stopped_ = true;
        return;
      }
      SkipSpace();
      if (Take(']')) return;
      if (!Take(',')) Fail("expected \",\" or \"]\", found " + Shown());
    }
  }

  // A number that from_chars finds beyond a double: too large when its
  // first significant digit stands at 10^0 or above, else too small.
  bool Overflows(std::string_view number) const {
    // from_chars reports too large and too small alike, so the size is worked out from the digits.
    // In "0.001" the two zeros after the point and the 1 each lower `point`, giving -3; in "123"
    // the 2 and the 3 raise it to 2.
    std::size_t at = number[0] == '-' ? 1 : 0;
    long long point = 0;  // the power of ten of the first significant digit
    bool significant = false;
    bool fraction = false;
    for (; at < number.size() && number[at] != 'e' && number[at] != 'E'; ++at) {
      if (number[at] == '.') {
        fraction = true;
        continue;
      }
      if (!significant && number[at] == '0') {
        if (fraction) --point;
        continue;
      }
      if (!significant) {
        significant = true;
        if (fraction) --point;
      } else if (!fraction) {
        ++point;
      }
    }
    long long exponent = 0;
    bool negative = false;
    if (at < number.size()) {
      ++at;
      if (number[at] == '+' || number[at] == '-')
        negative = number[at++] == '-';
      // Far past any double either way; more would overflow the count.
      for (; at < number.size() && exponent < 1000000; ++at)
        exponent = exponent * 10 + (number[at] - '0');
    }
    // "100e-400" gives 2 - 400 = -398, too small; "0.001e400" gives -3 + 400 = 397, too large.
    // Comparing with 0 is enough, as a double holds numbers near 10^0 and only far ones come here.
    return point + (negative ? -exponent : exponent) >= 0;
  }

  double Number() {
    // The grammar is checked by hand first, since from_chars also accepts forms that JSON forbids,
    // such as "01" and "1.". It then converts exactly the bytes that passed.
    const std::size_t from = at_;
    const auto digits = [&] {
      const std::size_t start = at_;
      while (at_ < bytes_.size() && bytes_[at_] >= '0' && bytes_[at_] <= '9')
        ++at_;
      return at_ - start;
    };
    Take('-');
    const std::size_t whole_from = at_;
    if (digits() == 0) Fail("a number without digits");
    // `whole_from` lies after the sign, so "-01" is refused as "01" is, while "0" and "0.5" have a
    // single whole digit and pass.
    if (bytes_[whole_from] == '0' && at_ - whole_from > 1)
      Fail("a number with a leading zero");
    if (Take('.') && digits() == 0) Fail("a number without digits after \".\"");
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (digits() == 0) Fail("a number without digits in its exponent");
    }
    double number = 0;
    const std::from_chars_result read =
        std::from_chars(bytes_.data() + from, bytes_.data() + at_, number);
    if (read.ec == std::errc()) return number;
    const std::string_view text = bytes_.substr(from, at_ - from);
    // Reached only when the number is out of a double's range. The message points at the number's
    // start, not at the place after it.
    if (Overflows(text))
      FailAt("a number beyond the range of numbers", from, place_);
    // As an RFC 8259 reader does, a number too small to hold is 0.
    return text[0] == '-' ? -0.0 : 0.0;
  }

  // Starts at the first of the four digits and leaves the reading place after the last: "20AC"
  // gives 0x20AC.
  unsigned HexQuad() {
    unsigned code = 0;
    for (int i = 0; i < 4; ++i, ++at_) {
      if (at_ >= bytes_.size())
        Fail("a \\u escape cut short by the end of the file");
      const char c = bytes_[at_];
      unsigned digit = 0;
      // Setting bit 0x20 turns "A" to "F" into lower case, so one test serves both cases.
      if (c >= '0' && c <= '9')
        digit = static_cast<unsigned>(c - '0');
      else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        digit = static_cast<unsigned>((c | 0x20) - 'a' + 10);
      else
        Fail("a \\u escape needs four hexadecimal digits, found " + Shown());
      code = code * 16 + digit;
    }
    return code;
  }

  // Pre: the reading place is at the opening quote.
  std::string String() {
    // Kept so that a string without an end is reported at its opening quote; the end of the file
    // would say little about where the quote is missing.
    const std::size_t opened = at_;
    ++at_;
    std::string text;
    for (;;) {
      if (at_ >= bytes_.size())
        FailAt("a string that is never closed", opened, place_);
      const char c = bytes_[at_++];
      if (c == '"') return text;
      if (static_cast<unsigned char>(c) < 0x20) {
        // Steps back so that both Shown and the column name the offending character, not the one
        // after it.
        --at_;
        Fail("a control character (" + Shown() +
             ") inside a string; write it as an escape");
      }
      if (static_cast<unsigned char>(c) >= 0x80) {
        // JSON is UTF-8: a byte that starts no character of it would pass on
        // as a text that no writer can put back.
        --at_;
        if (IsStrayByte(bytes_, at_))
          Fail("invalid UTF-8 (" + Shown() + ") inside a string");
        // Copies the whole character at once; its later bytes must not be tested as if each
        // started a character.
        const std::size_t size = CharacterAt(bytes_, at_).size;
        text += bytes_.substr(at_, size);
        at_ += size;
        continue;
      }
      if (c != '\\') {
        text += c;
        continue;
      }
      // A backslash as the last byte goes round once more and is reported as a string that is
      // never closed.
      if (at_ >= bytes_.size()) continue;
      const char escape = bytes_[at_++];
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          text += escape;
          break;
        case 'b':
          text += '\b';
          break;
        case 'f':
          text += '\f';
          break;
        case 'n':
          text += '\n';
          break;
        case 'r':
          text += '\r';
          break;
        case 't':
          text += '\t';
          break;
        case 'u': {
          char32_t code = HexQuad();
          if (code >= 0xD800 && code <= 0xDBFF &&
              bytes_.substr(at_, 2) == "\\u") {
            const std::size_t back = at_;
            at_ += 2;
            const unsigned low = HexQuad();
            if (low >= 0xDC00 && low <= 0xDFFF)
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            else
              at_ = back;
          }
          // Half a pair, high or low, has no UTF-8 form.
          if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
          text += Utf8Of(code);
          break;
        }
        default:
          --at_;
          Fail("an unknown escape inside a string: \"\\\" before " + Shown());
      }
    }
  }

  std::string_view bytes_;
  const JsonItemTaker* taker_;
  std::size_t at_ = 0;
  // Moves only in SkipSpace, together with `at_`.
  Place place_;
  bool stopped_ = false;
};

}  // namespace

// The pointer leads into `members`, so it is good only while that list stays unchanged.
const JsonValue* JsonValue::Find(std::string_view name) const {
  const JsonValue* found = nullptr;
  for (const auto& [key, value] : members)
    if (key == name) found = &value;
  return found;
}

JsonDocument ParseJson(std::string_view bytes, const JsonItemTaker* taker) {
  JsonDocument document;
  if (bytes.size() > kJsonMostBytes) {
    document.error = "the file is larger than " +
                     std::to_string(kJsonMostBytes >> 20) +
                     " MiB, more than a table's file holds";
    return document;
  }
  // The mark is removed before counting, so column 1 is the first character after it.
  Parser parser(WithoutByteOrderMark(bytes), taker);
  try {
    document.root = parser.Document();
    document.stopped = parser.stopped();
  } catch (const Failure& failure) {
    // The assignment to `root` was never completed, so a failed document keeps a null root; the
    // error text tells it from a file that holds just null.
    document.error = failure.message;
    document.error_line = failure.line;
    document.error_column = failure.column;
  }
  return document;
}
