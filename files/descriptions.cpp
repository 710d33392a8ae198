#include "files/descriptions.h"

#include <cstddef>
#include <string>
#include <vector>

#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/field.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"

namespace {

// A channel of its own, so that a caller's open file on channel 1 is never
// disturbed.
constexpr int kChannel = 29;
constexpr std::size_t kDescriptionWidth = 40;
constexpr const char* kFileName = "DESCRIPT.ION";

struct Location {
  std::string file;  // the description file's path
  std::string name;  // the described file's name, without directory
};

// With a directory, the file is named as it stands; without one, the name
// may be a path whose directory holds the description file.
Location Locate(std::string_view directory, std::string_view file_name) {
  if (!directory.empty()) {
    std::string file(directory);
    if (file.back() != '\\')
      file += '\\';
    return {file + kFileName, std::string(file_name)};
  }
  const std::size_t split = file_name.rfind('\\');
  if (split == std::string_view::npos)
    return {kFileName, std::string(file_name)};
  return {std::string(file_name.substr(0, split + 1)) + kFileName,
          std::string(file_name.substr(split + 1))};
}

// A character that can stand in a file name: letters, digits, the signs
// DOS allows, "." and the codes above 127.
bool IsNameCharacter(char c) {
  const auto code = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         code >= 128 || std::string_view("!#$%&'()-@^_`{}~.").find(c) != std::string_view::npos;
}

// The line begins with the name, letters compared without regard to case,
// and the name ends there: "A.TXT.BAK old copy" is another file's line,
// which a description of A.TXT must not replace.
bool BelongsTo(std::string_view line, std::string_view name) {
  return line.size() >= name.size() &&
         UpperCase(line.substr(0, name.size())) == UpperCase(name) &&
         (line.size() == name.size() || !IsNameCharacter(line[name.size()]));
}

// Codes that would end the line (CR, LF), vanish from it (code 0) or end
// the whole file for every later reading (Ctrl-Z) become blanks, so that
// the new line cannot cost the file any other line.
std::string Storable(std::string line) {
  for (char& c : line)
    if (c == '\0' || c == '\n' || c == '\r' || c == '\x1a') c = ' ';
  return line;
}

// Missing file or directory: there simply are no descriptions yet.
bool IsAbsent(const RunTimeError& error) {
  return error.number() == kFileNotFound || error.number() == kPathNotFound;
}

struct WorkingSet {
  std::vector<std::string> lines;
  std::size_t last_match = 0;  // 1-based; 0 when no line belongs to the file
};

// Every line of the file, in order. Only an absent file reads as empty: any
// other failure, before or part-way through the reading, propagates, because
// rewriting from what was read would drop the lines that were not.
WorkingSet ReadWorkingSet(const Location& where) {
  WorkingSet set;
  try {
    OpenForInput(where.file, kChannel);
  } catch (const RunTimeError& error) {
    if (IsAbsent(error))
      return set;
    throw;
  }
  try {
    while (!AtEnd(kChannel)) {
      set.lines.push_back(ReadLine(kChannel));
      if (BelongsTo(set.lines.back(), where.name))
        set.last_match = set.lines.size();
    }
  } catch (const RunTimeError&) {
    CloseChannel(kChannel);
    throw;
  }
  CloseChannel(kChannel);
  return set;
}

std::string Padded(std::string_view description) {
  std::string text(description.substr(0, kDescriptionWidth));
  text.resize(kDescriptionWidth, ' ');
  return text;
}

}  // namespace

std::string ReadDescription(std::string_view directory, std::string_view file_name) {
  const Location where = Locate(directory, file_name);
  std::string description;
  try {
    OpenForInput(where.file, kChannel);
  } catch (const RunTimeError&) {
    return "";
  }
  try {
    while (!AtEnd(kChannel)) {
      const std::string line = ReadLine(kChannel);
      if (BelongsTo(line, where.name)) {
        description = Mid(line, static_cast<int>(where.name.size()) + 2);
        break;
      }
    }
  } catch (const RunTimeError&) {
    description.clear();
  }
  try {
    CloseChannel(kChannel);
  } catch (const RunTimeError&) {
    description.clear();
  }
  return description;
}

void WriteDescription(std::string_view directory,
                      std::string_view file_name,
                      std::string_view description,
                      std::string_view edit) {
  const Location where = Locate(directory, file_name);
  WorkingSet set = ReadWorkingSet(where);

  std::string text = Padded(description);
  if (edit == "Y") {
    int row = 0;
    int column = 0;
    // Every line the store writes holds 40 description characters, edited
    // or not.
    text = Padded(EditField(text, row, column));
  }

  std::string line = Storable(where.name + " " + text);
  if (set.last_match != 0)
    set.lines[set.last_match - 1] = std::move(line);
  else
    set.lines.push_back(std::move(line));

  // The output channel replaces the file only when it is closed, so a
  // failure while writing leaves the old file as it was.
  OpenForOutput(where.file, kChannel);
  for (const std::string& kept : set.lines)
    Print(kChannel, kept);
  CloseChannel(kChannel);
}
