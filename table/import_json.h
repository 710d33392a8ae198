// A roll table as Foundry VTT's "Export Data" writes it, from version 10 to
// 13, and as this program's own json export writes it.
#pragma once

#include <string_view>

#include "table/imported_table.h"
#include "table/json_value.h"

// The title is "name", else `fallback_title`. A result's text is its "name"
// when that is not blank, else its "text", else its "description", the
// latter two HTML read as plain text; its shares are its "weight", else
// the width of its "range". Results that all have a range are taken in the
// order of their ranges, as Foundry shows them. Other fields are ignored.
ImportedTable ReadFoundryTable(std::string_view bytes,
                               std::string_view fallback_title);
// The same from the file's parsed document.
ImportedTable ReadFoundryTable(const JsonDocument& document,
                               std::string_view fallback_title);
