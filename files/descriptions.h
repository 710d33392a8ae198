// The per-directory store of one-line file descriptions (DESCRIPT.ION).
#pragma once

#include <string>
#include <string_view>

// The file's description, or "" when there is none; never fails.
std::string ReadDescription(std::string_view directory,
                            std::string_view file_name);

// Records the description (40 characters) for the file; edit "Y" lets the
// user edit it first.
void WriteDescription(std::string_view directory, std::string_view file_name,
                      std::string_view description, std::string_view edit);

// Records the title (40 characters) for a table file just written and for
// the table-input file of the same name, in one rewrite of the directory's
// DESCRIPT.ION. Pre: path is a full path ending in the table file's
// extension.
void RecordTableDescriptions(std::string_view path, std::string_view title);
