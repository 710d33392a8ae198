// A table kept in Markdown notes: the first pipe table of the file, read by
// a CommonMark parser with GitHub's tables, with the heading before it as
// the title.
#pragma once

#include <cstddef>
#include <string_view>

#include "table/imported_table.h"
#include "table/markdown_table_rows.h"

// What the parser may take of a file. The file is read in two steps: first
// all of it but the rows under each table's header after the first, fed a
// line at a time while its tree holds less than `feed_bytes`; then the first
// table's rows, a few thousand at a time. A step that would hold
// `most_bytes` stops. A table of 100,000 results of a few marked-up columns
// takes some 60 MB, and a 64 MB note of 5 million rows some 80 MB.
// A first column of ranges (its heading a die such as "d6", "1d20" or "d%",
// which is then the table's formula, or "roll", "range" or blank, or every
// cell a range) gives each result its range; a column named "weight" or
// "shares" gives the shares instead; with neither, every result has one
// share. The text is the column "result" or "text", else the first other
// column, as the page shows it: marks, code and links as their text, images
// dropped, entities decoded; an Obsidian link "[[Note|alias]]" is "alias"
// and "[[Note]]" is "Note", while "[[gems.tin]]" and "[[2d6]]" stay as they
// are written. Without a heading the title is `fallback_title`. A byte that
// is not UTF-8 is read as U+FFFD, with a note on its line.
ImportedTable ReadMarkdownTable(std::string_view bytes,
                                std::string_view fallback_title,
                                const MarkdownLimits& limits = {});
