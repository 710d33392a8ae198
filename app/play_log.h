// The log of a session at the game master's screen: each roll with the
// nested tables it rolled, as lines for the screen and as a Markdown file
// to keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

struct LogEntry {
  std::string title;  // of the table rolled, as shown
  std::string dice;   // "d20", "2d6"
  std::int64_t value = 0;
  std::string text;  // the result, its brackets rolled
  // Each nested table's roll, "Gems: 37 Garnet", and how deep it lies.
  struct Nested {
    std::size_t depth = 1;
    std::string line;
  };
  std::vector<Nested> chain;
};

// A line of the log as `dicewright roll` of several tables prints it:
// "Road: 37  A knight on a lame horse".
std::string RollLine(const LogEntry& entry);

// The log's lines on a screen `width` columns wide, oldest first: each roll
// wrapped, its chain beneath it indented two columns a level, each nested
// line wrapped within its indent; with `last`, only the last that many
// lines, made from the newest rolls alone, so that a long session's frame
// costs no more than a short one's. Pre: width >= 10.
std::vector<std::string> LogLines(const std::vector<LogEntry>& log, int width,
                                  std::size_t last = SIZE_MAX);

// "rolls-YYYY-MM-DD-HHMM.md" for the local time; with `copy` above 1,
// "rolls-YYYY-MM-DD-HHMM-2.md" and so on.
std::string LogFileName(const std::tm& when, int copy = 1);

// The log as Markdown: a heading with the time, then a list of the rolls,
// each nested roll indented beneath it. Texts are escaped so that a result
// reads as written.
std::string MarkdownLog(const std::vector<LogEntry>& log, const std::tm& when);

// Saves the log in `folder` under the first name of LogFileName that is
// free, never over a file. The name saved to, or "" with the reason in
// `error`.
std::string SaveLog(const std::vector<LogEntry>& log, const std::tm& when,
                    const std::string& folder, std::string& error);
