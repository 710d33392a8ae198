// A table as a reader of another tool's file gives it: the title, each
// result's whole text and shares with the line it came from, and what made
// the file unreadable. Every problem here stops the table.
#pragma once

#include <string>
#include <vector>

struct ImportedEntry {
  std::string text;
  float shares = 0;
  int line = 0;
};

struct ImportProblem {
  int line = 0;  // 0 for the file as a whole
  std::string message;
};

struct ImportedTable {
  std::string title;
  std::vector<ImportedEntry> entries;
  std::vector<ImportProblem> problems;
};
