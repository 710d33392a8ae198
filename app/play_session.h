// The game master's screen as state and keys: which table is chosen, the
// filter, the draws of each table and the log. The rolls are the command
// line's: one die roller for the session, a table's draw and then its
// result's brackets, so that with a seed the same keys give what
// `dicewright roll` gives for the same tables in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/play_log.h"
#include "app/play_screen.h"
#include "app/play_tables.h"
#include "table/die_roller.h"
#include "table/result_draws.h"

class PlaySession {
 public:
  // Pre: `tables` outlives the session.
  PlaySession(const PlayTables& tables, std::uint64_t seed,
              std::string folder = ".");

  void SetLayout(const PlayLayout& layout) { layout_ = layout; }
  const PlayLayout& layout() const { return layout_; }

  // Takes a key (platform/pc_keys.h); false once it quits.
  bool Key(const std::string& key);
  // A press of the left button at a cell: a table in the list is chosen,
  // the chosen table's title line rolls it.
  void Click(int row, int column);
  // The wheel over the log or the ranges: `lines` up (negative) or down.
  void Wheel(int row, int lines);

  // What the screen shows.
  const PlayTables& tables() const { return tables_; }
  const std::vector<std::size_t>& listed() const { return listed_; }
  std::optional<std::size_t> chosen() const { return chosen_; }
  int list_scroll() const { return list_scroll_; }
  int ranges_scroll() const { return ranges_scroll_; }
  // The row last rolled on the table, for the highlight.
  std::optional<std::size_t> last_row(std::size_t table) const {
    return last_rows_[table];
  }
  std::optional<std::int64_t> last_value(std::size_t table) const {
    return last_values_[table];
  }
  bool unique(std::size_t table) const { return unique_[table]; }
  std::size_t left(std::size_t table) const;
  const std::vector<LogEntry>& log() const { return log_; }
  // Lines of the log hidden below its last row, by scrolling back.
  int log_back() const { return log_back_; }
  const std::string& message() const { return message_; }
  bool filtering() const { return filtering_; }
  const std::string& filter() const { return filter_; }
  bool help_shown() const { return help_shown_; }

  // The time a save names its file by; the clock's by default.
  std::function<std::tm()> now;

 private:
  void Choose(std::size_t position);
  void Roll(std::size_t table);
  void ShowRow(const RolledTable& rolled, std::size_t row);
  void Refilter();
  void Save();
  void KeepChosenInView();
  void ScrollLog(int lines);
  void ScrollRanges(int lines);
  bool FilterKey(const std::string& key);

  const PlayTables& tables_;
  std::string folder_;
  DieRoller roller_;
  PlayLayout layout_;
  std::vector<std::optional<ResultDraws>> draws_;
  std::vector<bool> unique_;
  std::vector<std::size_t> drawn_;
  std::vector<std::optional<std::size_t>> last_rows_;
  std::vector<std::optional<std::int64_t>> last_values_;
  std::vector<std::size_t> listed_;  // the tables the filter matches
  std::optional<std::size_t> chosen_;
  int list_scroll_ = 0;
  int ranges_scroll_ = 0;
  std::vector<LogEntry> log_;
  int log_back_ = 0;
  std::string message_;
  bool filtering_ = false;
  std::string filter_;
  bool help_shown_ = false;
};
