// Drives, the walk of a DOS path through host directories, and the lookups
// of files and directories by their DOS names.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/hostfs.h"
#include "platform/hostfs_calls.h"

namespace hostfs {
namespace {

// ---- Drives

std::array<std::string, 26> g_drive_roots;
bool g_drives_loaded = false;

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A root that exists is kept in its real form, so that a working directory
// (which the kernel reports without links) is found below it.
std::string CanonicalRoot(const std::string& path) {
  return RealPathOr(path, WithoutTrailingSlash(path));
}

void EnsureDrives() {
  if (!g_drives_loaded) ReloadDrives();
}

// The working directory as last seen, and its DOS form once known. Should
// the directory be removed while the program runs, the program still stands
// in it, as the process does, and names it as before: the user can then
// choose another. Reset leaves them, as it leaves the process where it is.
std::string g_working_directory;
std::string g_working_dos_path;

// "" with errno set when the working directory cannot be known.
std::string WorkingDirectory() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0),
                                                  &std::free);
  if (cwd) {
    if (g_working_directory != cwd.get()) {
      g_working_directory = cwd.get();
      g_working_dos_path.clear();
    }
    return g_working_directory;
  }
  // The kernel has no path for a removed directory.
  if (errno == ENOENT) return g_working_directory;
  return "";
}

bool IsBelow(const std::string& path, const std::string& root) {
  if (root == "/") return !path.empty() && path.front() == '/';
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

// The drive whose root is the longest prefix of a host path; the first
// letter wins a tie.
char DriveHolding(const std::string& host_path) {
  EnsureDrives();
  char best = 0;
  std::size_t best_length = 0;
  for (int i = 0; i < 26; ++i) {
    const std::string& root = g_drive_roots[static_cast<std::size_t>(i)];
    if (root.empty() || !IsBelow(host_path, root)) continue;
    if (best == 0 || root.size() > best_length) {
      best = static_cast<char>('A' + i);
      best_length = root.size();
    }
  }
  return best;
}

std::vector<std::string> SplitHostPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += path[i];
    }
  }
  return parts;
}

// ---- Directory tables: one host directory read once, named in DOS form.

struct Table {
  std::vector<HostEntry> entries;  // sorted by host name
  std::vector<std::string> dos_names;
  int error = kOk;
};

EntryKind KindOf(const std::string& path) {
  struct stat info;
  if (HostStat(path, info) != 0) return EntryKind::Other;
  if (S_ISREG(info.st_mode)) return EntryKind::File;
  if (S_ISDIR(info.st_mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

// A drive's root that is missing is a drive without its disk.
Table ReadTable(const std::string& directory, bool drive_root) {
  Table table;
  struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  std::unique_ptr<DIR, CloseDir> dir(HostOpenDirectory(directory));
  if (!dir) {
    table.error = (drive_root && errno == ENOENT) ? kDiskNotReady
                                                  : ErrorForErrno(errno, true);
    return table;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      if (errno != 0) table.error = ErrorForErrno(errno, true);
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    EntryKind kind;
    switch (entry->d_type) {
      case DT_REG:
        kind = EntryKind::File;
        break;
      case DT_DIR:
        kind = EntryKind::Directory;
        break;
      case DT_LNK:
      case DT_UNKNOWN:
        kind = KindOf(Join(directory, name));
        break;
      default:
        kind = EntryKind::Other;
    }
    table.entries.push_back({name, kind});
  }
  std::sort(
      table.entries.begin(), table.entries.end(),
      [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
  table.dos_names = ShortNames(table.entries);
  return table;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

// A component is found by its DOS name first (so every name a listing shows
// reaches its own entry), then by its exact host name, then by the host name
// in any case. DOS reads "NAME." as "NAME".
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

std::size_t Lookup(const Table& table, std::string component) {
  if (component.size() > 1 && component.back() == '.' && component != "..")
    component.pop_back();
  const std::string upper = UpperCase(component);
  for (std::size_t i = 0; i < table.entries.size(); ++i)
    if (table.dos_names[i] == upper) return i;
  for (std::size_t i = 0; i < table.entries.size(); ++i)
    if (table.entries[i].name == component) return i;
  for (std::size_t i = 0; i < table.entries.size(); ++i)
    if (SameIgnoringCase(table.entries[i].name, component)) return i;
  return kNotFound;
}

FileId IdOf(const std::string& path) {
  struct stat info;
  return HostStat(path, info) != 0 ? FileId{} : IdFrom(info);
}

// ---- The walk of a DOS path: a stack of host directories, so that ".."
// goes back the way the path came and stops at the drive's root.

struct Place {
  std::vector<std::string> stack;
  int error = kOk;
};

Place StartOf(const DosPath& path) {
  Place place;
  const char current = CurrentDrive();
  const char drive = path.drive ? path.drive : current;
  const std::string root = DriveRoot(drive);
  if (root.empty()) {
    place.error = kDeviceUnavailable;
    return place;
  }
  place.stack.push_back(root);
  if (path.absolute || drive != current) return place;
  const std::string cwd = WorkingDirectory();
  if (cwd.empty()) {
    place.error = ErrorForErrno(errno, true);
    return place;
  }
  const std::string below = root == "/" ? cwd : cwd.substr(root.size());
  for (const std::string& part : SplitHostPath(below))
    place.stack.push_back(Join(place.stack.back(), part));
  return place;
}

// Walks the first `count` components, each of which must be a directory.
void Walk(Place& place, const std::vector<std::string>& components,
          std::size_t count) {
  for (std::size_t i = 0; i < count && place.error == kOk; ++i) {
    const std::string& part = components[i];
    if (part == ".") continue;
    if (part == "..") {
      if (place.stack.size() > 1) place.stack.pop_back();
      continue;
    }
    const Table table = ReadTable(place.stack.back(), place.stack.size() == 1);
    if (table.error != kOk) {
      place.error = table.error;
      return;
    }
    const std::size_t found = Lookup(table, part);
    if (found == kNotFound ||
        table.entries[found].kind != EntryKind::Directory) {
      place.error = kPathNotFound;
      return;
    }
    place.stack.push_back(Join(place.stack.back(), table.entries[found].name));
  }
}

// Parses a path that must end in a file name and walks to its directory.
Place DirectoryOfFile(std::string_view dos_path, DosPath& parsed) {
  parsed = ParseDosPath(dos_path);
  Place place;
  if (parsed.error == kOk &&
      (parsed.components.empty() || parsed.ends_in_separator ||
       parsed.components.back().find_first_of("*?") != std::string::npos))
    parsed.error = kBadFileName;
  if (parsed.error != kOk) {
    place.error = parsed.error;
    return place;
  }
  place = StartOf(parsed);
  if (place.error == kOk)
    Walk(place, parsed.components, parsed.components.size() - 1);
  return place;
}

// The one walk of a path that names a file: its directory, read, and the
// entry the last component finds there.
struct EntryFound {
  std::string directory;  // the host directory
  std::string name;       // the last component as the path gives it
  Table table;
  std::size_t index = kNotFound;
  bool dot_name = false;  // "." or "..", which name no file
  int error = kOk;        // of the walk or of the directory's reading

  const HostEntry& entry() const { return table.entries[index]; }
  std::string host_path() const { return Join(directory, entry().name); }
};

EntryFound FindEntry(std::string_view dos_path) {
  EntryFound found;
  DosPath parsed;
  const Place place = DirectoryOfFile(dos_path, parsed);
  if (place.error != kOk) {
    found.error = place.error;
    return found;
  }
  found.directory = place.stack.back();
  found.name = parsed.components.back();
  if (found.name == "." || found.name == "..") {
    found.dot_name = true;
    return found;
  }
  found.table = ReadTable(found.directory, place.stack.size() == 1);
  if (found.table.error != kOk) {
    found.error = found.table.error;
    return found;
  }
  found.index = Lookup(found.table, found.name);
  return found;
}

// What stops a walk to a file before its entry is looked at: the walk's
// own error, or "." or "..", which name a directory.
int FileError(const EntryFound& entry) {
  return entry.dot_name ? kAccessError : entry.error;
}

bool IsListed(const HostEntry& entry, bool with_directories) {
  if (entry.name.front() == '.') return false;
  return entry.kind == EntryKind::File ||
         (with_directories && entry.kind == EntryKind::Directory);
}

// A name that DOS could not have written: blanks at either end, or a dot at
// the end (one trailing dot is already dropped, as DOS does).
bool IsCreatableName(std::string_view name) {
  if (name.size() > 1 && name.back() == '.') name.remove_suffix(1);
  return !name.empty() && name.front() != ' ' && name.back() != ' ' &&
         name.back() != '.';
}

}  // namespace

// ---- Drives

void ReloadDrives() {
  g_drive_roots.fill("");
  g_drive_roots['C' - 'A'] = "/";
  const char* setting = std::getenv("DICEWRIGHT_DRIVES");
  std::string_view rest = setting ? setting : "";
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(';'), rest.size());
    const std::string_view entry = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (entry.size() < 3 || entry[1] != '=' || entry[2] != '/') continue;
    const char letter = UpperCase(entry.substr(0, 1))[0];
    if (letter < 'A' || letter > 'Z' || letter == 'C') continue;
    g_drive_roots[static_cast<std::size_t>(letter - 'A')] =
        CanonicalRoot(std::string(entry.substr(2)));
  }
  g_drives_loaded = true;
}

std::string DriveRoot(char letter) {
  EnsureDrives();
  const char upper = UpperCase(std::string(1, letter))[0];
  if (upper < 'A' || upper > 'Z') return "";
  return g_drive_roots[static_cast<std::size_t>(upper - 'A')];
}

char CurrentDrive() {
  const char drive = DriveHolding(WorkingDirectory());
  return drive ? drive : 'C';
}

// ---- Paths

FoundFile FindFile(std::string_view dos_path) {
  FoundFile found;
  const EntryFound entry = FindEntry(dos_path);
  found.error = FileError(entry);
  if (found.error != kOk) return found;
  if (entry.index == kNotFound) {
    found.error = kFileNotFound;
    return found;
  }
  if (entry.entry().kind != EntryKind::File) {
    found.error = kAccessError;
    return found;
  }
  found.host_path = entry.host_path();
  found.dos_name = entry.table.dos_names[entry.index];
  found.id = IdOf(found.host_path);
  return found;
}

Target FindTarget(std::string_view dos_path, Links links) {
  Target target;
  const EntryFound entry = FindEntry(dos_path);
  target.error = FileError(entry);
  if (target.error != kOk) return target;
  if (entry.index == kNotFound) {
    if (!IsCreatableName(entry.name)) {
      target.error = kBadFileName;
      return target;
    }
    std::string host_name = NewHostName(entry.name);
    if (host_name.size() > 1 && host_name.back() == '.') host_name.pop_back();
    target.host_path = Join(entry.directory, host_name);
    return target;
  }
  if (entry.entry().kind != EntryKind::File) {
    target.error = kAccessError;
    return target;
  }
  const std::string path = entry.host_path();
  if (links == Links::Refuse) {
    const EntryStat entry_itself = StatEntry(path);
    target.error = entry_itself.error != kOk ? entry_itself.error
                   : entry_itself.regular    ? kOk
                                             : kAccessError;
    if (target.error != kOk) return target;
    target.host_path = path;
    target.exists = true;
    target.id = IdFrom(entry_itself.info);
    return target;
  }
  target.host_path = RealPathOr(path, path);
  target.exists = true;
  target.id = IdOf(target.host_path);
  return target;
}

Search FindMatches(std::string_view dos_pattern, bool with_directories) {
  Search search;
  DosPath parsed = ParseDosPath(dos_pattern);
  if (parsed.error != kOk) {
    search.error = parsed.error;
    return search;
  }
  if (parsed.ends_in_separator) parsed.components.push_back("*.*");
  const std::string pattern = parsed.components.back();
  const std::size_t dot = pattern.find('.');
  const bool wildcard = pattern.find_first_of("*?") != std::string::npos;
  if (wildcard && dot != std::string::npos &&
      pattern.find('.', dot + 1) != std::string::npos) {
    search.error = kBadFileName;
    return search;
  }
  Place place = StartOf(parsed);
  if (place.error == kOk)
    Walk(place, parsed.components, parsed.components.size() - 1);
  if (place.error != kOk) {
    search.error = place.error;
    return search;
  }
  search.host_directory = place.stack.back();
  if (pattern == "." || pattern == "..") return search;
  const Table table = ReadTable(search.host_directory, place.stack.size() == 1);
  if (table.error != kOk) {
    search.error = table.error;
    return search;
  }
  auto add = [&](std::size_t i) {
    if (!IsListed(table.entries[i], with_directories)) return;
    const std::string path = Join(search.host_directory, table.entries[i].name);
    search.matches.push_back({table.dos_names[i], path,
                              table.entries[i].kind == EntryKind::Directory,
                              IdOf(path)});
  };
  if (wildcard) {
    for (std::size_t i = 0; i < table.entries.size(); ++i)
      if (MatchesPattern(table.dos_names[i], pattern)) add(i);
  } else if (const std::size_t i = Lookup(table, pattern); i != kNotFound) {
    add(i);
  }
  std::sort(
      search.matches.begin(), search.matches.end(),
      [](const Match& a, const Match& b) { return a.dos_name < b.dos_name; });
  return search;
}

char DriveOf(std::string_view dos_path) {
  if (dos_path.size() < 2 || dos_path[1] != ':') return CurrentDrive();
  const char letter = UpperCase(dos_path.substr(0, 1))[0];
  return (letter >= 'A' && letter <= 'Z') ? letter : 0;
}

DosDirectory CurrentDirectory(char drive) {
  DosDirectory result;
  const char current = CurrentDrive();
  if (drive == 0) drive = current;
  drive = UpperCase(std::string(1, drive))[0];
  if (DriveRoot(drive).empty()) {
    result.error = kDeviceUnavailable;
    return result;
  }
  if (drive != current) {
    result.path = std::string(1, drive) + ":\\";
    return result;
  }
  const std::string cwd = WorkingDirectory();
  if (cwd.empty()) {
    result.error = ErrorForErrno(errno, true);
    return result;
  }
  result = DosPathOf(cwd);
  if (result.error == kOk) {
    g_working_dos_path = result.path;
  } else if (result.error == kPathNotFound && !g_working_dos_path.empty()) {
    // Removed since it was last named.
    result = DosDirectory{g_working_dos_path, kOk};
  }
  return result;
}

DosDirectory DosPathOf(const std::string& host_path) {
  DosDirectory result;
  const std::vector<std::string> parts = SplitHostPath(host_path);
  std::string normal;
  for (const std::string& part : parts) normal += "/" + part;
  if (normal.empty()) normal = "/";
  const char drive = DriveHolding(normal);
  if (host_path.empty() || host_path.front() != '/' || drive == 0) {
    result.error = kPathNotFound;
    return result;
  }
  std::string directory = DriveRoot(drive);
  const std::size_t skip = SplitHostPath(directory).size();
  result.path = std::string(1, drive) + ":\\";
  for (std::size_t i = skip; i < parts.size(); ++i) {
    const Table table = ReadTable(directory, i == skip);
    const auto entry =
        std::find_if(table.entries.begin(), table.entries.end(),
                     [&](const HostEntry& e) { return e.name == parts[i]; });
    if (table.error != kOk || entry == table.entries.end()) {
      result.error = table.error ? table.error : kPathNotFound;
      result.path.clear();
      return result;
    }
    if (i > skip) result.path += '\\';
    result.path +=
        table
            .dos_names[static_cast<std::size_t>(entry - table.entries.begin())];
    directory = Join(directory, parts[i]);
  }
  return result;
}

Opened OpenEntryForReading(std::string_view dos_path) {
  Opened opened;
  const EntryFound entry = FindEntry(dos_path);
  if (entry.error != kOk) {
    opened.error = entry.error;
    return opened;
  }
  if (entry.dot_name) {
    opened.refused = true;
    return opened;
  }
  if (entry.index == kNotFound) {
    opened.error = kFileNotFound;
    return opened;
  }
  const std::string path = entry.host_path();
  // Looked at before it is opened, because opening a device can act on it
  // (a tape rewinds); a pipe opened without O_NONBLOCK would wait for a
  // writer.
  const EntryStat entry_itself = StatEntry(path);
  if (entry_itself.error != kOk || !entry_itself.regular) {
    opened.error = entry_itself.error;
    opened.refused = entry_itself.error == kOk;
    return opened;
  }
  const int fd = HostOpen(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    // ELOOP: a link was put there since the entry was looked at.
    if (errno == ELOOP)
      opened.refused = true;
    else
      opened.error = ErrorForErrno(errno, false);
    return opened;
  }
  struct stat info;
  if (HostFstat(fd, info) != 0) {
    opened.error = ErrorForErrno(errno, false);
    HostClose(fd);
    return opened;
  }
  if (!S_ISREG(info.st_mode)) {
    HostClose(fd);
    opened.refused = true;
    return opened;
  }
  opened.handle = fd;
  return opened;
}

// ---- The state at program start

void Reset() {
  ClearFaults();
  g_drives_loaded = false;
}

}  // namespace hostfs
