#include "toolkit/text.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/device.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char32_t kLowestWide = 0x1100;  // no character below is ever wide
// Nothing below the combining diacritical marks composes or decomposes into
// anything else.
constexpr char32_t kLowestComposing = 0x300;

// The first byte from `q` that is not ASCII, or `end`: eight bytes at a
// time, the last part of a word found from its high bits.
const unsigned char* AsciiEnd(const unsigned char* q,
                              const unsigned char* end) noexcept {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  while (end - q >= 8) {
    std::uint64_t word;
    std::memcpy(&word, q, sizeof word);
    if (const std::uint64_t high = word & kHighBits; high != 0) {
      const int bit = std::endian::native == std::endian::little
                          ? std::countr_zero(high)
                          : std::countl_zero(high);
      return q + bit / 8;
    }
    q += 8;
  }
  while (q < end && *q < 0x80) ++q;
  return q;
}

// The end of the run of ASCII bytes from `at`: most of most texts is
// ASCII, and every walk over a text skips it.
std::size_t AsciiRunEnd(std::string_view text, std::size_t at) noexcept {
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  return static_cast<std::size_t>(AsciiEnd(begin + at, begin + text.size()) -
                                  begin);
}

// Program text with every stray byte replaced by its character, so that
// utf8proc, which takes only valid UTF-8, can work on it.
std::string ValidUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  std::size_t copied = 0;  // the bytes before are in `valid`
  for (std::size_t at = AsciiRunEnd(text, 0); at < text.size();
       at = AsciiRunEnd(text, at)) {
    const Character ch = CharacterAt(text, at);
    if (ch.size == 1) {  // a stray byte
      valid.append(text, copied, at - copied);
      valid += Utf8Of(ch.code);
      copied = at + 1;
    }
    at += ch.size;
  }
  valid.append(text, copied, text.size() - copied);
  return valid;
}

// Unicode's stream-safe form (UAX #15): no run of more than 30
// non-starters, so that putting the marks of a character in their canonical
// order, which compares each with the ones before it, costs linear time.
constexpr int kLongestNonStarterRun = 30;
constexpr std::string_view kGraphemeJoiner = "\xCD\x8F";  // U+034F

// A character's non-starters in its canonical decomposition: those it
// begins with, those it ends with, and whether it is nothing else.
struct NonStarters {
  int leading = 0;
  int trailing = 0;
  bool only = false;
};

bool IsNonStarter(utf8proc_int32_t code) {
  return utf8proc_get_property(code)->combining_class != 0;
}

NonStarters NonStartersOf(char32_t code) {
  // Below the Latin-1 letters nothing decomposes or combines.
  if (code < 0xC0) return {};
  const utf8proc_property_t* property =
      utf8proc_get_property(static_cast<utf8proc_int32_t>(code));
  // Most marks decompose into nothing else.
  if (property->decomp_seqindex == UINT16_MAX) {
    const int marks = property->combining_class != 0 ? 1 : 0;
    return {marks, marks, marks == 1};
  }
  std::array<utf8proc_int32_t, 32> parts{};
  int last_boundary = 0;
  const utf8proc_ssize_t count =
      utf8proc_decompose_char(static_cast<utf8proc_int32_t>(code), parts.data(),
                              static_cast<utf8proc_ssize_t>(parts.size()),
                              UTF8PROC_DECOMPOSE, &last_boundary);
  if (count <= 0 || count > static_cast<utf8proc_ssize_t>(parts.size()))
    return {};
  const auto size = static_cast<int>(count);
  NonStarters found;
  while (found.leading < size && IsNonStarter(parts[found.leading]))
    ++found.leading;
  found.only = found.leading == size;
  if (found.only) return found;
  while (IsNonStarter(parts[size - 1 - found.trailing])) ++found.trailing;
  return found;
}

// Calls joiner(at) for each byte offset of valid UTF-8 where the
// stream-safe form puts a grapheme joiner.
template <class Joiner>
void ForEachLongRun(std::string_view valid, Joiner&& joiner) {
  int run = 0;
  for (std::size_t at = 0; at < valid.size();) {
    if (static_cast<unsigned char>(valid[at]) < 0x80) {
      run = 0;
      ++at;
      continue;
    }
    const Character ch = CharacterAt(valid, at);
    const NonStarters marks = NonStartersOf(ch.code);
    if (run + marks.leading > kLongestNonStarterRun) {
      joiner(at);
      run = 0;
    }
    run = marks.only ? run + marks.leading : marks.trailing;
    at += ch.size;
  }
}

// The text, or, when it holds a long run of marks, its stream-safe form
// made in `safe`: a text without one, the common case, is not copied.
const std::string& StreamSafe(const std::string& valid, std::string& safe) {
  std::size_t copied = 0;
  ForEachLongRun(valid, [&](std::size_t at) {
    safe.append(valid, copied, at - copied);
    safe += kGraphemeJoiner;
    copied = at;
  });
  if (copied == 0) return valid;
  safe.append(valid, copied, valid.size() - copied);
  return safe;
}

std::string Composed(const std::string& unbounded) {
  std::string safe;
  const std::string& valid = StreamSafe(unbounded, safe);
  utf8proc_uint8_t* composed = nullptr;
  const utf8proc_ssize_t size = utf8proc_map(
      reinterpret_cast<const utf8proc_uint8_t*>(valid.data()),
      static_cast<utf8proc_ssize_t>(valid.size()), &composed,
      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  // Valid UTF-8 fails only for want of memory; the text then stays as read.
  if (size < 0) return valid;
  std::string text(reinterpret_cast<const char*>(composed),
                   static_cast<std::size_t>(size));
  std::free(composed);
  return text;
}

// Whether composition might change the character, or the one before it: a
// combining mark, a Hangul jamo (which joins its syllable), or a character
// that its own decomposition does not compose back to (a singleton such as
// OHM SIGN, an exclusion). Precomposed letters, the common case beyond
// ASCII, compose back to themselves and stay as they are.
bool MayCompose(char32_t code) {
  if (code < kLowestComposing) return false;
  if ((code >= 0x1100 && code <= 0x11FF) ||
      (code >= 0xA960 && code <= 0xA97F) || (code >= 0xD7B0 && code <= 0xD7FF))
    return true;
  const utf8proc_property_t* property =
      utf8proc_get_property(static_cast<utf8proc_int32_t>(code));
  if (property->combining_class != 0 ||
      property->category == UTF8PROC_CATEGORY_MN ||
      property->category == UTF8PROC_CATEGORY_MC ||
      property->category == UTF8PROC_CATEGORY_ME)
    return true;
  const bool canonical =
      property->decomp_seqindex != UINT16_MAX && property->decomp_type == 0;
  if (!canonical) return false;
  const std::string alone = Utf8Of(code);
  return Composed(alone) != alone;
}

// What the facts of a text need of a character from the combining marks
// up: whether it may compose, and its columns.
struct KnownCharacter {
  char32_t code = 0;  // 0: nothing known here
  std::int8_t width = 0;
  bool compose = false;
};

// Characters already looked at, by their code modulo the size: texts repeat
// their letters, and a table's lines repeat each other's. Only ever a cache
// of MayCompose and CharacterWidth, so it needs no reset.
constexpr std::size_t kKnownCharacters = 512;
std::array<KnownCharacter, kKnownCharacters> g_known{};

// Whether each character of two bytes from the combining marks up may
// compose, found once when first met: 0 not yet known, 1 no, 2 yes. Only
// ever a cache of MayCompose, so it needs no reset.
constexpr char32_t kLowestThreeBytes = 0x800;
std::array<std::uint8_t, kLowestThreeBytes - kLowestComposing> g_two_bytes{};
// The first byte of the combining marks' UTF-8.
constexpr unsigned kLowestComposingLead = 0xC0 | kLowestComposing >> 6;
static_assert(kLowestComposing % 64 == 0, "the marks start a lead byte");

// A byte that goes on a sequence of UTF-8, 0x80 to 0xBF.
inline bool IsContinuation(unsigned char byte) {
  return static_cast<signed char>(byte) < -64;
}

// The learning is out of line, so that the walks that meet a known
// character stay tight.
[[gnu::noinline]] bool LearnTwoBytes(char32_t code) {
  const bool compose = MayCompose(code);
  g_two_bytes[code - kLowestComposing] = compose ? 2 : 1;
  return compose;
}

[[gnu::noinline]] void Learn(KnownCharacter& known, char32_t code) {
  known = {code, static_cast<std::int8_t>(CharacterWidth(code)),
           MayCompose(code)};
}

const KnownCharacter& Known(char32_t code) {
  KnownCharacter& known = g_known[code % kKnownCharacters];
  if (known.code != code) [[unlikely]]
    Learn(known, code);
  return known;
}

// The facts of a character that FactsOf does not decode in line: four
// bytes, or a stray byte.
struct RareFacts {
  std::size_t size;
  int width;
  bool compose;
  bool stray;
};

[[gnu::noinline]] RareFacts RareCharacterFacts(std::string_view bytes,
                                               std::size_t at) {
  const Character ch = LongCharacterAt(bytes, at);
  if (ch.size == 1) return {1, CharacterWidth(ch.code), false, true};
  const KnownCharacter& known = Known(ch.code);
  return {ch.size, known.width, known.compose, false};
}

}  // namespace

bool IsAscii(std::string_view text) noexcept {
  return AsciiRunEnd(text, 0) == text.size();
}

Encoding DetectEncoding(std::string_view bytes) noexcept {
  bool beyond_ascii = false;
  for (std::size_t at = AsciiRunEnd(bytes, 0); at < bytes.size();
       at = AsciiRunEnd(bytes, at)) {
    const std::size_t size = CharacterAt(bytes, at).size;
    if (size == 1) return Encoding::kCp437;  // a stray byte
    beyond_ascii = true;
    at += size;
  }
  return beyond_ascii ? Encoding::kUtf8 : Encoding::kCp437;
}

std::string_view WithoutByteOrderMark(std::string_view bytes) noexcept {
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

TextFacts FactsOf(std::string_view bytes) {
  // One walk, each character decoded in line: a table's texts mix short
  // ASCII words with letters of two bytes and CJK of three, and a call per
  // run or per character would cost more than the character itself. What
  // is rare (a character met for the first time, four bytes, a stray byte)
  // is out of line, so that the walk keeps its values in registers.
  const auto* const begin =
      reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = begin + bytes.size();
  // A character of two bytes starts before `last`; an empty text has none.
  const auto* const last = bytes.empty() ? end : end - 1;
  const auto* q = begin;
  bool beyond_ascii = false;
  bool stray = false;
  bool compose = false;
  int width = 0;
  while (q < end) {
    unsigned first = *q;
    if (first < 0x80) {
      // Each ASCII character takes one column and needs no repair.
      const auto* const start = q;
      q = AsciiEnd(q + 1, end);
      width += static_cast<int>(q - start);
      continue;
    }
    beyond_ascii = true;
    // A run of two bytes each, the letters of most alphabets, and the
    // single blanks between its words: no such letter is wide or without a
    // column.
    if (first - 0xC2 <= 0xDF - 0xC2 && q < last && IsContinuation(q[1])) {
      const auto* const start = q;
      int blanks = 0;
      for (;;) {
        // From the combining marks up, the two bytes index what is known
        // of their character: (first - 0xC0) * 64 + (second - 0x80) is its
        // code.
        if (first >= kLowestComposingLead) {
          const unsigned index =
              (first << 6) + q[1] - ((kLowestComposingLead << 6) + 0x80);
          const std::uint8_t known = g_two_bytes[index];
          if (known != 1) [[unlikely]] {
            if (known == 2)
              compose = true;
            else if (!compose)
              compose = LearnTwoBytes(kLowestComposing + index);
          }
        }
        q += 2;
        if (q >= last) break;
        first = *q;
        if (first == ' ') {
          ++blanks;
          if (++q >= last) break;
          first = *q;
        }
        if (first - 0xC2 > 0xDF - 0xC2 || !IsContinuation(q[1])) break;
      }
      width += static_cast<int>(q - start - blanks) / 2 + blanks;
      continue;
    }
    // A run of three bytes each, CJK among them, and the single blanks
    // between its words: no overlong form and no surrogate.
    if (first - 0xE0 <= 0xEF - 0xE0) {
      const auto* const start = q;
      while (end - q >= 3 && IsContinuation(q[1]) && IsContinuation(q[2])) {
        const auto code = static_cast<char32_t>(
            (first & 0x0F) << 12 | (q[1] & 0x3F) << 6 | (q[2] & 0x3F));
        if (code < kLowestThreeBytes || code - 0xD800 < 0x800) break;
        q += 3;
        const KnownCharacter& known = Known(code);
        width += known.width;
        compose = compose || known.compose;
        if (end - q < 4) break;
        first = *q;
        if (first == ' ') {
          ++width;
          first = *++q;
        }
        if (first - 0xE0 > 0xEF - 0xE0) break;
      }
      if (q != start) continue;
    }
    const RareFacts rare =
        RareCharacterFacts(bytes, static_cast<std::size_t>(q - begin));
    q += rare.size;
    width += rare.width;
    compose = compose || rare.compose;
    stray = stray || rare.stray;
  }
  TextFacts facts;
  facts.ascii = !beyond_ascii;
  facts.stray = stray;
  facts.compose = compose;
  facts.width = width;
  return facts;
}

std::string DecodeText(std::string_view bytes, Encoding encoding) {
  if (IsAscii(bytes)) return std::string(bytes);
  return DecodeText(bytes, encoding, FactsOf(bytes));
}

std::string DecodeText(std::string_view bytes, Encoding encoding,
                       const TextFacts& facts) {
  if (DecodesAsItStands(facts, encoding)) return std::string(bytes);
  if (encoding == Encoding::kUtf8) {
    // The characters of code page 437 that stand for stray bytes are all
    // composed, so the check of the bytes holds for the repaired text.
    std::string valid = facts.stray ? ValidUtf8(bytes) : std::string(bytes);
    return facts.compose ? Composed(valid) : valid;
  }
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes)
    text += Utf8Of(Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return text;
}

std::string StrayBytesReplaced(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string valid;
  valid.reserve(bytes.size() + 2 * bytes.size() / 8);
  std::size_t copied = 0;  // the bytes before are in `valid`
  for (std::size_t at = AsciiRunEnd(bytes, 0); at < bytes.size();
       at = AsciiRunEnd(bytes, at)) {
    const std::size_t size = CharacterAt(bytes, at).size;
    if (size == 1) {  // a stray byte
      valid.append(bytes, copied, at - copied);
      valid += kReplacement;
      copied = at + 1;
    }
    at += size;
  }
  valid.append(bytes, copied, bytes.size() - copied);
  return valid;
}

std::string DecodeUtf8Replacing(std::string_view bytes) {
  return DecodeUtf8Replacing(bytes, FactsOf(bytes));
}

std::string DecodeUtf8Replacing(std::string_view bytes,
                                const TextFacts& facts) {
  if (!facts.stray) return DecodeText(bytes, Encoding::kUtf8, facts);
  std::string valid = StrayBytesReplaced(bytes);
  if (!facts.compose) return valid;
  return Composed(valid);
}

bool HasLongMarkRun(std::string_view text) {
  if (IsAscii(text)) return false;
  bool found = false;
  ForEachLongRun(ValidUtf8(text), [&](std::size_t) { found = true; });
  return found;
}

std::string EncodeText(std::string_view text, Encoding encoding) {
  if (IsAscii(text)) return std::string(text);
  if (encoding == Encoding::kUtf8) return ValidUtf8(text);
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Character ch = CharacterAt(text, at);
    if (ch.code < 0x80 || IsStrayByte(text, at)) {
      bytes += text[at];
    } else {
      const int code = UnicodeToCp437(ch.code);
      bytes += code < 0 ? '?' : static_cast<char>(code);
    }
    at += ch.size;
  }
  return bytes;
}

std::string Utf8Of(char32_t code) {
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t size =
      utf8proc_encode_char(static_cast<utf8proc_int32_t>(code), bytes);
  return std::string(reinterpret_cast<const char*>(bytes),
                     static_cast<std::size_t>(size));
}

std::size_t CharacterCount(std::string_view text) noexcept {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += CharacterAt(text, at).size)
    ++count;
  return count;
}

std::size_t CharactersSize(std::string_view text, std::size_t n) noexcept {
  std::size_t at = 0;
  for (; n > 0 && at < text.size(); --n) at += CharacterAt(text, at).size;
  return at;
}

int CharacterWidth(char32_t code) noexcept {
  if (code < kLowestWide) return 1;
  if (IsZeroWidthFormat(code)) return 0;
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(code)) == 2 ? 2 : 1;
}

int TextWidth(std::string_view text) noexcept {
  int width = 0;
  for (std::size_t at = 0; at < text.size();) {
    // Each ASCII character takes one column.
    const std::size_t ascii_end = AsciiRunEnd(text, at);
    width += static_cast<int>(ascii_end - at);
    at = ascii_end;
    if (at == text.size()) break;
    const Character ch = CharacterAt(text, at);
    width += ch.code < kLowestWide ? 1 : CharacterWidth(ch.code);
    at += ch.size;
  }
  return width;
}

namespace {

struct Fit {
  std::size_t size;  // the bytes that fit
  int width;         // their columns
};

Fit Fitted(std::string_view text, int columns) noexcept {
  std::size_t at = 0;
  int width = 0;
  while (at < text.size()) {
    // ASCII characters take a column each, as many as there is room for.
    const std::size_t room =
        width < columns ? static_cast<std::size_t>(columns - width) : 0;
    const std::size_t ascii_end =
        AsciiRunEnd(text.substr(0, std::min(text.size(), at + room)), at);
    width += static_cast<int>(ascii_end - at);
    at = ascii_end;
    if (at == text.size()) break;
    const Character ch = CharacterAt(text, at);
    const int character_width =
        ch.code < kLowestWide ? 1 : CharacterWidth(ch.code);
    if (width + character_width > columns) break;
    width += character_width;
    at += ch.size;
  }
  return {at, width};
}

}  // namespace

std::size_t FitWidth(std::string_view text, int columns) noexcept {
  return Fitted(text, columns).size;
}

std::string FitToWidth(std::string_view text, int columns) {
  const Fit fit = Fitted(text, columns);
  std::string fitted;
  fitted.reserve(fit.size + static_cast<std::size_t>(columns - fit.width));
  fitted.append(text, 0, fit.size);
  fitted.append(static_cast<std::size_t>(columns - fit.width), ' ');
  return fitted;
}
