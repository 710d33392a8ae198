// The description store on arbitrary DESCRIPT.ION contents: reading never
// fails and finds the first line that belongs to the file; writing keeps
// every other line byte for byte and in its place, puts the new line in
// place of the last line of the file (or after all of them), and leaves
// nothing behind but the description file.
#include <string>
#include <vector>

#include "files/descriptions.h"
#include "fuzz/fuzz_support.h"
#include "toolkit/run_error.h"

namespace {

constexpr std::size_t kLongestLine = 32767;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// A character that may stand in a file name, so that a line whose name
// goes on with it names another file ("A.TXT.BAK" is not "A.TXT").
bool NameCharacter(char c) {
  const auto code = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         code >= 128 || std::string_view("!#$%&'()-@^_`{}~.").find(c) != std::string_view::npos;
}

bool Belongs(const std::string& line, const std::string& name) {
  if (line.size() < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (Upper(line[i]) != Upper(name[i])) return false;
  return line.size() == name.size() || !NameCharacter(line[name.size()]);
}

std::string Lookup(const std::vector<std::string>& lines, const std::string& name) {
  for (const std::string& line : lines)
    if (Belongs(line, name)) return line.size() > name.size() + 1 ? line.substr(name.size() + 1) : "";
  return "";
}

// The line the store writes: the name, a blank, 40 characters of the
// description, with the codes that would end or hide lines made blanks.
std::string NewLine(const std::string& name, const std::string& description) {
  std::string text = description.substr(0, 40);
  text.resize(40, ' ');
  std::string line = name + " " + text;
  for (char& c : line)
    if (c == '\0' || c == '\n' || c == '\r' || c == '\x1a') c = ' ';
  return line;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDisk();
  fuzz::Input input(data, size);
  const std::uint8_t flags = input.Byte();
  std::string name;
  switch (flags & 3) {
    case 0: name = "DRAGONS.TXT"; break;
    case 1: name = "a.txt"; break;
    case 2: name = "X"; break;
    default:
      // Any name a caller could give: no control codes, as in every path.
      for (char c : input.CountedText(16))
        if (static_cast<unsigned char>(c) >= 32 && c != '\\') name += c;
      if (name.empty()) name = "N";
  }
  const std::string description = input.CountedText(60);
  const bool no_file = flags & 0x80;
  std::string content;
  if (flags & 0x40)
    content = "LONG.TXT " + std::string(kLongestLine - 9 + ((flags >> 4) & 1), 'x') + "\r\n";
  content += input.Rest();
  if (!no_file) fuzz::WriteHostFile("descript.ion", content);

  // Half the inputs name the file by its directory, half by a path.
  const bool by_path = flags & 4;
  const std::string directory = by_path ? "" : "T:\\";
  const std::string file = by_path ? "T:\\" + name : name;

  std::vector<std::string> lines = no_file ? std::vector<std::string>{} : fuzz::TextLines(content);
  bool too_long = false;
  for (const std::string& line : lines) too_long = too_long || line.size() > kLongestLine;

  const std::string found = ReadDescription(directory, file);
  if (!too_long)
    FUZZ_CHECK(found == Lookup(lines, name), "read " + fuzz::Quoted(found) + " for " +
                                                 fuzz::Quoted(name));

  int error = 0;
  try {
    WriteDescription(directory, file, description, "N");
  } catch (const RunTimeError& raised) {
    error = raised.number();
  }
  CloseAllChannels();
  const std::vector<std::string> entries = fuzz::ScratchEntries();
  FUZZ_CHECK(entries == std::vector<std::string>{"descript.ion"},
             std::to_string(entries.size()) + " entries in the directory");
  const std::string now = fuzz::ReadHostFile("descript.ion");
  if (too_long) {
    FUZZ_CHECK(error == 14, "error " + std::to_string(error) + " for a line too long");
    FUZZ_CHECK(now == content, "the file changed although the rewrite failed");
    return 0;
  }
  FUZZ_CHECK(error == 0, "error " + std::to_string(error));

  std::size_t last = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (Belongs(lines[i], name)) last = i;
  const std::string line = NewLine(name, description);
  if (last == lines.size())
    lines.push_back(line);
  else
    lines[last] = line;
  FUZZ_CHECK(now == Joined(lines), "rewritten as " + fuzz::Quoted(now) + " from " +
                                       fuzz::Quoted(content) + " for " + fuzz::Quoted(name));
  const std::string after = ReadDescription(directory, file);
  FUZZ_CHECK(after == Lookup(lines, name), "read back " + fuzz::Quoted(after));
  return 0;
}
