/*
 * Parses JSON text by recursive descent into a tree of values that remember their lines. Value
 * looks at the next character and hands over to Object, Array, String or Number; the first two
 * call it again for their contents. They share one reading place and one line counter, which move
 * forward together. The first error is thrown as a Failure from whatever depth it is met and
 * caught in ParseJson, so the functions between need no error paths.
 */
#include "table/json_value.h"

#include <charconv>
#include <cstdint>
#include <tuple>

#include "toolkit/text.h"

namespace {

// Carries an error from the parser to ParseJson, which turns it into the document's error; it does
// not leave this code.
struct Failure {
  std::string message;
  int line;
};

class Parser {
 public:
  explicit Parser(std::string_view bytes) : bytes_(bytes) {}

  JsonValue Document() {
    SkipSpace();
    JsonValue root = Value(0);
    SkipSpace();
    if (at_ < bytes_.size())
      Fail("text after the end of the JSON value (" + Shown() + ")");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const {
    throw Failure{message, line_};
  }

  // The character at the reading place, as a message names it.
  std::string Shown() const {
    if (at_ >= bytes_.size()) return "the end of the file";
    const unsigned char c = static_cast<unsigned char>(bytes_[at_]);
    // Bytes outside printable ASCII are shown in hexadecimal, so that a message never holds a
    // control character or a piece of a UTF-8 sequence: a tab reads as "byte 0x09".
    if (c < 0x20 || c >= 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 15];
    }
    return std::string("\"") + static_cast<char>(c) + "\"";
  }

  void SkipSpace() {
    while (at_ < bytes_.size()) {
      const char c = bytes_[at_];
      // Counts "\r\n" once, at its "\n", and a lone "\r" as a line end of its own. Line ends are
      // counted nowhere else; that is enough because a raw one inside a string is refused.
      if (c == '\n' ||
          (c == '\r' && (at_ + 1 >= bytes_.size() || bytes_[at_ + 1] != '\n')))
        ++line_;
      else if (c != ' ' && c != '\t' && c != '\r')
        return;
      ++at_;
    }
  }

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

  // Pre: white space has been skipped, so that the line noted here is the one the value starts on.
  // `depth` is the number of objects and arrays already open around it.
  JsonValue Value(int depth) {
    // Containers count as well as what they hold, while member names do not.
    if (++values_ > kJsonMostValues)
      Fail("more than " + std::to_string(kJsonMostValues) +
           " values, more than a table's file holds");
    JsonValue value;
    value.line = line_;
    if (at_ >= bytes_.size())
      Fail("expected a value, found the end of the file");
    const char c = bytes_[at_];
    if (c == '{' || c == '[') {
      // The root is at depth 0, so 64 containers may be open at once and the 65th is refused. This
      // bounds the recursion, and with it the stack.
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
    // Only the start of the text is compared. In "truex" the word is taken and the "x" then fails
    // in the caller, which expects a separator or the end.
    for (const auto& [word, kind, truth] :
         {std::tuple{"true", JsonValue::Kind::kBool, true},
          std::tuple{"false", JsonValue::Kind::kBool, false},
          std::tuple{"null", JsonValue::Kind::kNull, false}}) {
      const std::string_view name(word);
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
      // A name has to follow each comma, so {"a": 1,} fails here at the "}".
      if (at_ >= bytes_.size() || bytes_[at_] != '"')
        Fail("expected a member name in quotes, found " + Shown());
      std::string name = String();
      Expect(':', "\":\" after a member name");
      SkipSpace();
      JsonValue member = Value(depth);
      // A repeated name is stored again, not replaced; Find settles which one counts.
      value.members.push_back({std::move(name), std::move(member)});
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
      // After a comma a value must come, so [1,] fails inside Value at the "]".
      value.items.push_back(Value(depth));
      SkipSpace();
      if (Take(']')) return value;
      if (!Take(',')) Fail("expected \",\" or \"]\", found " + Shown());
    }
  }

  // Walks over the number by JSON's grammar first and converts exactly that span afterwards, so
  // the conversion cannot accept a form that JSON does not have.
  double Number() {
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
    // The position after the sign is compared, so "-01" is refused like "01", while "0" and "-0.5"
    // pass.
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
    // The form is right by now, so what fails here is the size, as with 1e999.
    if (read.ec != std::errc()) Fail("a number beyond the range of numbers");
    return number;
  }

  unsigned HexQuad() {
    unsigned code = 0;
    for (int i = 0; i < 4; ++i, ++at_) {
      if (at_ >= bytes_.size())
        Fail("a \\u escape cut short by the end of the file");
      const char c = bytes_[at_];
      unsigned digit = 0;
      if (c >= '0' && c <= '9')
        digit = static_cast<unsigned>(c - '0');
      else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        digit = static_cast<unsigned>((c | 0x20) - 'a' + 10);
      else
        Fail("a \\u escape needs four hexadecimal digits, found " + Shown());
      // Each digit moves the earlier ones up by four bits: "00e9" gives 14 * 16 + 9 = 233, which
      // is U+00E9.
      code = code * 16 + digit;
    }
    return code;
  }

  // Pre: the reading place is at the opening quote.
  std::string String() {
    const int opened = line_;
    ++at_;
    std::string text;
    for (;;) {
      if (at_ >= bytes_.size()) {
        line_ = opened;
        Fail("a string that is never closed");
      }
      const char c = bytes_[at_++];
      if (c == '"') return text;
      if (static_cast<unsigned char>(c) < 0x20) {
        // Steps back onto the byte, so that Shown names it and not the one after it.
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

  // A view of the caller's bytes, which must outlive the parser. The values own copies of their
  // strings and do not depend on it.
  std::string_view bytes_;
  std::size_t at_ = 0;
  int line_ = 1;
  std::size_t values_ = 0;
};

}  // namespace

const JsonValue* JsonValue::Find(std::string_view name) const {
  const JsonValue* found = nullptr;
  // Runs through to the end on purpose, as a later member of the same name replaces the earlier
  // find. The pointer leads into `members` and is good only while those stay unchanged.
  for (const auto& [key, value] : members)
    if (key == name) found = &value;
  return found;
}

JsonDocument ParseJson(std::string_view bytes) {
  JsonDocument document;
  Parser parser(WithoutByteOrderMark(bytes));
  try {
    // A failure leaves the assignment undone, so the root stays a null value and nothing half read
    // gets out.
    document.root = parser.Document();
  } catch (const Failure& failure) {
    document.error = failure.message;
    document.error_line = failure.line;
  }
  return document;
}
