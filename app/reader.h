// Loading a table-input file (.TIN) into the table model.
#pragma once

#include <string>

// Loads the file at the DOS path; an empty path asks for it with the file
// selector, and giving up there leaves the model as it was. A completed load
// sets TableLoaded and clears TableGenerated; a load that fails changes
// nothing, and its error names the file and, once reading began, the line
// and what is wrong in it.
void ReadTableInput(std::string path);
