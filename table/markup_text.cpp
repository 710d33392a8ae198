/*
 * Turns HTML, character references and "@" enrichers into the text they show. HtmlPlainText walks
 * its input once, asks TagAt where a tag ends, and hands the collapsed words to DecodeEntities;
 * that asks DecodeEntityAt at each "&", which looks in the table of names or calls NumericEntity.
 * EnricherLabels stands apart: it removes no tag and decodes no entity. A helper that finds no
 * match returns a default result (size 0, end 0 or npos), on which its caller keeps the bytes as
 * text. No state lasts between calls.
 */
#include "table/markup_text.h"

#include <algorithm>
#include <cstdint>

#include "toolkit/strings.h"
#include "toolkit/text.h"

namespace {

// The name is without its "&" and ";" and is compared with its case, since "dagger" and "Dagger"
// are different characters.
struct NamedEntity {
  const char* name;
  char32_t code;
};

// The markup characters, the Latin-1 letters and signs, and the punctuation
// that word processors put into the texts people paste.
constexpr NamedEntity kNamedEntities[] = {
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},
    {"quot", '"'},      {"apos", '\''},     {"nbsp", 0xA0},
    {"iexcl", 0xA1},    {"cent", 0xA2},     {"pound", 0xA3},
    {"curren", 0xA4},   {"yen", 0xA5},      {"brvbar", 0xA6},
    {"sect", 0xA7},     {"uml", 0xA8},      {"copy", 0xA9},
    {"ordf", 0xAA},     {"laquo", 0xAB},    {"not", 0xAC},
    {"shy", 0xAD},      {"reg", 0xAE},      {"macr", 0xAF},
    {"deg", 0xB0},      {"plusmn", 0xB1},   {"sup2", 0xB2},
    {"sup3", 0xB3},     {"acute", 0xB4},    {"micro", 0xB5},
    {"para", 0xB6},     {"middot", 0xB7},   {"cedil", 0xB8},
    {"sup1", 0xB9},     {"ordm", 0xBA},     {"raquo", 0xBB},
    {"frac14", 0xBC},   {"frac12", 0xBD},   {"frac34", 0xBE},
    {"iquest", 0xBF},   {"Agrave", 0xC0},   {"Aacute", 0xC1},
    {"Acirc", 0xC2},    {"Atilde", 0xC3},   {"Auml", 0xC4},
    {"Aring", 0xC5},    {"AElig", 0xC6},    {"Ccedil", 0xC7},
    {"Egrave", 0xC8},   {"Eacute", 0xC9},   {"Ecirc", 0xCA},
    {"Euml", 0xCB},     {"Igrave", 0xCC},   {"Iacute", 0xCD},
    {"Icirc", 0xCE},    {"Iuml", 0xCF},     {"ETH", 0xD0},
    {"Ntilde", 0xD1},   {"Ograve", 0xD2},   {"Oacute", 0xD3},
    {"Ocirc", 0xD4},    {"Otilde", 0xD5},   {"Ouml", 0xD6},
    {"times", 0xD7},    {"Oslash", 0xD8},   {"Ugrave", 0xD9},
    {"Uacute", 0xDA},   {"Ucirc", 0xDB},    {"Uuml", 0xDC},
    {"Yacute", 0xDD},   {"THORN", 0xDE},    {"szlig", 0xDF},
    {"agrave", 0xE0},   {"aacute", 0xE1},   {"acirc", 0xE2},
    {"atilde", 0xE3},   {"auml", 0xE4},     {"aring", 0xE5},
    {"aelig", 0xE6},    {"ccedil", 0xE7},   {"egrave", 0xE8},
    {"eacute", 0xE9},   {"ecirc", 0xEA},    {"euml", 0xEB},
    {"igrave", 0xEC},   {"iacute", 0xED},   {"icirc", 0xEE},
    {"iuml", 0xEF},     {"eth", 0xF0},      {"ntilde", 0xF1},
    {"ograve", 0xF2},   {"oacute", 0xF3},   {"ocirc", 0xF4},
    {"otilde", 0xF5},   {"ouml", 0xF6},     {"divide", 0xF7},
    {"oslash", 0xF8},   {"ugrave", 0xF9},   {"uacute", 0xFA},
    {"ucirc", 0xFB},    {"uuml", 0xFC},     {"yacute", 0xFD},
    {"thorn", 0xFE},    {"yuml", 0xFF},     {"OElig", 0x152},
    {"oelig", 0x153},   {"ndash", 0x2013},  {"mdash", 0x2014},
    {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},
    {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},
    {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022},
    {"hellip", 0x2026}, {"permil", 0x2030}, {"prime", 0x2032},
    {"Prime", 0x2033},  {"euro", 0x20AC},   {"trade", 0x2122},
    {"larr", 0x2190},   {"uarr", 0x2191},   {"rarr", 0x2192},
    {"darr", 0x2193},   {"minus", 0x2212},  {"infin", 0x221E},
    {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009},
};

// Longer than any name above.
constexpr std::size_t kLongestEntity = 12;
constexpr char32_t kReplacement = 0xFFFD;

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigitChar(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string ShownCharacter(std::uint32_t code) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
      (code >= 0x80 && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
      (code >= 0x2066 && code <= 0x2069))
    return Utf8Of(kReplacement);
  // Must come before the next test, which would turn the tab into a picture too.
  if (code == '\t') return "\t";
  // Code 27 becomes U+241B, and a line feed U+240A, so a decoded reference cannot break the line.
  if (code < 0x20) return Utf8Of(0x2400 + code);
  // The picture of code 127 does not follow the offset used for the codes below 32.
  if (code == 0x7F) return Utf8Of(0x2421);
  return Utf8Of(code);
}

// Reads the digits up to the ";" and lets ShownCharacter choose what stands for the code. Without
// a digit or the ";" the result has size 0.
DecodedEntity NumericEntity(std::string_view text) {
  // text starts after "&#".
  const bool hex = !text.empty() && (text[0] == 'x' || text[0] == 'X');
  std::size_t at = hex ? 1 : 0;
  const std::size_t digits_from = at;
  std::uint32_t code = 0;
  bool too_large = false;
  while (at < text.size() &&
         (hex ? IsHexDigitChar(text[at]) : IsAsciiDigit(text[at]))) {
    const char c = text[at];
    // Setting bit 0x20 makes a letter lower case, so "F" and "f" both give 15.
    const std::uint32_t digit =
        IsAsciiDigit(c) ? static_cast<std::uint32_t>(c - '0')
                        : static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
    // Checked before the multiplication, so code stays below 2^32 however many digits follow; the
    // rest are still consumed to reach the ";". A last digit that passes the limit leaves
    // too_large false, but ShownCharacter refuses that code as well.
    if (code > 0x10FFFF)
      too_large = true;
    else
      code = code * (hex ? 16 : 10) + digit;
    ++at;
  }
  if (at == digits_from || at >= text.size() || text[at] != ';') return {};
  // The 2 counts the "#" before this text and the ";". For "#38;" the loop stops at 2, which gives
  // size 4.
  return {ShownCharacter(too_large ? 0x110000 : code), at + 2};
}

bool IsBlockTag(std::string_view name) {
  static constexpr const char* kBlockTags[] = {
      "address", "article", "aside",   "blockquote", "br",     "dd",
      "div",     "dl",      "dt",      "figcaption", "figure", "footer",
      "h1",      "h2",      "h3",      "h4",         "h5",     "h6",
      "header",  "hr",      "li",      "main",       "nav",    "ol",
      "p",       "pre",     "section", "table",      "td",     "th",
      "tr",      "ul"};
  const std::string lower = LowerCase(std::string(name));
  return std::any_of(std::begin(kBlockTags), std::end(kBlockTags),
                     [&](const char* tag) { return lower == tag; });
}

// The end of the tag or comment that starts at `at` (a "<"), past its ">",
// and whether it breaks a line; npos when "<" starts no tag and is text.
struct TagEnd {
  // The default npos is what marks "no tag", so an empty TagEnd means text.
  std::size_t end = std::string_view::npos;
  bool block = false;
};

// A "<" counts as markup only before a letter, "!" or "?", with a "/" allowed between; in "a < b"
// or "<3" it stays text. The "/" is skipped before the name is read, so "</p>" breaks the line as
// "<p>" does.
TagEnd TagAt(std::string_view html, std::size_t at) {
  // Comes before the declaration case, which would end "<!-- a > b -->" at its first ">". A
  // comment that is never closed takes the rest of the text.
  if (html.compare(at, 4, "<!--") == 0) {
    const std::size_t close = html.find("-->", at + 4);
    return {close == std::string_view::npos ? html.size() : close + 3, false};
  }
  std::size_t name_from = at + 1;
  if (name_from < html.size() && html[name_from] == '/') ++name_from;
  // A declaration such as "<!DOCTYPE html>" has an empty name below, so it never counts as a
  // block.
  const bool declaration = name_from < html.size() &&
                           (html[name_from] == '!' || html[name_from] == '?');
  if (!declaration &&
      (name_from >= html.size() || !IsAsciiLetter(html[name_from])))
    return {};
  std::size_t name_end = name_from;
  while (name_end < html.size() &&
         (IsAsciiLetter(html[name_end]) || IsAsciiDigit(html[name_end])))
    ++name_end;
  // Attribute values may hold a ">".
  char quote = 0;
  for (std::size_t i = name_end; i < html.size(); ++i) {
    if (quote) {
      // Only the same kind of quote closes the value, so an apostrophe inside double quotes
      // changes nothing.
      if (html[i] == quote) quote = 0;
    } else if (html[i] == '"' || html[i] == '\'') {
      quote = html[i];
    } else if (html[i] == '>') {
      return {i + 1, IsBlockTag(html.substr(name_from, name_end - name_from))};
    }
  }
  // A tag without its ">" swallows the rest of the text.
  return {html.size(), false};
}

bool IsHtmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

}  // namespace

DecodedEntity DecodeEntityAt(std::string_view after_ampersand) {
  if (!after_ampersand.empty() && after_ampersand[0] == '#')
    return NumericEntity(after_ampersand.substr(1));
  // Bounds the search for the ";", so a long word after a bare "&" is not scanned to its end.
  const std::string_view text = after_ampersand.substr(0, kLongestEntity);
  std::size_t end = 0;
  while (end < text.size() &&
         (IsAsciiLetter(text[end]) || IsAsciiDigit(text[end])))
    ++end;
  if (end == 0 || end >= text.size() || text[end] != ';') return {};
  const std::string_view name = text.substr(0, end);
  for (const NamedEntity& entity : kNamedEntities)
    if (name == entity.name) return {Utf8Of(entity.code), end + 1};
  return {};
}

std::string DecodeEntities(std::string_view text) {
  std::string decoded;
  // Enough room: the shortest reference takes 4 bytes, and no character becomes longer than its
  // reference.
  decoded.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '&') {
      const DecodedEntity entity = DecodeEntityAt(text.substr(at + 1));
      if (entity.size > 0) {
        decoded += entity.text;
        // Leaves `at` on the entity's last byte, and the loop steps past it. Decoded text is not
        // looked at again: "&amp;lt;" gives "&lt;", not "<".
        at += entity.size;
        continue;
      }
    }
    decoded += text[at];
  }
  return decoded;
}

std::string HtmlPlainText(std::string_view html) {
  // The tags go first, as blanks where they break the line; the white space
  // is then collapsed before the entities are decoded, so that a decoded
  // blank (&nbsp;, &#32;) stays as written.
  std::string words;
  bool blank = false;
  // The blank is only owed here and is written before the next visible byte. That merges runs and
  // drops blanks at both ends: "<p>a</p> <b>b</b>" gives "a b".
  const auto add_blank = [&] { blank = !words.empty(); };
  for (std::size_t at = 0; at < html.size();) {
    const char c = html[at];
    if (c == '<') {
      if (const TagEnd tag = TagAt(html, at);
          tag.end != std::string_view::npos) {
        if (tag.block) add_blank();
        at = tag.end;
        continue;
      }
    }
    if (IsHtmlSpace(c)) {
      add_blank();
      ++at;
      continue;
    }
    if (blank) words += ' ';
    blank = false;
    words += c;
    ++at;
  }
  // Decoding after the tags are gone keeps "&lt;b&gt;" as the visible text "<b>".
  return DecodeEntities(words);
}

namespace {

// The enricher that starts at the "@" at `at`: its shown text and the end
// of its bytes; end 0 when none starts there.
struct Enricher {
  std::string shown;
  // A real enricher ends after its "@", so 0 is free to mean none.
  std::size_t end = 0;
};

Enricher EnricherAt(std::string_view text, std::size_t at) {
  if (at > 0 && (IsAsciiLetter(text[at - 1]) || IsAsciiDigit(text[at - 1])))
    return {};
  std::size_t open = at + 1;
  while (open < text.size() && IsAsciiLetter(text[open])) ++open;
  // The word needs at least one letter and the "[" right after it.
  if (open == at + 1 || open >= text.size() || text[open] != '[') return {};
  const std::size_t close = text.find(']', open + 1);
  if (close == std::string_view::npos || close == open + 1) return {};
  std::size_t end = close + 1;
  // A "{" that is never closed is no label; it stays in the text after the id's last part.
  if (end < text.size() && text[end] == '{') {
    const std::size_t label_end = text.find('}', end + 1);
    if (label_end != std::string_view::npos) {
      if (label_end > end + 1)
        return {std::string(text.substr(end + 1, label_end - end - 1)),
                label_end + 1};
      end = label_end + 1;  // an empty label is none
    }
  }
  std::string_view id = text.substr(open + 1, close - open - 1);
  // Cut before the dot is sought, so "a.Xy#v.2" gives "Xy" and not "2". An id that starts with "#"
  // is kept, as the cut would leave nothing.
  if (const std::size_t hash = id.find('#'); hash != 0) id = id.substr(0, hash);
  const std::size_t dot = id.find_last_of('.');
  // A dot at the very end is not cut at, which would leave an empty name.
  if (dot != std::string_view::npos && dot + 1 < id.size())
    id.remove_prefix(dot + 1);
  return {std::string(id), end};
}

}  // namespace

// Copies the text between enrichers in pieces; `copied` is the first byte not yet dealt with.
std::string EnricherLabels(std::string_view text) {
  std::string shown;
  std::size_t copied = 0;
  for (std::size_t at = text.find('@'); at != std::string_view::npos;
       at = text.find('@', at + 1)) {
    Enricher enricher = EnricherAt(text, at);
    if (enricher.end == 0) continue;
    shown.append(text, copied, at - copied);
    shown += enricher.shown;
    copied = enricher.end;
    // The next search starts right at the enricher's end, so an "@" inside its id or label is
    // passed over.
    at = enricher.end - 1;
  }
  // Still 0 only when no enricher was found.
  if (copied == 0) return std::string(text);
  shown.append(text, copied, text.size() - copied);
  return shown;
}
