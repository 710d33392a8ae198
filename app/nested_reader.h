// The command line's reader of nested tables: each is found from the folder
// of the table that names it, stays within the folder of the table named on
// the command line, and is given its ranges on its own die by the search.
#pragma once

#include <string>

#include "app/cli_options.h"
#include "table/table_web.h"

namespace cli {

// The reader for the tables of one run.
ReadNested NestedReader(const Invocation& run);

// Sets the identity and place of a table named on the command line, read
// from `host_path` ("" for standard input) in `directory` ("" for the
// working directory), so that the tables it names are found from there.
void PlaceNamedTable(RolledTable& table, const std::string& host_path,
                     const std::string& directory);

}  // namespace cli
