// The rolling of a table book: the tables as the page carries them, and the
// draws on them that the page's Roll buttons make. The page runs this very
// code compiled to WebAssembly, so a seed gives there what it gives to the
// command line's roll: the same roller, the same draws, the same web.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "table/die_roller.h"
#include "table/result_draws.h"
#include "table/table_web.h"

// A table of the book as its rolling needs it. Its texts are already in
// the form the page shows, every control code visible.
struct BookRollTable {
  std::string id;      // its section's id; "" for a form that no button rolls
  bool named = true;   // rolled by its own button, in the form roll names it
  bool nested = true;  // the form that a result naming its path rolls on
  RolledTable rolled;  // path (from the book's folder), table, dice, widths,
                       // lines
};

// The tables as one line of text each and a line for each result, every
// field free of tabs, line ends and the signs that start HTML ("<", ">",
// "&"), so that the text can stand in the page as it is.
std::string BookRollData(const std::vector<BookRollTable>& tables);

// The tables that BookRollData wrote; a line that does not read is told in
// `problem`, and nothing is given.
std::vector<BookRollTable> ReadBookRollData(std::string_view data,
                                            std::string& problem);

// One draw on a book's table.
struct BookDraw {
  std::string error;  // "" when drawn
  std::int64_t value = 0;
  std::size_t row = 0;
  std::string text;  // the result with its brackets rolled
  struct Step {
    std::string id;  // the nested table's section
    std::string title;
    std::uint64_t value = 0;
    std::size_t row = 0;
    std::size_t depth = 1;
  };
  std::vector<Step> chain;  // the nested tables rolled on, in order
};

// The draw as a JSON object, for the page's script.
std::string BookDrawJson(const BookDraw& draw);

// The tables of a book and the draws begun on them, one run of draws per
// table, as `dicewright roll TABLE --seed S` makes them.
class BookRolls {
 public:
  explicit BookRolls(std::vector<BookRollTable> tables);

  // Begins the draws of table `id` again from `seed`, each result at most
  // once with `unique`; false, with the reason in `error`, for a table that
  // is not there or does not roll.
  bool Start(std::string_view id, std::uint64_t seed, bool unique,
             std::string& error);
  // The next draw of the run begun on `id`.
  BookDraw Next(std::string_view id);

 private:
  struct Run {
    std::unique_ptr<TableSet> set;
    std::size_t table = 0;
    DieRoller roller{0};
    std::unique_ptr<ResultDraws> draws;
    std::size_t drawn = 0;
    bool unique = false;
  };
  std::vector<BookRollTable> tables_;
  std::map<std::string, std::size_t, std::less<>> by_id_;
  std::map<std::string, std::size_t, std::less<>> by_path_;  // nested forms
  std::map<std::string, Run, std::less<>> runs_;
};
