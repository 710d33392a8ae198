/*
 * Turns keys, clicks and wheel turns into changes of the session's state, which the screen reads
 * back through the accessors. Choosing, rolling, filtering and scrolling each have a private
 * method, and the layout last set decides what a cell means and how long a page is. Two kinds of
 * index are in play: a position in listed_, which Choose takes, and an index in tables_, which
 * chosen_, Roll and the per-table vectors use. Refilter keeps chosen_ either empty or one of
 * listed_, and the other methods rely on that.
 */
#include "app/play_session.h"

#include <algorithm>

#include "platform/pc_keys.h"
#include "table/export_formats.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"

namespace {

std::tm LocalNow() {
  const std::time_t clock = std::time(nullptr);
  std::tm when{};
  localtime_r(&clock, &when);
  return when;
}

std::string NestedTitle(const RolledTable& table) {
  return VisibleText(table.table.title.empty() ? table.table.untitled_name
                                               : table.table.title);
}

}  // namespace

PlaySession::PlaySession(const PlayTables& tables, std::uint64_t seed,
                         std::string folder)
    : now(LocalNow),
      tables_(tables),
      folder_(std::move(folder)),
      roller_(seed) {
  const std::size_t count = tables.tables().size();
  draws_.resize(count);
  unique_.assign(count, false);
  drawn_.assign(count, 0);
  last_rows_.resize(count);
  last_values_.resize(count);
  // A table with a problem keeps an empty draws_ slot; the other methods test that slot before
  // they call tables_.rolled, which such a table must not reach.
  for (std::size_t i = 0; i < count; ++i)
    if (tables.tables()[i].problem.empty())
      draws_[i].emplace(tables.rolled(i), false);
  Refilter();
}

// Counts against drawn_, which grows only while results are drawn once each, so otherwise this is
// the table's whole row count.
std::size_t PlaySession::left(std::size_t table) const {
  if (!draws_[table]) return 0;
  return tables_.rolled(table).table.rows.size() - drawn_[table];
}

bool PlaySession::Key(const std::string& key) {
  // The key that closes the help does nothing else, so q or Esc here does not quit.
  if (help_shown_) {
    help_shown_ = false;
    return true;
  }
  if (filtering_) return FilterKey(key);
  message_.clear();
  // Pre: chosen_ is set; each use below tests it first.
  const auto position = [this]() -> std::size_t {
    return static_cast<std::size_t>(
        std::find(listed_.begin(), listed_.end(), *chosen_) - listed_.begin());
  };
  if (key == keys::kUp || key == "k") {
    if (chosen_ && position() > 0) Choose(position() - 1);
  } else if (key == keys::kDown || key == "j") {
    if (chosen_ && position() + 1 < listed_.size()) Choose(position() + 1);
  } else if (key == keys::kPgUp || key == keys::kPgDn) {
    const int page = std::max(1, layout_.ranges_height - 1);
    ScrollRanges(key == keys::kPgUp ? -page : page);
  } else if (key == keys::kEnter || key == " " || key == "r") {
    if (chosen_) Roll(*chosen_);
  } else if (key.size() == 1 && key[0] >= '1' && key[0] <= '9') {
    // Digits count from the top of the filtered list, not of its visible part: "3" is place 2,
    // even when the list is scrolled.
    const auto place = static_cast<std::size_t>(key[0] - '1');
    if (place < listed_.size()) {
      Choose(place);
      Roll(listed_[place]);
    }
  } else if (key == "u" && chosen_ && draws_[*chosen_]) {
    const std::size_t table = *chosen_;
    unique_[table] = !unique_[table];
    // The draws are built anew with the changed flag, and drawn_ goes back to 0 with them; left()
    // would be wrong if one were reset without the other.
    draws_[table].emplace(tables_.rolled(table), unique_[table]);
    drawn_[table] = 0;
    message_ = tables_.tables()[table].title +
               (unique_[table] ? ": each result once, " +
                                     std::to_string(left(table)) + " to draw"
                               : ": results drawn again");
  } else if (key == "R") {
    for (std::size_t table = 0; table < draws_.size(); ++table) {
      if (!draws_[table]) continue;
      draws_[table].emplace(tables_.rolled(table), unique_[table]);
      drawn_[table] = 0;
    }
    message_ = "Every result is put back";
  } else if (key == "/") {
    filtering_ = true;
  } else if (key == "s") {
    Save();
  } else if (key == "?") {
    help_shown_ = true;
  } else if (key == "[") {
    ScrollLog(-std::max(1, layout_.log_height - 1));
  } else if (key == "]") {
    ScrollLog(std::max(1, layout_.log_height - 1));
  } else if (key == "q" || key == keys::kEsc) {
    return false;
  }
  return true;
}

// The filter takes what is typed; Enter keeps it, Esc drops it.
bool PlaySession::FilterKey(const std::string& key) {
  if (key == keys::kEnter) {
    filtering_ = false;
  } else if (key == keys::kEsc) {
    filtering_ = false;
    filter_.clear();
  } else if (key == keys::kBackspace) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx), then drops the lead byte too, so a
    // whole character goes: in "aé", bytes 61 C3 A9, cut goes from 3 to 2 and one byte is left.
    std::size_t cut = filter_.size();
    while (cut > 0 &&
           (static_cast<unsigned char>(filter_[cut - 1]) & 0xC0) == 0x80)
      --cut;
    filter_.resize(cut > 0 ? cut - 1 : 0);
  } else if (!key.empty() && key[0] != '\0' &&
             static_cast<unsigned char>(key[0]) >= 0x20 && key[0] != 0x7F) {
    filter_ += key;
  }
  Refilter();
  return true;
}

void PlaySession::Click(int row, int column) {
  if (help_shown_) {
    help_shown_ = false;
    return;
  }
  if (column < layout_.list_width && row >= layout_.list_top &&
      row < layout_.list_top + layout_.list_height) {
    // With the list's top at row 2 and 5 tables scrolled off, a press at row 4 is place 7; a press
    // below the last table changes nothing.
    const auto place =
        static_cast<std::size_t>(row - layout_.list_top + list_scroll_);
    if (place < listed_.size()) Choose(place);
    return;
  }
  if (row == layout_.heading_row && column >= layout_.ranges_left && chosen_) {
    message_.clear();
    Roll(*chosen_);
  }
}

void PlaySession::Wheel(int row, int lines) {
  // The log's heading line counts as the log; every row above it scrolls the ranges, whatever the
  // column.
  if (row >= layout_.log_top - 1) {
    ScrollLog(lines);
  } else {
    ScrollRanges(lines);
  }
}

// The ranges scroll no further than their last page.
void PlaySession::ScrollRanges(int lines) {
  // Stays 0 when nothing rollable is chosen, so the clamp takes the scroll back to the top.
  // Otherwise 30 wrapped lines in a height of 12 give 18.
  int last = 0;
  if (chosen_ && draws_[*chosen_]) {
    int range_width = 0;
    const auto count =
        static_cast<int>(RangeLines(tables_.rolled(*chosen_).table,
                                    layout_.ranges_width, range_width)
                             .size());
    last = std::max(0, count - layout_.ranges_height);
  }
  ranges_scroll_ = std::clamp(ranges_scroll_ + lines, 0, last);
}

// Pre: position is below listed_.size(). The ranges keep their scroll when the same table is
// chosen again.
void PlaySession::Choose(std::size_t position) {
  const std::size_t table = listed_[position];
  if (chosen_ != table) ranges_scroll_ = 0;
  chosen_ = table;
  KeepChosenInView();
}

// Moves the list by the least that shows the chosen table: with height 10 and scroll 0, place 12
// gives scroll 3, which makes it the bottom line.
void PlaySession::KeepChosenInView() {
  if (!chosen_ || layout_.list_height <= 0) return;
  const auto found = std::find(listed_.begin(), listed_.end(), *chosen_);
  const int place = static_cast<int>(found - listed_.begin());
  if (place < list_scroll_) list_scroll_ = place;
  if (place >= list_scroll_ + layout_.list_height)
    list_scroll_ = place - layout_.list_height + 1;
}

void PlaySession::Roll(std::size_t table) {
  const PlayTable& named = tables_.tables()[table];
  if (!draws_[table]) {
    message_ = named.title + " cannot be rolled: " + named.problem;
    return;
  }
  const RolledTable& rolled = tables_.rolled(table);
  // Tested before the die roller is touched, so a refused roll leaves the sequence of a seeded
  // session as it was.
  if (unique_[table] && left(table) == 0) {
    message_ = "Every result of " + named.title + " is drawn: R puts them back";
    return;
  }
  // The table's own draw comes before the rolls of its brackets; both take from roller_, so
  // swapping them would change what a seed gives.
  const ResultDraws::Draw draw = draws_[table]->Next(roller_);
  if (unique_[table]) ++drawn_[table];
  LogEntry entry;
  entry.title = named.title;
  entry.dice = named.dice;
  entry.value = draw.value;
  std::vector<NestedRoll> nested;
  entry.text = tables_.set().Rolled(named.number, draw.row, roller_, &nested);
  // Each nested roll's begin and end are offsets into entry.text, so the chain is cut from it
  // before the entry is moved into the log.
  for (const NestedRoll& roll : nested)
    entry.chain.push_back(
        {roll.depth, NestedTitle(tables_.set()[roll.table]) + ": " +
                         std::to_string(roll.value) + " " +
                         entry.text.substr(roll.begin, roll.end - roll.begin)});
  log_.push_back(std::move(entry));
  // A new roll brings the log back to its newest lines.
  log_back_ = 0;
  last_rows_[table] = draw.row;
  last_values_[table] = draw.value;
  if (chosen_ == table) ShowRow(rolled, draw.row);
}

// Scrolls the ranges so that the rolled row is in view, a third of the
// way down where they must move.
void PlaySession::ShowRow(const RolledTable& rolled, std::size_t row) {
  if (layout_.ranges_height <= 0) return;
  int range_width = 0;
  const std::vector<RangeLine> lines =
      RangeLines(rolled.table, layout_.ranges_width, range_width);
  const auto is_row = [row](const RangeLine& line) { return line.row == row; };
  const auto first = std::find_if(lines.begin(), lines.end(), is_row);
  const auto last = std::find_if(lines.rbegin(), lines.rend(), is_row);
  if (first == lines.end()) return;
  const int top = static_cast<int>(first - lines.begin());
  // The reverse search finds the row's last wrapped line; with 5 lines and a match at index 3,
  // rend - last is 4, less 1 is 3.
  const int bottom = static_cast<int>(lines.rend() - last) - 1;
  if (top >= ranges_scroll_ && bottom < ranges_scroll_ + layout_.ranges_height)
    return;
  ranges_scroll_ = std::max(0, top - layout_.ranges_height / 3);
}

void PlaySession::Refilter() {
  listed_.clear();
  // Both sides are lowered, so case does not matter, and the text may stand anywhere in the title;
  // an empty filter lists every table.
  const std::string wanted = LowerCase(filter_);
  for (std::size_t i = 0; i < tables_.tables().size(); ++i)
    if (LowerCase(tables_.tables()[i].title).find(wanted) != std::string::npos)
      listed_.push_back(i);
  list_scroll_ = 0;
  if (listed_.empty()) {
    chosen_.reset();
    return;
  }
  // A chosen table that still matches is kept with its scroll; otherwise the first match takes
  // over.
  if (!chosen_ ||
      std::find(listed_.begin(), listed_.end(), *chosen_) == listed_.end()) {
    chosen_ = listed_.front();
    ranges_scroll_ = 0;
  }
  KeepChosenInView();
}

void PlaySession::Save() {
  if (log_.empty()) {
    message_ = "Nothing is rolled yet, so there is no log to save";
    return;
  }
  std::string error;
  const std::string name = SaveLog(log_, now(), folder_, error);
  // An empty name from SaveLog means that it failed, and error then holds the reason.
  message_ = name.empty() ? "The log is not saved: " + error
                          : "The log is saved as " + name;
}

void PlaySession::ScrollLog(int lines) {
  if (layout_.columns < kLeastColumns) return;
  // Negative lines go back in the log: from 0, -9 wants 9, and a height of 10 asks for 19 lines.
  // If only 12 exist, the clamp gives 2.
  const int wanted = std::max(0, log_back_ - lines);
  // Only the lines up to the one wanted are made: a long log is not
  // wrapped whole for a page.
  const auto made = static_cast<int>(
      LogLines(log_, layout_.columns,
               static_cast<std::size_t>(wanted + layout_.log_height))
          .size());
  log_back_ = std::clamp(wanted, 0, std::max(0, made - layout_.log_height));
}
