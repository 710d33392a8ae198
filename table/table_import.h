// Where the command line reads a table: a table-input file, or a table kept
// by another tool (Foundry VTT's JSON, CSV, Markdown), each read into the
// same SourceTable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "table/parser.h"

enum class TableFormat { kTin, kJson, kCsv, kMd };

// "tin", "json", "csv" or "md", as --from names them.
std::optional<TableFormat> TableFormatNamed(std::string_view name);
inline constexpr const char* kTableFormatList = "json, csv, md or tin";

// By the extension, in either case: .json, .csv, .md or .markdown; any
// other name is a table-input file.
TableFormat TableFormatOfPath(const std::string& path);

// Reads the bytes of the file at `path` (whose base name is the title of a
// CSV file, and of a Markdown file without a heading). The problems of
// another tool's file stop the table; the notes of the program's own
// limits (at most 200 results, the widths of its fields) are those of a
// table-input file.
SourceTable ReadTableAs(TableFormat format, std::string_view bytes,
                        const std::string& path);
// The same, given the bytes to drop: a reader that makes a tree of the
// file (JSON) drops them once the tree is made, so that the file is never
// held beside both the tree and the table.
SourceTable ReadTableAs(TableFormat format, std::string&& bytes,
                        const std::string& path);
