// A table kept in a spreadsheet, as comma-separated values (RFC 4180): any
// line end, an optional byte-order mark, a header that names the columns,
// and a comma, semicolon or tab between the fields, whichever the header
// holds most.
#pragma once

#include <string_view>

#include "table/imported_table.h"

// The text is the column "result" or "text"; the shares are "shares" or
// "weight" (with semicolons, a decimal comma reads: "2,5"); the range is
// "low" and "high", else a die column ("Roll", "d20", "d%": IsDieColumn)
// read as a book prints ranges, whose heading, when it names dice, is the
// formula. Without a range the shares are needed; with one and no weight,
// they are its width. A table with a die column and no column named for
// its texts has them in the first other column. Names are matched in any
// case, other columns are ignored, blank records are skipped. The title is
// `title` (the file's base name). A field that this program's csv export
// marked with an apostrophe against formulas reads without it. The reading
// stops at the first record past kMostImportedResults.
ImportedTable ReadCsvTable(std::string_view bytes, std::string_view title);
