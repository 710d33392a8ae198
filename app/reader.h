// Loading a table-input file (.TIN) into the table model, or another tool's
// table (.json, .csv, .md) as the table-input file that the command line's
// export would make of it.
#pragma once

#include <string>

// Loads the file at the DOS path; an empty path asks for it with the file
// selector, and giving up there leaves the model as it was. A completed load
// sets TableLoaded and clears TableGenerated; a load that fails changes
// nothing, and its error names the file and, once reading began, the line
// and what is wrong in it. Another tool's table that the model cannot hold
// (more than 200 results, a problem that stops it) is refused with the
// export command that makes a table-input file of it.
void ReadTableInput(std::string path);

// What the last completed load had to cut to the model's widths: how many
// of its results were wider than their 65 columns, of how many, and whether
// its title was wider than its 80. Blank spaces at the end do not count.
struct LoadCuts {
  int cut_results = 0;
  int results = 0;
  bool title_cut = false;
};
const LoadCuts& LastLoadCuts();

// The format that the last completed load read when it was another tool's
// ("JSON", "CSV", "Markdown"; "" for a table-input file), and whether its
// results had their own ranges, whose widths became their shares.
struct LoadOrigin {
  std::string format;
  bool ranged = false;
};
const LoadOrigin& LastLoadOrigin();

// No load yet, as at program start.
void ResetReader();
