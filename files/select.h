// The full-screen file selector.
#pragma once

#include <string>
#include <string_view>

// Where the next SelectFile call opens; empty at program start.
extern std::string LastDirectory;

// LastDirectory empty again, as at program start.
void ResetSelector();

// Lets the user choose or name a file; returns its full path, or "" when
// the user gives up. confirm "Y" asks before the path is returned.
std::string SelectFile(std::string_view title, std::string_view start_directory,
                       std::string_view extension, std::string_view confirm);
