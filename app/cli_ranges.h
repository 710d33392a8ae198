// The ranges of a table on the command line: on the die of --die, the dice
// of --dice, the table's own ranges from another tool's file, or by the
// interactive generation's search; and the table as the formats take it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cli_options.h"
#include "platform/byte_stream.h"
#include "table/dice_curves.h"
#include "table/die_ranges.h"
#include "table/export_formats.h"
#include "table/kept_ranges.h"
#include "table/parser.h"

namespace cli {

// The ranges a table is given, and why it has none: as a table's own are
// kept.
using Ranges = KeptRanges;

// Gives the table its ranges: on the die of --die, the dice of --dice, its
// own ranges when it has them, or by the search. A search that swings is
// told on `err`. Pre: table.Loads().
Ranges MakeRanges(const SourceTable& table, const Options& options,
                  const std::string& path, ByteSink& err);

// The table with its ranges and its encoding, and on dice each row's chance
// on them.
ExportTable TableToExport(const SourceTable& table, const Ranges& ranges);
// The same, the results' texts moved out of `table`: its entries keep their
// shares and lines, and their results are left empty.
ExportTable TableToExport(SourceTable&& table, const Ranges& ranges);

}  // namespace cli
