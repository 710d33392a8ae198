/*
 * Turns the rolls of a session into wrapped lines for the screen and into a Markdown file on disk.
 * LogLines builds on RollLine and on WrapWords, working back from the newest roll. SaveLog makes
 * the Markdown once and then tries one name of LogFileName after another until a new file can be
 * written.
 */
#include "app/play_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/play_cells.h"
#include "platform/new_file.h"

namespace {

// The most names tried with a suffix before the save gives up.
constexpr int kMostCopies = 100;

// Markdown's characters that would make a result into markup.
constexpr std::string_view kMarkup = "\\`*_[]<>#|~";

// Going byte by byte cannot split a UTF-8 character, since the bytes of a longer one are never
// ASCII and the marks in kMarkup all are.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    if (kMarkup.find(ch) != std::string_view::npos) out += '\\';
    out += ch;
  }
  return out;
}

std::string TwoDigits(int number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02d", number);
  return digits;
}

// std::tm counts years from 1900 and months from 0, so tm_mon 0 gives "01".
std::string DateText(const std::tm& when) {
  return std::to_string(when.tm_year + 1900) + "-" +
         TwoDigits(when.tm_mon + 1) + "-" + TwoDigits(when.tm_mday);
}

void AppendWrapped(std::vector<std::string>& lines, const std::string& text,
                   int indent, int width) {
  const std::string blanks(static_cast<std::size_t>(indent), ' ');
  for (const std::string& line : WrapWords(text, width - indent))
    lines.push_back(blanks + line);
}

}  // namespace

std::string RollLine(const LogEntry& entry) {
  return entry.title + ": " + std::to_string(entry.value) + "  " + entry.text;
}

std::vector<std::string> LogLines(const std::vector<LogEntry>& log, int width,
                                  std::size_t last) {
  // Each roll's lines, newest roll first, until enough are made.
  std::vector<std::vector<std::string>> rolls;
  std::size_t count = 0;
  for (auto entry = log.rbegin(); entry != log.rend() && count < last;
       ++entry) {
    std::vector<std::string> lines;
    AppendWrapped(lines, RollLine(*entry), 0, width);
    for (const LogEntry::Nested& nested : entry->chain) {
      // Deep chains keep room for their words.
      const int indent =
          std::min(static_cast<int>(nested.depth) * 2, width / 2);
      // The cap at half the width leaves WrapWords at least 5 columns when width is 10 or more. At
      // width 80, depth 3 indents by 6, and depth 25 by 40 instead of 50.
      AppendWrapped(lines, nested.line, indent, width);
    }
    count += lines.size();
    rolls.push_back(std::move(lines));
  }
  std::vector<std::string> lines;
  for (auto roll = rolls.rbegin(); roll != rolls.rend(); ++roll)
    lines.insert(lines.end(), roll->begin(), roll->end());
  // Whole rolls were added, so the oldest of them may overshoot: with `last` 5 and rolls of 3 and
  // 4 lines, 7 are made and the 2 oldest lines go.
  if (lines.size() > last)
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(
                                                   lines.size() - last));
  return lines;
}

std::string LogFileName(const std::tm& when, int copy) {
  std::string name = "rolls-" + DateText(when) + "-" + TwoDigits(when.tm_hour) +
                     TwoDigits(when.tm_min);
  if (copy > 1) name += "-" + std::to_string(copy);
  return name + ".md";
}

std::string MarkdownLog(const std::vector<LogEntry>& log, const std::tm& when) {
  std::string text = "# Rolls of " + DateText(when) + " " +
                     TwoDigits(when.tm_hour) + ":" + TwoDigits(when.tm_min) +
                     "\n\n";
  for (const LogEntry& entry : log) {
    text += "- **" + Escaped(entry.title) + "** (" + Escaped(entry.dice) +
            "): " + std::to_string(entry.value) + " " + Escaped(entry.text) +
            "\n";
    // Two blanks a level put a nested item's dash beneath its parent's text, which is what makes
    // Markdown nest the list.
    for (const LogEntry::Nested& nested : entry.chain)
      text += std::string(nested.depth * 2, ' ') + "- " + Escaped(nested.line) +
              "\n";
  }
  return text;
}

std::string SaveLog(const std::vector<LogEntry>& log, const std::tm& when,
                    const std::string& folder, std::string& error) {
  const std::string bytes = MarkdownLog(log, when);
  for (int copy = 1; copy <= kMostCopies; ++copy) {
    const std::string name = LogFileName(when, copy);
    const int failed = WriteNewFile(folder + "/" + name, bytes);
    if (failed == 0) return name;
    // A taken name leads on to the next suffix, "-2" up to "-100"; another failure ends the save
    // at once with its reason.
    if (failed != EEXIST) {
      error = name + ": " + std::strerror(failed);
      return "";
    }
  }
  error = "every name from " + LogFileName(when) + " on is taken";
  return "";
}
