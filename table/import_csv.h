// A table kept in a spreadsheet, as comma-separated values (RFC 4180): any
// line end, an optional byte-order mark, a header that names the columns.
#pragma once

#include <string_view>

#include "table/imported_table.h"

// The text is the column "result" or "text"; the shares are "shares" or
// "weight", else the width from "low" and "high". Names are matched in any
// case, other columns are ignored, blank records are skipped. The title is
// `title` (the file's base name). A field that this program's csv export
// marked with an apostrophe against formulas reads without it.
ImportedTable ReadCsvTable(std::string_view bytes, std::string_view title);
