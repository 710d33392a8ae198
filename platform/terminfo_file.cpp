/*
 * Turns the bytes of a compiled terminfo entry into flags, numbers and strings looked up by name,
 * and expands the parameter language inside a capability string. Parsing is one forward pass: a
 * byte reader holds the position and a lasting failure flag, string tables are stepped over, and
 * their strings are then fetched by offset. The extended section is read last, because it begins
 * where the standard string table ends. Expansion is separate from parsing: a small stack machine
 * runs over the capability text with two integer parameters and collects the output.
 */
#include "platform/terminfo_file.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLegacyMagic = 0432;
// This magic makes the numbers 32 bits wide; header counts and string offsets stay 16 bits in both
// formats.
constexpr int kWideNumbersMagic = 01036;

// The standard capabilities that the program asks for, at their places in
// the entry's tables. Every other standard capability is left unnamed.
struct Place {
  const char* name;
  int index;
};
constexpr std::array<Place, 3> kFlagPlaces = {
    {{"am", 1}, {"xenl", 4}, {"bce", 28}}};
constexpr std::array<Place, 3> kNumberPlaces = {
    {{"cols", 0}, {"lines", 2}, {"colors", 13}}};
// Order is free, since each row carries its own index. The array size must equal the number of
// rows: a larger one would leave rows with a null name, which Read would turn into a map key.
constexpr std::array<Place, 60> kStringPlaces = {{
    {"bel", 1},    {"csr", 3},     {"clear", 5},   {"el", 6},     {"cup", 10},
    {"civis", 13}, {"cnorm", 16},  {"blink", 26},  {"bold", 27},  {"smcup", 28},
    {"rev", 34},   {"sgr0", 39},   {"rmcup", 40},  {"kdch1", 59}, {"kcud1", 61},
    {"kf1", 66},   {"kf10", 67},   {"kf2", 68},    {"kf3", 69},   {"kf4", 70},
    {"kf5", 71},   {"kf6", 72},    {"kf7", 73},    {"kf8", 74},   {"kf9", 75},
    {"khome", 76}, {"kich1", 77},  {"kcub1", 79},  {"knp", 81},   {"kpp", 82},
    {"kcuf1", 83}, {"kind", 84},   {"kri", 85},    {"kcuu1", 87}, {"rmkx", 88},
    {"smkx", 89},  {"ka1", 139},   {"ka3", 140},   {"kc1", 142},  {"kc3", 143},
    {"kcbt", 148}, {"smam", 151},  {"rmam", 152},  {"kend", 164}, {"kent", 165},
    {"kDC", 191},  {"kEND", 194},  {"kHOM", 199},  {"kIC", 200},  {"kLFT", 201},
    {"kNXT", 204}, {"kPRV", 206},  {"kRIT", 210},  {"kf11", 216}, {"kf12", 217},
    {"op", 297},   {"setaf", 359}, {"setab", 360}, {"sgr", 131},  {"ed", 7},
}};

// Reads little-endian integers and C strings from the entry's bytes; any
// read past the end makes the reader fail for good.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  std::size_t at() const { return at_; }
  // The position never passes the end, so the subtraction cannot wrap, and a huge count cannot
  // overflow as at_ + count could. A failed skip does not move.
  void Skip(std::size_t count) {
    if (bytes_.size() - at_ < count) ok_ = false;
    if (ok_) at_ += count;
  }
  // Evenness is counted from the entry's first byte. At the very end there is no padding to take,
  // and that is no failure.
  void AlignToEven() {
    if (at_ % 2 == 1 && at_ < bytes_.size()) ++at_;
  }
  int Short() {
    if (bytes_.size() - at_ < 2) {
      ok_ = false;
      return 0;
    }
    const auto low = static_cast<std::uint8_t>(bytes_[at_]);
    const auto high = static_cast<std::uint8_t>(bytes_[at_ + 1]);
    at_ += 2;
    // The narrowing cast restores the sign: bytes 1A 01 give 282, which is octal 0432, while FF FF
    // gives -1.
    return static_cast<std::int16_t>(low | high << 8);
  }
  int Long() {
    if (bytes_.size() - at_ < 4) {
      ok_ = false;
      return 0;
    }
    std::uint32_t value = 0;
    // Goes from the highest byte down, so the result does not depend on the host's byte order.
    // Four FF bytes give -1.
    for (int i = 3; i >= 0; --i)
      value = value << 8 | static_cast<std::uint8_t>(bytes_[at_ + i]);
    at_ += 4;
    return static_cast<std::int32_t>(value);
  }
  int Byte() {
    if (at_ >= bytes_.size()) {
      ok_ = false;
      return 0;
    }
    return static_cast<std::int8_t>(bytes_[at_++]);
  }
  // The NUL-ended string at `offset` of the table of `size` bytes that
  // starts at `table`; nothing when it does not end inside the table.
  std::optional<std::string_view> StringAt(std::size_t table, std::size_t size,
                                           int offset) const {
    // Negative offsets mark values that the entry lacks. The table's start is checked before the
    // subtraction, which would otherwise wrap. The result is a view into the entry's bytes, so
    // callers copy what they keep.
    if (offset < 0 || static_cast<std::size_t>(offset) >= size ||
        table > bytes_.size() || bytes_.size() - table < size)
      return std::nullopt;
    const std::string_view area = bytes_.substr(table, size);
    const std::size_t end = area.find('\0', static_cast<std::size_t>(offset));
    if (end == std::string_view::npos) return std::nullopt;
    return area.substr(static_cast<std::size_t>(offset),
                       end - static_cast<std::size_t>(offset));
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

// Fills a TerminfoEntry and holds no state of its own: the position travels in the Bytes object
// passed by reference, so the order of the calls is the order of the file.
class TerminfoReader {
 public:
  static std::optional<TerminfoEntry> Read(std::string_view bytes) {
    Bytes in(bytes);
    const int magic = in.Short();
    // Input too short for a magic number reads as 0, which matches neither format.
    if (magic != kLegacyMagic && magic != kWideNumbersMagic) return {};
    const bool wide = magic == kWideNumbersMagic;
    const int names_size = in.Short();
    const int flag_count = in.Short();
    const int number_count = in.Short();
    const int string_count = in.Short();
    const int table_size = in.Short();
    if (!in.ok() || names_size < 0 || flag_count < 0 || number_count < 0 ||
        string_count < 0 || table_size < 0)
      return {};
    // The terminal's names are not needed, but must be stepped over to reach the flags.
    in.Skip(static_cast<std::size_t>(names_size));
    Section section;
    if (!ReadSection(in, wide, flag_count, number_count, string_count,
                     table_size, section))
      return {};
    // Only the capabilities the program asks for are kept, by name.
    TerminfoEntry entry;
    // The index is checked against the entry's own count, because an entry may stop early: with
    // 300 strings, "op" at 297 is looked up and "setaf" at 359 is not.
    for (const Place& place : kFlagPlaces)
      if (place.index < flag_count)
        entry.flags_[place.name] = section.flags[place.index] == 1;
    // Negative numbers are not stored, so a lookup reports them as absent.
    for (const Place& place : kNumberPlaces)
      if (place.index < number_count && section.numbers[place.index] >= 0)
        entry.numbers_[place.name] = section.numbers[place.index];
    for (const Place& place : kStringPlaces)
      if (place.index < string_count)
        if (const auto value = in.StringAt(section.table, section.table_size,
                                           section.offsets[place.index]))
          entry.strings_[place.name] = std::string(*value);
    // Relies on the reader standing just behind the standard string table. The outcome is not
    // checked, as the standard capabilities are already stored.
    ReadExtended(in, wide, entry);
    return entry;
  }

 private:
  // What a section holds: its flags, numbers and string offsets, and where
  // its string table lies.
  struct Section {
    std::vector<int> flags;
    std::vector<int> numbers;
    std::vector<int> offsets;
    std::size_t table = 0;
    std::size_t table_size = 0;
  };

  // Reads a section's values after its header; false when the bytes end
  // before its string table does.
  static bool ReadSection(Bytes& in, bool wide, int flag_count,
                          int number_count, int offset_count, int table_size,
                          Section& section) {
    // Reads past the end yield 0 and still add an element, so the vectors have their full length
    // even for a truncated entry. One check of ok() at the end then covers the whole section.
    for (int i = 0; i < flag_count; ++i) section.flags.push_back(in.Byte());
    in.AlignToEven();
    for (int i = 0; i < number_count; ++i)
      section.numbers.push_back(wide ? in.Long() : in.Short());
    for (int i = 0; i < offset_count; ++i)
      section.offsets.push_back(in.Short());
    section.table = in.at();
    section.table_size = static_cast<std::size_t>(table_size);
    in.Skip(section.table_size);
    return in.ok();
  }

  // The capabilities that ncurses adds after the standard ones, named in
  // the entry itself. An entry whose extension cannot be read keeps the
  // standard ones alone.
  static void ReadExtended(Bytes& in, bool wide, TerminfoEntry& entry) {
    // The standard string table may end on an odd byte. If nothing follows it, the header reads
    // fail and the function returns without touching the entry.
    in.AlignToEven();
    const int flag_count = in.Short();
    const int number_count = in.Short();
    const int string_count = in.Short();
    in.Short();  // the count of the strings in the table, absent values not
                 // counted
    const int table_size = in.Short();
    if (!in.ok() || flag_count < 0 || number_count < 0 || string_count < 0 ||
        table_size < 0)
      return;
    // An offset for each value, then one for each name.
    const int item_count =
        string_count + flag_count + number_count + string_count;
    Section section;
    if (!ReadSection(in, wide, flag_count, number_count, item_count, table_size,
                     section))
      return;
    const std::vector<int>& offsets = section.offsets;
    const std::size_t table = section.table;
    // The names follow the last of the values.
    std::size_t names = 0;
    // Takes the furthest end, not the last value's, since offsets need not ascend and absent
    // values have none. Values at 0 with 4 characters and at 5 with 2 end at 5 and 8 with their
    // NULs, so the names start at 8.
    for (int i = 0; i < string_count; ++i)
      if (const auto value = in.StringAt(table, table_size, offsets[i]))
        names = std::max(
            names, static_cast<std::size_t>(offsets[i]) + value->size() + 1);
    // Items are numbered flags first, then numbers, then strings. A name's offset counts from the
    // start of the names, not of the table, and the check on `names` keeps the size subtraction
    // from wrapping.
    const auto name_of = [&](int item) -> std::optional<std::string> {
      const int offset = offsets[static_cast<std::size_t>(string_count + item)];
      if (offset < 0 || names > static_cast<std::size_t>(table_size))
        return std::nullopt;
      const auto name = in.StringAt(table + names, table_size - names, offset);
      if (!name) return std::nullopt;
      return std::string(*name);
    };
    // Assignment lets an extended capability replace a standard one of the same name.
    for (int i = 0; i < flag_count; ++i)
      if (const auto name = name_of(i))
        entry.flags_[*name] = section.flags[i] == 1;
    for (int i = 0; i < number_count; ++i)
      if (const auto name = name_of(flag_count + i);
          name && section.numbers[i] >= 0)
        entry.numbers_[*name] = section.numbers[i];
    for (int i = 0; i < string_count; ++i) {
      const auto name = name_of(flag_count + number_count + i);
      const auto value = in.StringAt(table, table_size, offsets[i]);
      // Both parts are needed: a string with an absent value or an unreadable name is left out,
      // and the others are still taken.
      if (name && value) entry.strings_[*name] = std::string(*value);
    }
  }
};

std::optional<TerminfoEntry> TerminfoEntry::Parse(std::string_view bytes) {
  return TerminfoReader::Read(bytes);
}

// An empty string is a capability that is present, distinct from nothing.
std::optional<std::string> TerminfoEntry::String(std::string_view name) const {
  const auto found = strings_.find(std::string(name));
  if (found == strings_.end()) return std::nullopt;
  return found->second;
}

// A flag stored as false and one never stored give the same answer.
bool TerminfoEntry::Flag(std::string_view name) const {
  const auto found = flags_.find(std::string(name));
  return found != flags_.end() && found->second;
}

int TerminfoEntry::Number(std::string_view name) const {
  const auto found = numbers_.find(std::string(name));
  return found == numbers_.end() ? -1 : found->second;
}

namespace {

// A value on the parameter language's stack: a number or a string.
struct Value {
  bool is_text = false;
  int number = 0;
  std::string text;
};

// One expansion of one capability. Output, stack and variables live in the object, and both sets
// of variables start at 0, so nothing set by %P carries over to the next expansion. For example,
// "%i%p1%d;%p2%d" with 4 and 9 raises the parameters to 5 and 10 and gives "5;10".
class Evaluation {
 public:
  // Only two parameters can be given; %p3 to %p9 push 0.
  Evaluation(std::string_view code, int first, int second)
      : code_(code), parameters_{first, second, 0, 0, 0, 0, 0, 0, 0} {}

  std::string Run() {
    while (at_ < code_.size()) {
      const char c = code_[at_++];
      if (c != '%') {
        out_ += c;
        continue;
      }
      // A "%" as the last character has no operation and is dropped. Past this check, Operation
      // can count on one character to read.
      if (at_ >= code_.size()) break;
      Operation();
    }
    return out_;
  }

 private:
  void Push(int number) { stack_.push_back({false, number, {}}); }
  void Push(std::string text) { stack_.push_back({true, 0, std::move(text)}); }
  Value Pop() {
    // An empty stack gives the number 0, so a capability that pops too much still runs to its end.
    if (stack_.empty()) return {};
    Value value = std::move(stack_.back());
    stack_.pop_back();
    return value;
  }
  int PopNumber() {
    const Value value = Pop();
    return value.is_text ? 0 : value.number;
  }

  // %[[:]flags][width[.precision]][doxXs], from just after the "%".
  bool Formatted() {
    const std::size_t start = at_;
    // "%-" and "%+" are the operators; as flags they follow a ":".
    std::string_view flags = "# ";
    if (at_ < code_.size() && code_[at_] == ':') {
      ++at_;
      flags = "-+# ";
    }
    while (at_ < code_.size() &&
           flags.find(code_[at_]) != std::string_view::npos)
      ++at_;
    while (at_ < code_.size() && code_[at_] >= '0' && code_[at_] <= '9') ++at_;
    if (at_ < code_.size() && code_[at_] == '.') {
      ++at_;
      while (at_ < code_.size() && code_[at_] >= '0' && code_[at_] <= '9')
        ++at_;
    }
    if (at_ >= code_.size() ||
        std::string_view("doxXs").find(code_[at_]) == std::string_view::npos) {
      at_ = start;
      return false;
    }
    std::string format = "%";
    // The ":" belongs to terminfo and not to printf, so "%:-4d" becomes "%-4d". The scan has let
    // through only flags, digits, a point and one conversion, so the format takes exactly the one
    // argument passed.
    for (std::size_t i = start; i < at_; ++i)
      if (code_[i] != ':') format += code_[i];
    const char conversion = code_[at_++];
    format += conversion;
    char buffer[64];
    if (conversion == 's') {
      const Value value = Pop();
      const std::string text =
          value.is_text ? value.text : std::to_string(value.number);
      std::snprintf(buffer, sizeof buffer, format.c_str(), text.c_str());
    } else {
      std::snprintf(buffer, sizeof buffer, format.c_str(), PopNumber());
    }
    out_ += buffer;
    return true;
  }

  // Skips to the "%e" or "%;" that ends this part of a condition, nested
  // conditions passed over; `to_else` stops at an "%e" as well.
  void SkipPart(bool to_else) {
    int depth = 0;
    while (at_ < code_.size()) {
      if (code_[at_++] != '%' || at_ >= code_.size()) continue;
      // Takes the character after "%" along with it, so the second sign of "%%" is not mistaken
      // for the start of an operation.
      const char c = code_[at_++];
      if (c == '?') {
        ++depth;
      } else if (c == ';') {
        if (depth == 0) return;
        --depth;
      } else if (c == 'e' && to_else && depth == 0) {
        return;
      }
    }
  }

  void Operation() {
    // Must come first: it handles d, o, x, X and s, which have no case below, and leaves the
    // position unchanged when it declines.
    if (Formatted()) return;
    const char c = code_[at_++];
    switch (c) {
      case '%':
        out_ += '%';
        break;
      case 'c': {
        // A NUL would end the string for the terminal's routines: the
        // terminfo library sends 0200 in its place.
        const int code = PopNumber();
        out_ += code == 0 ? '\x80' : static_cast<char>(code);
        break;
      }
      case 'p':
        // Anything but 1 to 9 is left unread and goes out as plain text.
        if (at_ < code_.size() && code_[at_] >= '1' && code_[at_] <= '9')
          Push(parameters_[static_cast<std::size_t>(code_[at_++] - '1')]);
        break;
      case 'P':
        if (at_ < code_.size()) {
          const char name = code_[at_++];
          // A name that is no letter is consumed, but the value stays on the stack.
          if (name >= 'a' && name <= 'z')
            dynamic_[static_cast<std::size_t>(name - 'a')] = PopNumber();
          else if (name >= 'A' && name <= 'Z')
            static_[static_cast<std::size_t>(name - 'A')] = PopNumber();
        }
        break;
      case 'g':
        if (at_ < code_.size()) {
          const char name = code_[at_++];
          if (name >= 'a' && name <= 'z')
            Push(dynamic_[static_cast<std::size_t>(name - 'a')]);
          else if (name >= 'A' && name <= 'Z')
            Push(static_[static_cast<std::size_t>(name - 'A')]);
        }
        break;
      // The character after a quoted one, and after a constant's digits,
      // is taken for its closing sign whatever it is, as the terminfo
      // library takes it.
      case '\'':
        if (at_ < code_.size()) {
          Push(static_cast<unsigned char>(code_[at_++]));
          if (at_ < code_.size()) ++at_;
        }
        break;
      case '{': {
        // Digits beyond an int's range wrap round, as the library's do.
        unsigned number = 0;
        // For "%{12}" the number goes 0, 1, 12, and the "}" is stepped over afterwards.
        while (at_ < code_.size() && code_[at_] >= '0' && code_[at_] <= '9')
          number = number * 10 + static_cast<unsigned>(code_[at_++] - '0');
        if (at_ < code_.size()) ++at_;
        Push(static_cast<int>(number));
        break;
      }
      case 'l': {
        const Value value = Pop();
        Push(static_cast<int>(value.is_text ? value.text.size() : 0));
        break;
      }
      case '+':
      case '-':
      case '*':
      case '/':
      case 'm':
      case '&':
      case '|':
      case '^':
      case '=':
      case '>':
      case '<':
      case 'A':
      case 'O': {
        // The right operand was pushed last, so it comes off first: "%p1%{8}%-" with 9 gives 9 - 8
        // = 1.
        const int right = PopNumber();
        const int left = PopNumber();
        Push(Binary(c, left, right));
        break;
      }
      case '!':
        Push(!PopNumber());
        break;
      case '~':
        Push(~PopNumber());
        break;
      case 'i':
        // Changes the parameters themselves, so every later %p1 and %p2 sees the raised value,
        // while one pushed earlier keeps the old.
        ++parameters_[0];
        ++parameters_[1];
        break;
      // Needs no action when reached in running code; only SkipPart uses it, to count nesting. The
      // same holds for ";".
      case '?':
        break;
      case 't':
        // After a skip to "%e" the text behind it runs as ordinary code, so a further condition
        // and "%t" there work as an else-if.
        if (PopNumber() == 0) SkipPart(true);
        break;
      case 'e':
        // Reached by running only at the end of a part that was taken, since a skip to "%e" stops
        // behind it. The remaining alternatives are therefore passed over.
        SkipPart(false);
        break;
      case ';':
        break;
      default:
        break;
    }
  }

  static int Binary(char operation, int left, int right) {
    // Computing in long long avoids signed overflow, and the cast wraps the result: 2147483647 + 1
    // gives -2147483648. It also covers the smallest int divided by -1.
    const auto wide_left = static_cast<long long>(left);
    switch (operation) {
      case '+':
        return static_cast<int>(wide_left + right);
      case '-':
        return static_cast<int>(wide_left - right);
      case '*':
        return static_cast<int>(wide_left * right);
      case '/':
        // A zero divisor gives 0 here and for the remainder, as the division itself would be
        // undefined.
        return right == 0 ? 0 : static_cast<int>(wide_left / right);
      case 'm':
        return right == 0 ? 0 : static_cast<int>(wide_left % right);
      case '&':
        return left & right;
      case '|':
        return left | right;
      case '^':
        return left ^ right;
      case '=':
        return left == right;
      case '>':
        return left > right;
      case '<':
        return left < right;
      case 'A':
        return left && right;
      case 'O':
        return left || right;
    }
    return 0;
  }

  // A view, so the capability's text must outlive the evaluation.
  std::string_view code_;
  std::size_t at_ = 0;
  // Index 0 holds %p1.
  std::array<int, 9> parameters_;
  std::array<int, 26> dynamic_{};
  std::array<int, 26> static_{};
  std::vector<Value> stack_;
  std::string out_;
};

}  // namespace

std::string WithTerminfoParameters(std::string_view capability, int first,
                                   int second) {
  // The object is used for a single run, as the position and the output are not reset.
  return Evaluation(capability, first, second).Run();
}
