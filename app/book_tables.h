// The tables of a book, read and laid on their dice as export lays them,
// with the tables their results roll on, as `roll` finds and lays those.
#pragma once

#include <string>
#include <vector>

#include "app/cli_options.h"
#include "table/book_page.h"
#include "table/book_rolls.h"

namespace cli {

struct BookTables {
  std::vector<BookSection> sections;
  std::vector<BookProblem> unreadable;
  std::vector<BookRollTable> rolls;  // the forms the page's rolling needs
};

// Reads the tables at `paths`, each named from `root` in the book (its
// path's elements after root's); their nested tables are named the same way.
// Messages that are no problem of a table (a search that swings) go to
// run.err.
BookTables ReadBookTables(const Invocation& run,
                          const std::vector<std::string>& paths,
                          const std::string& root);

}  // namespace cli
