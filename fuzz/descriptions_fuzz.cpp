// The description store on arbitrary DESCRIPT.ION contents: reading never
// fails and finds the first line that belongs to the file; writing changes
// nothing but the file's line: the bytes of the last line that belongs to it
// are replaced, or one new line goes in at the end of the text (before the
// line that holds the first Ctrl-Z), with every other byte of the file kept
// as it was; nothing is left behind but the description file. A
// DESCRIPT.ION that is a link is neither read nor written.
#include <algorithm>
#include <string>
#include <vector>

#include "files/descriptions.h"
#include "fuzz/fuzz_support.h"
#include "toolkit/disk.h"
#include "toolkit/run_error.h"
#include "toolkit/text.h"
#include "toolkit/text_lines.h"

namespace {

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string Uppered(std::string text) {
  for (char& c : text) c = Upper(c);
  return text;
}

// A character that may stand in a file name, so that a line whose DOS name
// goes on with it names another file ("A.TXT.BAK" is not "A.TXT").
bool NameCharacter(char c) {
  const auto code = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || code >= 128 ||
         std::string_view("!#$%&'()-@^_`{}~.").find(c) !=
             std::string_view::npos;
}

// The names a line may begin with for the file, and the name a new line
// carries: a file known on the host by a name other than its DOS name goes
// by its host name (quoted when it holds a blank), with lines under its DOS
// name read only when none has the host name.
struct Rule {
  std::string host;
  std::string dos;
  std::string written;
};

Rule RuleFor(const std::string& name, const FileNames& names) {
  bool carriable = !names.host_name.empty();
  for (char c : names.host_name)
    if (static_cast<unsigned char>(c) < 32 || c == '"' || c == '\\' || c == ':')
      carriable = false;
  // A file that is there under its DOS name in another case is named as
  // the host spells it.
  if (Uppered(names.host_name) == names.dos_name)
    return {"", name, names.host_name};
  if (!carriable) return {"", name, name};
  // Quoted when it holds a blank or has the 8.3 form, so that it is never
  // read as a DOS name.
  const std::string& host = names.host_name;
  const std::size_t dot = host.find('.');
  const std::size_t extension =
      dot == std::string::npos ? 0 : host.size() - dot - 1;
  bool dos_form = dot != 0 && std::min(dot, host.size()) <= 8 &&
                  extension <= 3 && (dot == std::string::npos || extension > 0);
  for (std::size_t i = 0; i < host.size(); ++i)
    if (i != dot && (static_cast<unsigned char>(host[i]) >= 128 ||
                     host[i] == '.' || !NameCharacter(host[i])))
      dos_form = false;
  const bool quoted = host.find(' ') != std::string::npos || dos_form;
  return {host, names.dos_name, quoted ? "\"" + host + "\"" : host};
}

// Where the name ends in the line's text, or npos when the line is not the
// file's.
// A name in double quotes is a host name.
std::size_t NameEnd(const std::string& text, const std::string& name,
                    bool host) {
  if (name.empty()) return std::string::npos;
  if (!text.empty() && text[0] == '"') {
    const std::size_t close = text.find('"', 1);
    if (close != std::string::npos)
      return host && text.substr(1, close - 1) == name ? close + 1
                                                       : std::string::npos;
  }
  if (text.size() < name.size()) return std::string::npos;
  const std::string start = text.substr(0, name.size());
  if (host ? start != name : Uppered(start) != Uppered(name))
    return std::string::npos;
  if (text.size() == name.size()) return name.size();
  const char next = text[name.size()];
  const bool ends = host ? next == ' ' || next == '\t' : !NameCharacter(next);
  return ends ? name.size() : std::string::npos;
}

// One line of the text: its bytes from start to end, without the line end.
struct Span {
  std::size_t start;
  std::size_t end;
};

// The text ends at the first Ctrl-Z; lines end at LF, a CR before it going
// with the line end. A byte-order mark is no part of the first line.
std::vector<Span> Spans(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<Span> spans;
  std::size_t start = bytes.size() - WithoutByteOrderMark(bytes).size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    spans.push_back({start, i > start && text[i - 1] == '\r' ? i - 1 : i});
    start = i + 1;
  }
  if (start < text.size()) spans.push_back({start, text.size()});
  return spans;
}

std::string TextOf(const std::string& bytes, const Span& span) {
  std::string text;
  for (std::size_t i = span.start; i < span.end; ++i)
    if (bytes[i] != '\0') text += bytes[i];
  return text;
}

// The lines of the file, in order: under the host name, else under the DOS
// name.
std::vector<std::size_t> Owned(const std::string& bytes,
                               const std::vector<Span>& spans,
                               const Rule& rule) {
  std::vector<std::size_t> owned;
  for (std::size_t i = 0; i < spans.size(); ++i)
    if (NameEnd(TextOf(bytes, spans[i]), rule.host, true) != std::string::npos)
      owned.push_back(i);
  if (!owned.empty()) return owned;
  for (std::size_t i = 0; i < spans.size(); ++i)
    if (NameEnd(TextOf(bytes, spans[i]), rule.dos, false) != std::string::npos)
      owned.push_back(i);
  return owned;
}

std::string Lookup(const std::string& bytes, const Rule& rule) {
  const std::vector<Span> spans = Spans(bytes);
  const std::vector<std::size_t> owned = Owned(bytes, spans, rule);
  if (owned.empty()) return "";
  const std::string text = TextOf(bytes, spans[owned.front()]);
  std::size_t end = NameEnd(text, rule.host, true);
  if (end == std::string::npos) end = NameEnd(text, rule.dos, false);
  // Each line in its own encoding.
  return text.size() > end + 1
             ? DecodeText(text.substr(end + 1), DetectEncoding(text))
             : "";
}

// The line the store writes: the name, a blank, 40 columns of the
// description in UTF-8, with the codes that would end or hide lines made
// blanks.
std::string NewLine(const Rule& rule, const std::string& description) {
  std::string line = rule.written + " " +
                     EncodeText(FitToWidth(description, 40), Encoding::kUtf8);
  for (char& c : line)
    if (c == '\0' || c == '\n' || c == '\r' || c == '\x1a') c = ' ';
  return line;
}

std::string Rewritten(const std::string& bytes, const Rule& rule,
                      const std::string& line) {
  const std::vector<Span> spans = Spans(bytes);
  const std::vector<std::size_t> owned = Owned(bytes, spans, rule);
  if (!owned.empty()) {
    const Span& last = spans[owned.back()];
    return bytes.substr(0, last.start) + line + bytes.substr(last.end);
  }
  const std::size_t feed = bytes.find('\n');
  const std::string end =
      feed != std::string::npos && (feed == 0 || bytes[feed - 1] != '\r')
          ? "\n"
          : "\r\n";
  // A byte-order mark stays first: the text, and so its first line, begin
  // after it.
  const std::size_t text_start =
      bytes.size() - WithoutByteOrderMark(bytes).size();
  const std::size_t z = bytes.find('\x1a');
  if (z != std::string::npos) {
    const std::size_t at = bytes.rfind('\n', z) == std::string::npos
                               ? text_start
                               : bytes.rfind('\n', z) + 1;
    return bytes.substr(0, at) + line + end + bytes.substr(at);
  }
  if (bytes.size() > text_start && bytes.back() != '\n')
    return bytes + end + line;
  return bytes + line + end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::FreshDisk();
  fuzz::Input input(data, size);
  const std::uint8_t flags = input.Byte();
  const bool linked = flags & 8;
  const bool long_named = flags & 0x20;
  // A key for the notice that a linked description file gives.
  if (linked) fuzz::FreshState({"x"});
  std::string name;
  switch (flags & 3) {
    case 0:
      name = "DRAGONS.TXT";
      break;
    case 1:
      name = "a.txt";
      break;
    case 2:
      name = "X";
      break;
    default:
      // Any name a caller could give: no control codes and no separators,
      // as in every name of a path.
      for (char c : input.CountedText(16))
        if (static_cast<unsigned char>(c) >= 32 && c != '\\' && c != '/' &&
            c != ':')
          name += c;
      if (name.empty()) name = "N";
  }
  std::vector<std::string> expected_entries = {"descript.ion"};
  if (long_named) {
    fuzz::WriteHostFile("My table.txt", "");
    name = "MYTABL~1.TXT";
    expected_entries.push_back("My table.txt");
  }
  const std::string description = input.CountedText(60);
  const bool no_file = flags & 0x80;
  std::string content;
  if (flags & 0x40)
    content = "LONG.TXT " +
              std::string(kLongestLine - 9 + ((flags >> 4) & 1), 'x') + "\r\n";
  content += input.Rest();
  if (linked) {
    std::filesystem::create_directory(fuzz::Scratch() / "elsewhere");
    std::ofstream(fuzz::Scratch() / "elsewhere" / "victim", std::ios::binary)
        << content;
    std::filesystem::create_symlink(fuzz::Scratch() / "elsewhere" / "victim",
                                    fuzz::Scratch() / "descript.ion");
    expected_entries.push_back("elsewhere");
  } else if (!no_file) {
    fuzz::WriteHostFile("descript.ion", content);
  }
  std::sort(expected_entries.begin(), expected_entries.end());

  // Half the inputs name the file by its directory, half by a path.
  const bool by_path = flags & 4;
  const std::string directory = by_path ? "" : "T:\\";
  const std::string file = by_path ? "T:\\" + name : name;
  const Rule rule = RuleFor(name, NamesOf("T:\\" + name));
  const std::string before = linked || no_file ? "" : content;

  const std::string found = ReadDescription(directory, file);
  FUZZ_CHECK(found == Lookup(before, rule),
             "read " + fuzz::Quoted(found) + " for " + fuzz::Quoted(name));

  int error = 0;
  try {
    WriteDescription(directory, file, description, "N");
  } catch (const RunTimeError& raised) {
    error = raised.number();
  }
  CloseAllChannels();
  FUZZ_CHECK(error == 0, "error " + std::to_string(error));
  std::vector<std::string> entries = fuzz::ScratchEntries();
  std::sort(entries.begin(), entries.end());
  FUZZ_CHECK(entries == expected_entries,
             std::to_string(entries.size()) + " entries in the directory");
  if (linked) {
    FUZZ_CHECK(std::filesystem::is_symlink(fuzz::Scratch() / "descript.ion"),
               "the link was replaced");
    FUZZ_CHECK(fuzz::ReadHostFile("elsewhere/victim") == content,
               "the file a link names was changed");
    return 0;
  }

  const std::string now = fuzz::ReadHostFile("descript.ion");
  const std::string expected =
      Rewritten(before, rule, NewLine(rule, description));
  FUZZ_CHECK(now == expected, "rewritten as " + fuzz::Quoted(now) + " from " +
                                  fuzz::Quoted(content) + " for " +
                                  fuzz::Quoted(name));
  const std::string after = ReadDescription(directory, file);
  FUZZ_CHECK(after == Lookup(now, rule), "read back " + fuzz::Quoted(after));
  return 0;
}
