// Where the command line reads a table: a table-input file, or a table kept
// by another tool (Foundry VTT's JSON, CSV, Markdown), each read into the
// same SourceTable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "table/imported_table.h"
#include "table/parser.h"

enum class TableFormat { kTin, kJson, kCsv, kMd };

// "tin", "json", "csv" or "md", as --from names them.
std::optional<TableFormat> TableFormatNamed(std::string_view name);
inline constexpr const char* kTableFormatList = "json, csv, md or tin";

// By the extension, in either case: .json, .csv, .md or .markdown; any
// other name is a table-input file.
TableFormat TableFormatOfPath(const std::string& path);

// Another tool's table as the command line reads it. Its problems stop the
// table; its notes, the widths that the screen cuts and a blank result are
// warnings. When the results have ranges, each one's shares are its range's
// width, and the entries are put in the order of their ranges; one result
// without a range then stops the table. The program's limit of 200 results
// is the interactive program's alone.
SourceTable FromImported(ImportedTable imported);

// The format of a table that comes without a name, by its first bytes:
// JSON when its first character past blanks is "{", Markdown when a line
// below a line with "|" is a pipe table's delimiter row ("|---|:--:|"), CSV
// when its first line names a "result" or "text" column between commas,
// semicolons or tabs; otherwise a table-input file.
TableFormat GuessTableFormat(std::string_view bytes);
// How a message names the format: "JSON", "CSV", "Markdown" or "a
// table-input file".
const char* TableFormatTitle(TableFormat format);

// Reads the bytes of the file at `path` (whose base name is the title of a
// CSV file, and of a Markdown file without a heading) as FromImported does,
// or as a table-input file.
SourceTable ReadTableAs(TableFormat format, std::string_view bytes,
                        const std::string& path);
