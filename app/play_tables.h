// The tables of the game master's screen: named on the command line or
// found in a folder, each read in its own format on its own die, and set
// up with the tables its results roll on. A table that cannot be rolled is
// kept with the reason, so that the others still roll.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "table/table_web.h"

// The extensions of the tables a folder is searched for, in lower case.
bool IsTableName(const std::string& name);

// The tables to play from the command line's paths: a file as it is, a
// folder's tables by name; no path is the working directory. Why a path
// gives nothing ("NAME: no such file or folder"), in `error`.
std::vector<std::string> TablePaths(const std::vector<std::string>& paths,
                                    std::string& error);

struct PlayTable {
  std::string path;   // as messages name it
  std::string title;  // as shown: its own, else its file's name
  // The first reason it cannot be rolled, as check tells it; "" when it
  // rolls.
  std::string problem;
  std::size_t number = 0;  // in the set, when it rolls
  std::string dice;        // "d20", "2d6", "d66"
};

class PlayTables {
 public:
  // Reads every table; each nested table is found from the folder of the
  // table that names it, and stays within it.
  explicit PlayTables(const std::vector<std::string>& paths);
  ~PlayTables();
  PlayTables(const PlayTables&) = delete;
  PlayTables& operator=(const PlayTables&) = delete;

  const std::vector<PlayTable>& tables() const { return tables_; }
  const TableSet& set() const { return *set_; }
  // Pre: tables()[index].problem is "".
  const RolledTable& rolled(std::size_t index) const {
    return (*set_)[tables_[index].number];
  }

 private:
  struct Reading;
  std::unique_ptr<Reading> reading_;
  std::optional<TableSet> set_;
  std::vector<PlayTable> tables_;
};
