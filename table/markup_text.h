// The text that another tool's markup stands for: HTML with its tags and
// entities, the character references that Markdown shares with it, and
// Foundry VTT's enrichers.
#pragma once

#include <string>
#include <string_view>

// The text of an HTML fragment in UTF-8 as a browser shows it on one line: tags
// and comments removed, block tags (p, br, li ...) and every run of white space
// one blank, no blank at either end, entities decoded.
std::string HtmlPlainText(std::string_view html);

// The character that an entity stands for, given the text after the "&"
// ("amp;", "#38;", "#x26;"): its UTF-8 and the bytes the entity takes
// after the "&". An unknown or unterminated entity gives size 0, and is
// then the text it is. A reference to a control character gives its
// picture (U+2400 on), tab excepted, so that a decoded text never sends a
// terminal a control it did not show; code 0, surrogates, the C1 controls,
// the bidirectional embeddings, overrides and isolates (which would reorder
// the text around them) and codes beyond Unicode give U+FFFD.
struct DecodedEntity {
  std::string text;
  std::size_t size = 0;
};
DecodedEntity DecodeEntityAt(std::string_view after_ampersand);

// The text with every entity decoded.
std::string DecodeEntities(std::string_view text);

// The text with Foundry VTT's enrichers, "@Word[id]{label}" (@UUID,
// @Compendium, @Actor, @Check ... any word), as their labels; one without a
// label as the last part of its id, after its last "." (and before a "#"
// that names a place in it). An "@" after a letter or digit, as in an
// address, starts none.
std::string EnricherLabels(std::string_view text);
