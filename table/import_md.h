// A table kept in Markdown notes: the first pipe table of the file, with the
// heading before it as the title.
#pragma once

#include <string_view>

#include "table/imported_table.h"

// A first column of ranges (its heading a die such as "d6" or "d%", or
// "roll", "range" or blank, or every cell a range) gives each result the
// width of its range; a column named "weight" or "shares" gives the shares
// instead; with neither, every result has one share. The text is the
// column "result" or "text", else the first other column. Backslash
// escapes and entities are undone. Without a heading the title is
// `fallback_title`.
ImportedTable ReadMarkdownTable(std::string_view bytes,
                                std::string_view fallback_title);

// A cell's or a heading's text as the page shows it: a backslash before an
// ASCII punctuation character makes it that character, and entities are
// decoded; the text is composed (NFC) as the file's text is.
std::string MarkdownInline(std::string_view text);
