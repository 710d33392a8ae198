// The DOS view of host names, on arbitrary names: the path parser takes any
// text apart into components that join back to the same path, and in a
// directory of arbitrary host names every listed entry has its own valid 8.3
// name, which leads back to that very entry by FindFile, FindTarget, a
// search and DosPathOf, in any case.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace {

// A refused text needs nothing but the right error number. An accepted one has its parts checked
// and is then joined and parsed a second time.
void CheckParser(const std::string& text) {
  const hostfs::DosPath parsed = hostfs::ParseDosPath(text);
  if (parsed.error != kOk) {
    FUZZ_CHECK(parsed.error == kBadFileName, std::to_string(parsed.error));
    return;
  }
  FUZZ_CHECK(!text.empty(), "an empty path parsed");
  // A drive of 0 stands for a path without one; a letter must come out in upper case.
  FUZZ_CHECK(parsed.drive == 0 || (parsed.drive >= 'A' && parsed.drive <= 'Z'),
             fuzz::Quoted(std::string(1, parsed.drive)));
  for (std::size_t i = 0; i < parsed.components.size(); ++i) {
    const std::string& part = parsed.components[i];
    FUZZ_CHECK(!part.empty(), "empty component of " + fuzz::Quoted(text));
    for (char c : part)
      FUZZ_CHECK(c != '\\' && c != '/' && c != ':' &&
                     static_cast<unsigned char>(c) >= 32,
                 "component " + fuzz::Quoted(part));
    // Wildcards may stand only in a final component with nothing after it: they are allowed in
    // A\*.TXT, but not in A*\B or A*\.
    const bool last =
        i + 1 == parsed.components.size() && !parsed.ends_in_separator;
    if (!last)
      FUZZ_CHECK(part.find_first_of("*?") == std::string::npos,
                 "wildcard in a directory of " + fuzz::Quoted(text));
  }
  // Joined again with "\", the parts give the same path.
  std::string joined;
  if (parsed.drive) joined += std::string(1, parsed.drive) + ":";
  if (parsed.absolute) joined += "\\";
  for (std::size_t i = 0; i < parsed.components.size(); ++i)
    joined += (i ? "\\" : "") + parsed.components[i];
  // Without components, the "\" for an absolute path is already there, and a second one would
  // change the text of a root.
  if (parsed.ends_in_separator && !parsed.components.empty()) joined += "\\";
  // The two parses are compared and not the two texts, because the joined path may be spelled
  // differently from the input.
  const hostfs::DosPath again = hostfs::ParseDosPath(joined);
  FUZZ_CHECK(again.error == kOk && again.drive == parsed.drive &&
                 again.absolute == parsed.absolute &&
                 again.components == parsed.components &&
                 again.ends_in_separator == parsed.ends_in_separator,
             fuzz::Quoted(text) + " joined as " + fuzz::Quoted(joined));
}

// Leaves out names that cannot become a new entry: "." and ".." are there already, 255 bytes is
// the usual limit for a name, and a NUL would cut the name short in c_str().
bool Creatable(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.size() <= 255 &&
         name.find('\0') == std::string::npos;
}

}  // namespace

// The same bytes serve twice: whole as a path for the parser, then as a byte of kinds and a list
// of names to create. The entries made are the model that the short names, the search and the
// lookups are compared with.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::FreshDisk();
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckParser(text);

  // Host names separated by "/"; the first byte makes the first eight
  // files or directories.
  fuzz::Input input(data, size);
  const std::uint8_t kinds = input.Byte();
  const std::string names = input.Rest();
  // The DOS paths below reach this directory as T:\N.
  const std::filesystem::path directory = fuzz::Scratch() / "n";
  std::filesystem::create_directory(directory);
  std::vector<hostfs::HostEntry> entries;
  std::size_t start = 0;
  // i counts the pieces between slashes, skipped ones included, while entries holds just those
  // created. After the last piece, start is one past the size, which ends the loop.
  for (int i = 0; start <= names.size() && entries.size() < 24; ++i) {
    const std::size_t slash = std::min(names.find('/', start), names.size());
    const std::string name = names.substr(start, slash - start);
    start = slash + 1;
    if (!Creatable(name)) continue;
    // Bit i makes piece i a directory: a kinds byte of 5 does so for pieces 0 and 2. Pieces from 8
    // on are files.
    const bool is_directory = i < 8 && (kinds >> i & 1);
    const std::string host = (directory / name).string();
    // Both mkdir and O_EXCL fail on a name that is already there, so a repeated name is not
    // recorded twice. Names the host refuses are passed over, and entries stays equal to what the
    // directory holds.
    const bool made = is_directory ? ::mkdir(host.c_str(), 0755) == 0 : [&] {
      const int fd = ::open(host.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
      if (fd >= 0) ::close(fd);
      return fd >= 0;
    }();
    if (made)
      entries.push_back({name, is_directory ? hostfs::EntryKind::Directory
                                            : hostfs::EntryKind::File});
  }

  // Result i belongs to entry i; the checks below rely on that pairing.
  const std::vector<std::string> short_names = hostfs::ShortNames(entries);
  FUZZ_CHECK(short_names.size() == entries.size(), "one name per entry");
  std::set<std::string> distinct;
  std::size_t listed = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& dos = short_names[i];
    FUZZ_CHECK(distinct.insert(dos).second, "two entries named " + dos);
    FUZZ_CHECK(hostfs::UpperCase(dos) == dos, fuzz::Quoted(dos));
    // Host names with a leading dot must still get distinct upper-case names, but the search is
    // expected to leave them out, so they do not count as listed. front() is valid because
    // Creatable refuses the empty name.
    if (entries[i].name.front() == '.') continue;
    ++listed;
    FUZZ_CHECK(hostfs::IsShortName(dos),
               fuzz::Quoted(dos) + " for " + fuzz::Quoted(entries[i].name));
    FUZZ_CHECK(hostfs::MatchesPattern(dos, dos), fuzz::Quoted(dos));
    FUZZ_CHECK(hostfs::MatchesPattern(dos, "*.*"), fuzz::Quoted(dos));
  }

  const hostfs::Search search = hostfs::FindMatches("T:\\N\\*.*", true);
  FUZZ_CHECK(search.error == kOk, std::to_string(search.error));
  // With the check of each match below, the equal count shows that no entry is missing from the
  // search.
  FUZZ_CHECK(search.matches.size() == listed,
             std::to_string(search.matches.size()) + " matches for " +
                 std::to_string(listed) + " entries");
  for (const hostfs::Match& match : search.matches) {
    // Matches may come in another order than the entries were made, so the entry is found by its
    // host path. When there is none, i equals the size, which must be ruled out before
    // short_names[i] is read.
    const std::size_t i = static_cast<std::size_t>(
        std::find_if(entries.begin(), entries.end(),
                     [&](const hostfs::HostEntry& e) {
                       return (directory / e.name).string() == match.host_path;
                     }) -
        entries.begin());
    FUZZ_CHECK(i < entries.size(),
               "a match for no entry: " + fuzz::Quoted(match.host_path));
    // The name listed by the search must be the one ShortNames gave for the same entry.
    FUZZ_CHECK(match.dos_name == short_names[i],
               match.dos_name + " listed, " + short_names[i] + " named");
    for (const std::string& spelling :
         {match.dos_name, hostfs::LowerCase(match.dos_name)}) {
      const std::string path = "T:\\N\\" + spelling;
      // A directory is tested by a search inside it: the trailing "\" makes the path name its
      // contents, and host_directory tells where the path led.
      if (match.directory) {
        const hostfs::Search inside = hostfs::FindMatches(path + "\\", true);
        FUZZ_CHECK(
            inside.error == kOk && inside.host_directory == match.host_path,
            path + " leads to " + fuzz::Quoted(inside.host_directory));
      } else {
        const hostfs::FoundFile found = hostfs::FindFile(path);
        FUZZ_CHECK(found.error == kOk && found.host_path == match.host_path,
                   path + " leads to " + fuzz::Quoted(found.host_path) +
                       " instead of " + fuzz::Quoted(match.host_path));
        // The target must carry the same id as the file just found, so that both lookups are known
        // to reach one and the same file.
        const hostfs::Target target = hostfs::FindTarget(path);
        FUZZ_CHECK(
            target.error == kOk && target.exists && target.id == found.id,
            path + " as a target");
      }
    }
    // The way back, from the host path to the DOS path, must give the listed name in upper case,
    // whichever spelling was tried above.
    const hostfs::DosDirectory back = hostfs::DosPathOf(match.host_path);
    FUZZ_CHECK(
        back.error == kOk && back.path == "T:\\N\\" + match.dos_name,
        fuzz::Quoted(match.host_path) + " seen as " + fuzz::Quoted(back.path));
  }
  return 0;
}
