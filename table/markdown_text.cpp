#include "table/markdown_text.h"

#include <cmark-gfm.h>

#include <cstring>
#include <vector>

#include "table/brackets.h"
#include "table/export_formats.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"

namespace {

// The text as it was put together, and which of its bytes are code, where
// no link is read.
struct Flat {
  std::string text;
  std::vector<bool> code;

  void Append(const char* literal, bool is_code) {
    if (literal == nullptr) return;
    const std::size_t size = std::strlen(literal);
    text.append(literal, size);
    code.insert(code.end(), size, is_code);
  }
};

bool IsLineBreakTag(std::string_view tag) {
  const std::string lower = LowerCase(std::string(tag));
  return lower.rfind("<br", 0) == 0 &&
         (lower.size() == 3 || lower[3] == '>' || lower[3] == '/' ||
          lower[3] == ' ' || lower[3] == '\t');
}

void Flatten(cmark_node* parent, Flat& flat) {
  for (cmark_node* node = cmark_node_first_child(parent); node != nullptr;
       node = cmark_node_next(node)) {
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_TEXT:
        flat.Append(cmark_node_get_literal(node), false);
        break;
      case CMARK_NODE_CODE:
        flat.Append(cmark_node_get_literal(node), true);
        break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
        flat.Append(" ", false);
        break;
      case CMARK_NODE_HTML_INLINE: {
        const char* const tag = cmark_node_get_literal(node);
        if (tag != nullptr && IsLineBreakTag(tag)) flat.Append(" ", false);
        break;
      }
      case CMARK_NODE_IMAGE:
        break;
      default:  // emphasis, strong, links, strikethrough: their text
        Flatten(node, flat);
    }
  }
}

bool NamesTableFile(std::string_view target) {
  return HasTableExtension(TrimRight(TrimLeft(target)));
}

// Dice as the roller writes them: numbers, "d", "%", signs, parentheses and
// the keep-highest and keep-lowest words, with at least one digit.
bool LooksLikeDice(std::string_view text) {
  bool digit = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (std::strchr("dD%+-*() khlKHL", c) == nullptr)
      return false;
  }
  return digit;
}

// A name that holds a control character is the roller's to refuse, as it
// is in every other format, not a note's name to show.
bool HoldsControl(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Character ch = CharacterAt(text, at);
    if (IsTerminalControl(ch.code) && !IsStrayByte(text, at)) return true;
    at += ch.size;
  }
  return false;
}

bool AnyCode(const Flat& flat, std::size_t from, std::size_t to) {
  for (std::size_t at = from; at < to; ++at)
    if (flat.code[at]) return true;
  return false;
}

}  // namespace

bool IsRollerBracket(std::string_view inner) {
  const std::string text = TrimRight(TrimLeft(inner));
  // Foundry's inline rolls: "/r", "/roll", "/gmr", "/br" and the like.
  return (!text.empty() && text[0] == '/') || NamesTableFile(text) ||
         LooksLikeDice(text) || HoldsControl(text);
}

std::string MarkdownPlainText(cmark_node* node) {
  Flat flat;
  Flatten(node, flat);
  const std::string& text = flat.text;
  std::string shown;
  std::size_t copied = 0;
  std::size_t open = text.find("[[");
  while (open != std::string::npos) {
    const std::size_t close = text.find("]]", open + 2);
    if (close == std::string::npos) break;
    const std::string_view inner =
        std::string_view(text).substr(open + 2, close - open - 2);
    if (inner.find("[[") != std::string_view::npos ||
        AnyCode(flat, open, close + 2) || IsRollerBracket(inner)) {
      open = text.find("[[", open + 1);
      continue;
    }
    const bool embedded =
        open > copied && text[open - 1] == '!' && !flat.code[open - 1];
    shown.append(text, copied, (embedded ? open - 1 : open) - copied);
    if (!embedded) {
      const std::size_t bar = inner.find('|');
      shown += TrimRight(TrimLeft(
          bar == std::string_view::npos ? inner : inner.substr(bar + 1)));
    }
    copied = close + 2;
    open = text.find("[[", copied);
  }
  shown.append(text, copied);
  return DecodeText(shown, Encoding::kUtf8);
}
