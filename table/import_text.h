// The text of another tool's file: UTF-8, as those tools write it, with the
// place of each flaw told.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "table/imported_table.h"

// The most lines whose bytes that are not UTF-8 are noted one by one; one
// more note counts the lines after them.
inline constexpr int kMostNotedLines = 10;

// The file's bytes, without a leading byte-order mark, as program text:
// each byte that is not UTF-8 shows as U+FFFD, and a note at its line says
// so (a line ends at CR LF, CR or LF). A file of another tool is never
// taken as code page 437: only a table-input file is. The text is the
// bytes themselves when they need no change (a large file is not copied),
// else it is kept in `decoded`. Composed, as a CSV's text is read; not
// composed, for a format whose texts are composed once its syntax is taken
// apart: in a JSON, "\u000e" before a combining mark would otherwise lose
// its "e" to the mark.
enum class Composing { kWhole, kLater };
std::string_view ReadUtf8Text(std::string_view bytes,
                              std::vector<ImportProblem>& notes,
                              std::string& decoded,
                              Composing composing = Composing::kWhole);
