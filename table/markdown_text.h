// The text that a Markdown heading or table cell shows, as a result's text.
#pragma once

#include <string>
#include <string_view>

struct cmark_node;

// The text of the node's inlines: emphasis, strikethrough, highlights and
// links as their text, code as it stands, images dropped, "<br>" a blank
// and other HTML tags dropped; composed (NFC). An Obsidian link
// "[[Note|alias]]" reads as "alias" and "[[Note]]" as "Note", and an
// embedding "![[picture.png]]" is dropped; but a "[[...]]" that names a
// table file or holds dice ("[[gems.tin]]", "[[2d6]]", "[[/r 1d6]]") stays
// as it is written, for the roller to read.
std::string MarkdownPlainText(cmark_node* node);

// Whether the text between "[[" and "]]" is for the roller.
bool IsRollerBracket(std::string_view inner);
