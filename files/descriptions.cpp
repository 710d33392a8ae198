#include "files/descriptions.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/hostfs.h"
#include "toolkit/console.h"
#include "toolkit/disk.h"
#include "toolkit/field.h"
#include "toolkit/run_error.h"
#include "toolkit/strings.h"
#include "toolkit/text.h"

namespace {

constexpr int kDescriptionWidth = 40;
constexpr const char* kFileName = "DESCRIPT.ION";
constexpr char kCtrlZ = '\x1a';
constexpr int kNoticeRow = 22;

struct Location {
  std::string file;  // the description file's path
  std::string path;  // the described file's path
  std::string name;  // the described file's name, without directory
};

// With a directory, the file is named as it stands; without one, the name
// may be a path whose directory holds the description file.
Location Locate(std::string_view directory, std::string_view file_name) {
  if (!directory.empty()) {
    std::string file(directory);
    if (file.back() != '\\') file += '\\';
    return {file + kFileName, file + std::string(file_name),
            std::string(file_name)};
  }
  const std::size_t split = file_name.rfind('\\');
  if (split == std::string_view::npos)
    return {kFileName, std::string(file_name), std::string(file_name)};
  return {std::string(file_name.substr(0, split + 1)) + kFileName,
          std::string(file_name), std::string(file_name.substr(split + 1))};
}

// ---- Names

// A character that can stand in a file name: letters, digits, the signs
// DOS allows, "." and the codes above 127.
bool IsNameCharacter(char c) {
  const auto code = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || code >= 128 ||
         std::string_view("!#$%&'()-@^_`{}~.").find(c) !=
             std::string_view::npos;
}

// A host name that a line can carry: nothing that would end, hide or cut
// the line, no double quote, which would end the quoted name, and nothing
// that a DOS path reads as a separator or a drive.
bool Carriable(std::string_view name) {
  return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 32 || c == '"' || c == '\\' ||
           c == ':';
  });
}

// A file whose host name is not its DOS name is described under the host
// name: its alias (MYTABL~1.TXT) is numbered among the sibling names, and
// would take the description to another file once a sibling comes or goes.
bool ByHostName(const FileNames& names) {
  return UpperCase(names.host_name) != names.dos_name &&
         Carriable(names.host_name);
}

// How the file's lines are found, and the name its new line begins with.
struct Described {
  std::string host_name;  // matched as the host spells it; "" when unused
  std::string dos_name;   // matched without regard to case; "" for none
  std::string written;
};

// `name` is the file's name as the caller gave it.
Described DescribeNames(const FileNames& names, const std::string& name) {
  if (!ByHostName(names)) {
    // A file that is there is named as the host spells it (kanji.tin, not
    // the kanji.TIN of a name made from another): a case-sensitive reader
    // of the line finds it. Other names stand as the caller gave them.
    const bool spelt = UpperCase(names.host_name) == names.dos_name;
    return {"", name, spelt ? names.host_name : name};
  }
  // Quoted when it holds a blank, as the file managers that keep long names
  // in DESCRIPT.ION write it, and when the bare name has the 8.3 form
  // ("readme.txt" beside a README.TXT, which has taken the plain DOS name)
  // and would be read as the DOS name of the file beside it. Lines under
  // the old alias are still found.
  const bool quoted = names.host_name.find(' ') != std::string::npos ||
                      hostfs::IsShortName(names.host_name);
  return {names.host_name, names.dos_name,
          quoted ? '"' + names.host_name + '"' : names.host_name};
}

Described Describe(const Location& where) {
  return DescribeNames(NamesOf(where.path), where.name);
}

// The table-input file of a table file's name: the path with its last three
// characters replaced by TIN, the way the writers name it. A table file
// described under its host name has its table-input file under that name
// with the extension replaced ("My table.tin" for "My table.txt"), in the
// case the old extension had: the two aliases are numbered apart, so
// MYTABL~1.TIN need not be the file of MYTABL~1.TXT's name.
std::string InputFilePath(const Location& table) {
  const FileNames names = NamesOf(table.path);
  const std::size_t dot = names.host_name.rfind('.');
  if (!ByHostName(names) || dot == std::string::npos)
    return Left(table.path, static_cast<int>(table.path.size()) - 3) + "TIN";
  const std::string extension = names.host_name.substr(dot + 1);
  const std::string directory =
      table.path.substr(0, table.path.size() - table.name.size());
  return directory + names.host_name.substr(0, dot + 1) +
         (extension == LowerCase(extension) ? "tin" : "TIN");
}

// ---- Lines

// One line's bytes, without its line end.
struct Line {
  std::size_t start = 0;
  std::size_t end = 0;
};

// The file's lines, and where a new one goes with the line ends around it.
// A line ends at LF or CR LF; a lone CR is a character of its line. The
// first Ctrl-Z ends the text, as the DOS text rules have it: what follows is
// kept but never looked at, and a new line goes in before the line that
// holds the Ctrl-Z, so that readers that stop there see it. Otherwise it
// goes at the end, and a file without a final line end keeps ending without
// one. A line end added is the file's own: its first, or CR LF.
struct Layout {
  std::vector<Line> lines;
  std::size_t insert_at = 0;
  std::string before;  // between the old last line and the new one
  std::string after;   // after the new line
};

Layout LayOut(std::string_view bytes) {
  Layout layout;
  const std::size_t text_end = std::min(bytes.find(kCtrlZ), bytes.size());
  // A byte-order mark belongs to the file, not to its first line: it stays
  // where it is, whichever line is replaced.
  std::size_t start = bytes.size() - WithoutByteOrderMark(bytes).size();
  bool ended = true;  // the last line has its line end
  while (start < text_end) {
    const std::size_t feed = bytes.find('\n', start);
    if (feed >= text_end) {
      layout.lines.push_back({start, text_end});
      ended = false;
      break;
    }
    const std::size_t end =
        feed > start && bytes[feed - 1] == '\r' ? feed - 1 : feed;
    layout.lines.push_back({start, end});
    start = feed + 1;
  }
  const std::size_t first_feed = bytes.find('\n');
  const std::string line_end =
      first_feed == std::string_view::npos ||
              (first_feed > 0 && bytes[first_feed - 1] == '\r')
          ? "\r\n"
          : "\n";
  if (text_end < bytes.size()) {
    layout.insert_at = start;
    layout.after = line_end;
  } else {
    layout.insert_at = bytes.size();
    (ended ? layout.after : layout.before) = line_end;
  }
  return layout;
}

// A line as the reading rules give it: code 0 dropped.
std::string TextOf(std::string_view bytes, const Line& line) {
  std::string text;
  for (char c : bytes.substr(line.start, line.end - line.start))
    if (c != '\0') text += c;
  return text;
}

// A name in double quotes at the start of a line, and where it ends.
struct Quoted {
  std::string_view name;
  std::size_t end = 0;
};
std::optional<Quoted> QuotedName(std::string_view text) {
  if (text.empty() || text.front() != '"') return std::nullopt;
  const std::size_t close = text.find('"', 1);
  if (close == std::string_view::npos) return std::nullopt;
  return Quoted{text.substr(1, close - 1), close + 1};
}

// Where the name ends in a line under the DOS name: letters compared without
// regard to case, and the name ends there ("A.TXT.BAK old copy" is another
// file's line). A name in quotes is a host name.
std::optional<std::size_t> AfterDosName(std::string_view text,
                                        std::string_view name) {
  if (name.empty() || QuotedName(text)) return std::nullopt;
  if (text.size() < name.size() ||
      UpperCase(text.substr(0, name.size())) != UpperCase(name) ||
      (text.size() > name.size() && IsNameCharacter(text[name.size()])))
    return std::nullopt;
  return name.size();
}

// Where the name ends in a line under the host name: spelt exactly, since
// the host tells names apart by case, in quotes or bare before a blank or a
// tab.
std::optional<std::size_t> AfterHostName(std::string_view text,
                                         std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (const auto quoted = QuotedName(text))
    return quoted->name == name ? std::optional(quoted->end) : std::nullopt;
  if (text.substr(0, name.size()) != name ||
      (text.size() > name.size() && text[name.size()] != ' ' &&
       text[name.size()] != '\t'))
    return std::nullopt;
  return name.size();
}

struct Match {
  std::size_t line = 0;  // index into the layout's lines
  std::string description;
};

// The text after the name and one separator character, decoded in the
// line's own encoding.
std::string DescriptionOf(const std::string& line, std::size_t after) {
  if (line.size() <= after + 1) return "";
  return DecodeText(std::string_view(line).substr(after + 1),
                    DetectEncoding(line));
}

// The lines that belong to the file, in order: those under its host name,
// or, when there is none, those under its DOS name. Names are matched in the
// bytes as they stand: a host name is the host's bytes, a DOS name ASCII.
std::vector<std::string> LineTexts(std::string_view bytes,
                                   const Layout& layout) {
  std::vector<std::string> texts;
  texts.reserve(layout.lines.size());
  for (const Line& line : layout.lines) texts.push_back(TextOf(bytes, line));
  return texts;
}

std::vector<Match> Matches(const std::vector<std::string>& texts,
                           const Described& described) {
  for (const bool by_host : {true, false}) {
    std::vector<Match> matches;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      const std::optional<std::size_t> after =
          by_host ? AfterHostName(text, described.host_name)
                  : AfterDosName(text, described.dos_name);
      if (after) matches.push_back({i, DescriptionOf(text, *after)});
    }
    if (!matches.empty()) return matches;
  }
  return {};
}

// Codes that would end the line (CR, LF), vanish from it (code 0) or end
// the whole file for every later reading (Ctrl-Z) become blanks, so that
// the new line cannot cost the file any other line.
std::string Storable(std::string line) {
  for (char& c : line)
    if (c == '\0' || c == '\n' || c == '\r' || c == kCtrlZ) c = ' ';
  return line;
}

std::string Padded(std::string_view description) {
  return FitToWidth(description, kDescriptionWidth);
}

// Puts the file's line into the description file's bytes, in place of the
// last line that belongs to it or as a new line, its description in the
// encoding. No other byte changes.
void Record(std::string& bytes, const Location& where, std::string_view text,
            Encoding encoding) {
  const Described described = Describe(where);
  const Layout layout = LayOut(bytes);
  const std::string line =
      Storable(described.written + " " + EncodeText(text, encoding));
  const std::vector<Match> matches =
      Matches(LineTexts(bytes, layout), described);
  if (matches.empty()) {
    bytes.insert(layout.insert_at, layout.before + line + layout.after);
    return;
  }
  const Line& old = layout.lines[matches.back().line];
  bytes.replace(old.start, old.end - old.start, line);
}

// ---- The description file

// Missing file or directory: there simply are no descriptions yet.
bool IsAbsent(const RunTimeError& error) {
  return error.number() == kFileNotFound || error.number() == kPathNotFound;
}

// A notice on the two rows above the foot of the screen, in red.
void ShowNotice(std::string_view notice) {
  for (const int row : {kNoticeRow, kNoticeRow + 1}) {
    MoveCursor(row, 1);
    Print(std::string(kScreenColumns, ' '));
  }
  MoveCursor(kNoticeRow, 1);
  SetColour(kRed);
  Print(notice);
  SetColour(kWhite);
}

// The table that was just written stands, only its descriptions are not
// recorded: a link could make the rewrite change a file anywhere, and a
// program that holds the file for too long may be stuck.
void ShowNotRecorded(std::string_view why) {
  ShowNotice(std::string("Descriptions not recorded: ") + std::string(why));
  MoveCursor(kNoticeRow + 1, 1);
  Print("Hit any key to continue", Ending::None);
  WaitChar();
}

// While another program rewrites the file, the user sees what this one
// waits for.
void ShowWaiting() {
  ShowNotice("Waiting for DESCRIPT.ION: another program is writing it");
  PresentScreen();
}

// Reads the description file, changes its bytes and replaces it, holding
// its lock throughout, so that another program's rewrite meanwhile is never
// undone. A missing file is "" to the change. The notices wait for a key,
// so they come once the lock is given back.
template <class Change>
void Rewrite(const Location& where, Change change) {
  std::optional<std::string> refusal;
  try {
    RewriteLock lock(where.file, ShowWaiting);
    WholeFile file;
    try {
      file = ReadWholeFile(where.file);
    } catch (const RunTimeError& error) {
      if (!IsAbsent(error)) throw;
    }
    if (file.refused) {
      refusal = "DESCRIPT.ION is a link or not a regular file";
    } else {
      change(file.bytes);
      ReplaceWholeFile(where.file, file.bytes);
    }
  } catch (const RunTimeError& error) {
    if (error.number() != kDeviceTimeout) throw;
    refusal = "another program holds DESCRIPT.ION";
  }
  if (refusal) ShowNotRecorded(*refusal);
}

// The lines of the description file, as the matching reads them; none when
// it cannot be read.
std::vector<std::string> DescriptionLines(const std::string& file_path) {
  WholeFile file;
  try {
    file = ReadWholeFile(file_path);
  } catch (const RunTimeError&) {
    return {};
  }
  if (file.refused || file.bytes.empty()) return {};
  return LineTexts(file.bytes, LayOut(file.bytes));
}

std::string FirstDescription(const std::vector<std::string>& lines,
                             const Described& described) {
  if (lines.empty()) return "";
  const std::vector<Match> matches = Matches(lines, described);
  return matches.empty() ? "" : matches.front().description;
}

// The names that open a line, as AfterHostName and AfterDosName read it: a
// quoted host name, else the host name up to a blank or a tab, and the run
// of name characters, which a DOS name fills to its end.
struct OpeningNames {
  std::string_view host_name;
  std::string_view dos_name;  // "" in a line that opens with a quoted name
};
OpeningNames OpeningNamesOf(std::string_view text) {
  if (const auto quoted = QuotedName(text)) return {quoted->name, {}};
  const auto run = static_cast<std::size_t>(
      std::find_if_not(text.begin(), text.end(), IsNameCharacter) -
      text.begin());
  return {text.substr(0, text.find_first_of(" \t")), text.substr(0, run)};
}

// Whether a name is found by its index: a host name with a blank may open
// a bare line past its first word, and a DOS name of signs that are no
// name characters is not a run of them; both are looked for line by line.
bool Indexed(const Described& described) {
  return described.host_name.find_first_of(" \t") == std::string::npos &&
         std::all_of(described.dos_name.begin(), described.dos_name.end(),
                     IsNameCharacter);
}

}  // namespace

std::string ReadDescription(std::string_view directory,
                            std::string_view file_name) {
  const Location where = Locate(directory, file_name);
  const std::vector<std::string> lines = DescriptionLines(where.file);
  return lines.empty() ? "" : FirstDescription(lines, Describe(where));
}

DirectoryDescriptions::DirectoryDescriptions(std::string_view directory)
    : lines_(DescriptionLines(Locate(directory, "").file)) {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const OpeningNames opening = OpeningNamesOf(lines_[i]);
    by_host_name_.emplace(opening.host_name, i);
    if (!opening.dos_name.empty())
      by_dos_name_.emplace(UpperCase(opening.dos_name), i);
  }
}

std::string DirectoryDescriptions::Of(const FileNames& names) const {
  const Described described = DescribeNames(names, names.dos_name);
  if (!Indexed(described)) return FirstDescription(lines_, described);
  if (!described.host_name.empty())
    if (const auto found = by_host_name_.find(described.host_name);
        found != by_host_name_.end()) {
      const std::string& line = lines_[found->second];
      return DescriptionOf(line, *AfterHostName(line, described.host_name));
    }
  if (described.dos_name.empty()) return "";
  const auto found = by_dos_name_.find(UpperCase(described.dos_name));
  if (found == by_dos_name_.end()) return "";
  const std::string& line = lines_[found->second];
  return DescriptionOf(line, *AfterDosName(line, described.dos_name));
}

void WriteDescription(std::string_view directory, std::string_view file_name,
                      std::string_view description, std::string_view edit,
                      Encoding encoding) {
  const Location where = Locate(directory, file_name);
  std::string text = Padded(description);
  if (edit == "Y") {
    int row = 0;
    int column = 0;
    // Every line the store writes holds 40 columns of description, edited
    // or not. The edit comes before the rewrite, which holds the file only
    // for as long as it takes.
    text = Padded(EditField(text, row, column));
  }
  Rewrite(where,
          [&](std::string& bytes) { Record(bytes, where, text, encoding); });
}

void RecordTableDescriptions(std::string_view path, std::string_view title,
                             Encoding encoding) {
  const Location table = Locate("", path);
  const std::string text = Padded(title);
  Rewrite(table, [&](std::string& bytes) {
    Record(bytes, table, text, encoding);
    Record(bytes, Locate("", InputFilePath(table)), text, encoding);
  });
}
