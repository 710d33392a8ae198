// A roll table as Foundry VTT's "Export Data" writes it, from version 10 to
// 13, and as this program's own json export writes it.
#pragma once

#include <string_view>

#include "table/imported_table.h"

// The title is "name", else `fallback_title`; the formula is "formula". A
// result's text is its "name", with ": " and its "description" after it
// when that says more than the name; else its "text", else its
// "description", the latter two HTML read as plain text; enrichers such as
// "@UUID[...]{label}" read as their labels. Its range is its "range", and
// its shares its "weight", else that range's width. The results are given
// in the file's order; other fields are ignored. The reading stops at the
// first result past kMostImportedResults.
ImportedTable ReadFoundryTable(std::string_view bytes,
                               std::string_view fallback_title);
